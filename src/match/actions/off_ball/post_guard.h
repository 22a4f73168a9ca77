// Action state 26: a defender guarding a post on his own goal line while the
// other side takes a set piece. He walks to his station (action word 2 holds
// its z), faces the play, stays while the ball is high or far and leaves for
// state 7 when the danger has passed; a low ball that will cross the line in
// the goal mouth near him makes him throw himself at it with a block, header
// or clearance motion chosen by its height and his lateral distance from it.
// Sub-states: 4 walking in, 0 walking to the station, 1 standing guard,
// 3 ready to leave, 5 one frame before the block, 2 the block motion.
#pragma once

#include <cstdint>

struct MatchPlayer;

void player_state_26_update(MatchPlayer* player);

// The block motion for a ball at height h (negative upward) dz units to his
// side as it crosses his line; the bands are the player's scaled heights.
std::uint16_t post_block_motion(const MatchPlayer* player, float h, std::int32_t dz);
