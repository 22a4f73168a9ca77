// Routines of the kick states (the second family) that the first-time pass
// and kick states call: the kick request and gauge, the first-time receiver,
// the pass and the aimed kick, the first-time and clearance motion pickers,
// the trap starts and the after-kick tests.
//
// The pass itself (its aim, gauge, receiver, motion and launch) is in
// pass_kick.h.
//
// Least behaviour until the kick states have their own code:
//   - the first-time kick and the clearance meet a low ball with the low
//     meeting pickers (state 10, sub-state 7) when the ball is near;
//   - the aimed kick plays the ball along the aim with the player's kick
//     power and an error that shrinks with his accuracy, kept off his own
//     goal mouth;
//   - the state-13 and state-18 starts and the keeper check do nothing (0);
//   - the aim away from the own goal is left as it is.
#pragma once

#include <cstdint>

#include "match/actions/kick/pass_kick.h"

struct MatchPlayer;

// The trap of a kick motion (action state 64, the play-now touch): on a new
// press of the trap button, with the frames left to the kick frame (at most
// 8) and the side of the turn; the second form while the button is held,
// at once and keeping his motion. 1 when state 64 was entered.
int player_start_trap(MatchPlayer* player, int frame);
int player_start_trap_now(MatchPlayer* player);
// Whether a player in a kick or first-touch motion may go after the ball
// again: early in the motion when the ball was just played by someone else,
// else once the motion's marker frame has passed and the ball is loose (or
// held by another keeper, or his side's kick is in flight).
int player_can_play_ball(MatchPlayer* player);
int player_check_opponent_keeper(MatchPlayer* player);
std::uint16_t aim_away_from_own_goal(MatchPlayer* player, std::uint16_t aim);
// Helpers of the striking states (volleys, overhead kicks, headers). Least
// forms until the kick states have their own code: the curl is left as the
// caller set it, the follow-up of a shot is only noted, every run turn is
// allowed and the safe direction points away from his own goal (a
// clearance's direction is clearance_direction of volley_kick.h). (The loft term is computer_kick_gauge, the jump's
// spoiling by opponents dampen_jump_by_opponents.)
void shot_curl_setup(MatchPlayer* player, std::uint16_t direction, std::uint32_t deviation);
std::uint16_t limit_run_turn(MatchPlayer* player, std::uint16_t direction);
std::uint16_t safe_direction(MatchPlayer* player);
// Helpers of the first-time touch (state 42). Least forms until the kick
// states have their own code: no reception is started and the first touch
// is always his.
int receive_choice(MatchPlayer* player, int a, int b, int c);
bool first_touch_not_mine(MatchPlayer* player);
// Clears the approach marks: meet_near, approach_timer and chase_timer.
void clear_approach_marks(MatchPlayer* player);
