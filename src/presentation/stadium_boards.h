// The rotating advertising boards, whose pictures scroll by a quarter panel
// at regular intervals, and the sky dome, which follows the camera at a
// share of its movement.
#pragma once

#include <cstdint>
#include <vector>

#include "presentation/stadium_data.h"

constexpr std::uint32_t kBoardTextureSlot = 10300;
constexpr std::uint32_t kBoardImage = 10400;

// Lifetime: from the stadium set-up on.
struct AdBoardTimer {
  std::int16_t frames = 0;
  std::int16_t steps = 0;
  float scroll = 0.0f;
};
extern AdBoardTimer g_ad_boards;

void ad_boards_setup(const std::vector<AdBoardEntry>& table);
void ad_boards_tick();
void ad_boards_scroll();
void sky_light_setup();
float sky_light_scale();
void sky_dome_follow();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_board_records();
