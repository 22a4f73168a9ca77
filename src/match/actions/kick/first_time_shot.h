// Action state 9: the first-time kick at an arriving ball (a shot, a lofted
// pass or a cross played on without controlling the ball), the choice of
// its receiver or target point, and the kick itself with the hand-over of
// both sides' players who go for the ball afterwards.
#pragma once

#include <cstdint>

// The names state 9 gives to the shared MatchPlayer fields
// (first_time_shot_fields) are in kick_fields.h.
#include "match/actions/kick/kick_fields.h"

struct MatchPlayer;

// The per-frame handler of action state 9.
void player_state_9_update(MatchPlayer* player);
// Chooses the target, a motion that meets the ball and the sub-state; 1
// when a motion was started (action state 9), 0 when none fits and the
// player is left as he was.
int start_first_time_kick(MatchPlayer* player);
// Whether a kicker runs on after the kick instead of finishing his motion.
bool keeps_running_after_kick(MatchPlayer* player);

// The receiver of a first-time kick (0 for a kick to a point); the target
// point is written to the kicker's action words 3 and 4.
std::uint8_t choose_first_time_kick_target(MatchPlayer* kicker);
bool first_time_kick_candidate(MatchPlayer* kicker, const MatchPlayer* mate);
// A team-mate near the side's most advanced line as receiver (0 none); the
// target point is written only when a receiver is returned.
std::uint8_t pick_receiver_near_goal(MatchPlayer* kicker);

// Plays the ball at the contact frame of a first-time kick.
void execute_first_time_kick(MatchPlayer* kicker);
// The kick direction q with the kicker's error added.
std::uint16_t first_time_kick_direction_error(MatchPlayer* player, std::uint16_t q);
// After a kick toward (x, z): re-picks the players of both sides who go
// for the ball.
void hand_over_after_kick(MatchPlayer* kicker, float x, float z);
