// Per side the active player (the one the controller or the side's ball
// play centres on) and the second player, 255 when none; the team tactics
// choose them (active_pair_choice.h).
#pragma once

#include <cstdint>

// Lifetime: per match; reset by reset_active_player_pairs.
struct ActivePlayerPair {
  std::uint8_t active = 255;
  std::uint8_t second = 255;
  bool operator==(const ActivePlayerPair&) const = default;
};
extern ActivePlayerPair (&g_active_player_pair)[2];  // in g_match_state
void reset_active_player_pairs();

// The active player of a side, 255 none.
std::uint8_t active_player_of_side(int side);
