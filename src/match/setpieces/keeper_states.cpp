/*
 * Passes action states 129 to 159, both ends included, to the standing update and leaves a player
 * in another state untouched.
 */
#include "match/setpieces/keeper_states.h"

#include "match/actions/action_states.h"
#include "match/core/match_player.h"

namespace {
constexpr std::uint8_t kFirstKeeperState = 129;
constexpr std::uint8_t kLastKeeperState = 159;
}  // namespace

void special_state_dispatch(MatchPlayer* player) {
  const std::uint8_t code = player->action_state;
  if (code >= kFirstKeeperState && code <= kLastKeeperState) stand_in_place_update(player);
}
