// Action state 69: the escort run of the second player of a side's active
// pair beside the first (see escort_run.cpp for the steps).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The names state 69 gives to shared MatchPlayer fields.
namespace escort_fields {
// How the escort point is found: 0 the marking position, 1 beside the ball's
// meeting point on the player's own bearing, 2 beside the team-mate, 3 and 4
// beside the meeting point across the team-mate's run.
std::uint8_t& escort_mode(MatchPlayer* p);
// The escorted team-mate's action state when the escort began (word 0).
std::int32_t& escorted_state(MatchPlayer* p);
// The meeting point used in modes 1, 3 and 4 (words 1 and 2).
std::int32_t& escort_point_x(MatchPlayer* p);
std::int32_t& escort_point_z(MatchPlayer* p);
}  // namespace escort_fields

void player_state_69_update(MatchPlayer* player);
