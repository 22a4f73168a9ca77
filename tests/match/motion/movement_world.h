// The world of the movement tests: the catalogue's base motion banks in the
// motion table, a clean match at 60 or 50 frames per second, and one
// figure standing in motion 0 with a controller.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace kvtest {

// fps_kind: 0 = 60, 1 = 50 frames per second.
void reset_movement_world(int fps_kind = 0);
// Figure id at (x, z) facing `facing`, standing in motion 0.
MatchPlayer& standing_figure(std::uint8_t id, float x, float z, std::uint16_t facing);
// Lowers the per-frame countdowns of a figure by one, as the per-player
// update does after the action-state handler.
void tick_countdowns(MatchPlayer& p);

}  // namespace kvtest
