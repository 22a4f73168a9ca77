// Action-state services the positioning jobs call: the marking target and
// the off-ball move to the target point (action state 7). The keep-clear
// placement of the target point (mark_target_position) is in keep_clear.cpp.
//
// State 7 is a sub-state machine: 0 (and any sub-state without a case)
// restarts through 12, which takes the wanted speed (action_param_a, clamped
// to the fatigue caps; full pace with the sprint command bit) and sets off;
// 1 runs to the target watching the ball and, on arrival (squared distance
// below tackle_limit + speed^2 / 3072), stops turning toward it (10, 11);
// from a straight fast run with the run command held and the target far
// off it sprints (7), looking aside at the ball when it lies off the run,
// and slows out of the sprint (8). Standing, 4 watches the ball and 5 turns
// toward it: once the watch wait has run out a ball more than 8191 off the
// facing starts a turn on the spot (26: 897, 899 or 900); a target that
// moves off again sets him going. The bearing to the target
// (action_param_d) and the watch angle (aim_angle_c) are refreshed on
// alternate frames, staggered by the player's id. The tail hands the player
// to the ball carry when the ball is his, and out of the state when the
// controls make him the side's active player.
#pragma once

#include <cstdint>

struct MatchPlayer;

void mark_target_position(MatchPlayer* player, std::uint8_t target);
void move_to_target_update(MatchPlayer* player);
void move_to_target_tail(MatchPlayer* player);
std::uint16_t bearing_to_target(const MatchPlayer* player);
// One frame of a walking motion toward dir, the body at the motion's own
// offset (forward, backward, side-on or toward the watched ball); 1 when a
// turn or stop motion (183, 188, a stop out of 913) took the frame.
// gap_watch is the caller's gap between the watch angle and the move angle.
int walk_direction_step(MatchPlayer* player, std::uint16_t dir, std::uint32_t gap_watch);
// The trot (sub-states 32, 33) and the shuffle walk (40) to the target,
// s the squared distance to it.
void trot_step(MatchPlayer* player, std::uint32_t s, std::uint32_t ball_dist_sq);
void shuffle_walk_step(MatchPlayer* player, std::uint32_t s, std::uint32_t ball_dist_sq);
// The run starts: a running turn into the run (182 kept in phase, sub-state
// 64), the start motion chosen by the turn still to make (watch angle o,
// bearing w, g the angle distance from the facing to w), and the stop that
// turns toward the watch angle (200 or 192).
void start_state7_run_turn(MatchPlayer* player, int mirror, std::uint16_t w);
void choose_run_start(MatchPlayer* player, std::uint16_t o, std::uint16_t w, std::uint32_t g, std::uint32_t s);
void start_stop_turn(MatchPlayer* player, std::uint16_t o);
// True while he runs (speed 0x600 or more) in one of the run motions.
bool running_in_run_motion(MatchPlayer* player, std::uint16_t angle);
