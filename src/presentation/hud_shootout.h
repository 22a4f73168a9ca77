// The penalty shoot-out board: a small board in the top-right corner with
// each side's emblem and five marks a side, one per kick, showing whether
// the kick scored; the newest mark blinks for three seconds. Built with the
// HUD and stepped by it (not an element slot), driven by request word 49.
#pragma once

#include <cstdint>

struct Sprite;
struct SpriteGroup;

constexpr int kShootoutMarks = 10;
// Lifetime: from shootout_board_build (HUD creation) to shootout_board_clear.
struct ShootoutBoard {
  SpriteGroup* images = nullptr;  // emblems and marks
  SpriteGroup* plain = nullptr;   // the board and its divider
  Sprite* frame = nullptr;
  Sprite* divider = nullptr;
  Sprite* emblems[2] = {};
  Sprite* marks[kShootoutMarks] = {};
  std::uint8_t shown = 0;
  std::uint8_t kick_count = 0;
  Sprite* blinking = nullptr;
  std::uint8_t blink_countdown = 0;
};
extern ShootoutBoard g_shootout_board;

void shootout_board_build();
void shootout_board_alpha(int alpha);
void shootout_board_requests();
void shootout_board_clear();
// Whether mark k (row k mod 2, column k / 2) is visible, and its result
// texels' v (tests).
bool shootout_mark_visible(int k);
