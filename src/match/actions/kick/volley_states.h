// Striking an arriving ball in the air: the side volley (action state 30),
// the scissor volley (31), the overhead kick (32), the diving header (33),
// the running volley (41) and the stooping volley (66).
//
// Each start looks a few frames along the ball's path for one at which the
// striking point of its motion can be brought to the ball; on success it
// sets the motion, the facing, the run, the jump and the direction of the
// kick and enters its state at sub-state 0, else it changes nothing but the
// contact-point scratch and returns false. The handlers rise, make one
// contact at the state's contact frame, land and hand the player on.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool start_side_volley(MatchPlayer* player);
bool start_scissor_volley(MatchPlayer* player);
bool start_overhead_kick(MatchPlayer* player);
bool start_diving_header(MatchPlayer* player);
bool start_running_volley(MatchPlayer* player);
bool start_stooping_volley(MatchPlayer* player);

// The motion of the list whose frame-0 contact height lies nearest h (the
// first found on a tie).
std::uint16_t pick_scissor_motion(MatchPlayer* player, float h);
std::uint16_t pick_side_volley_motion(MatchPlayer* player, float h, bool near_goal);

// True when no opponent is at or in the way of the ball's point at frame i:
// the opposing active player and (mode 1) the player's pressing partner.
bool ball_point_free_of_opponents(MatchPlayer* player, int mode, int frame);

void player_state_30_update(MatchPlayer* player);
void player_state_31_update(MatchPlayer* player);
void player_state_32_update(MatchPlayer* player);
void player_state_33_update(MatchPlayer* player);
void player_state_41_update(MatchPlayer* player);
void player_state_66_update(MatchPlayer* player);
