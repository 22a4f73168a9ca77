// Action states 15 and 67: the ball hunt (see ball_hunt.cpp for the frame).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The handler of states 15 and 67.
void player_state_15_update(MatchPlayer* player);
// Whether a computer player shoots the ball clear; (x, z) is the point he
// runs for.
bool should_clear_ball(MatchPlayer* player, float x, float z);
// Whether the hunt's budget grows by one frame.
bool keep_chasing_holder(MatchPlayer* player, std::uint16_t look);
// The goal-side move of the hunter's meeting point (the ball's target
// cursor) when an opponent carries the ball and the hunter is behind the
// play: the distance moved, 0 when the point stands.
std::int32_t hunt_goal_side_shift(MatchPlayer* player, const MatchPlayer& carrier);
// Sends the side's second active player or a near-ball player into the hunt
// (state 67), or confirms one already in it (one more frame of budget): true
// when he hunts in state 67 after the call; false with nothing written.
bool join_ball_hunt(MatchPlayer* player);
// Whether going for the ball still pays for a hunter (state 15) or a cover
// player (state 23).
bool ball_hunt_worthwhile(MatchPlayer* player);
// The tactics' flag that the carrier's lane ahead is clear (kept by
// check_carrier_lane).
bool carrier_lane_clear();
