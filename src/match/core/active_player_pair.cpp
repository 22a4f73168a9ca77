/*
 * Resets both sides' pairs and looks up a side's active player, masking the side to 0 or 1.
 */
#include "match/core/active_player_pair.h"



void reset_active_player_pairs() {
  g_active_player_pair[0] = ActivePlayerPair{};
  g_active_player_pair[1] = ActivePlayerPair{};
}

std::uint8_t active_player_of_side(int side) {
  return g_active_player_pair[side & 1].active;
}
