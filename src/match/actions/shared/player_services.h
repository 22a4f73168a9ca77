// Tests and small actions of the player action-state machine and the
// on-ball code that the ball-contact, foul and switching code of the match
// core calls. Least behaviour so far: each answers from the player record
// alone, moves nothing it need not move, and reports itself.
#pragma once

#include <cstdint>

#include "match/actions/contest/contact_judgement.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/contest/foul_queries.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/player_predicates.h"

struct MatchPlayer;

// True for action states 46, 50, 51, 70..74, 81 and 225.
bool in_locked_action_state(const MatchPlayer* player);
void clear_player_ball_view(MatchPlayer* player);
// Whether he has read the ball's path: a man going up for a high ball
// (action states 36 and 37) has; least behaviour otherwise: false.
bool ball_read_check(const MatchPlayer* player);
// Tests that may take over a carrier's frame with a running turn or before a
// change of trot motion. Least behaviour: they never do (0).
int carry_turn_check(MatchPlayer* player, std::uint16_t face, std::uint16_t move, std::int32_t distance);
int trot_blocked_b(MatchPlayer* player, std::uint16_t face, std::uint16_t move);
// False only while his motion is 54, 57, 88 or 566 with more than 12 frames
// left.
bool motion_open_to_challenge(const MatchPlayer* player);

// The power a touch of the arriving ball adds (speed units), and within it
// the extra of a fast ball met head-on along the direction.
std::int32_t ball_touch_power(const MatchPlayer* player, std::uint16_t direction);
std::int32_t oncoming_ball_power(const MatchPlayer* player, std::uint16_t direction);
// The part of a faster ball's excess speed that a touch cannot take, as lift
// (or power) the callers add: an ability-weighted share of the excess over
// the touch's control class (some motions have their own; a lost body
// contact and a hard fresh ball lower it), never divided by less than 320.
std::int32_t touch_error_amount(const MatchPlayer* player, std::int32_t excess, std::int32_t control_class);
// One step of stopping: he halts, and his motion gives way to the stand
// when it may be broken off (0), else it plays on (1).
int carry_ball_step(MatchPlayer* player, int flag);
// v limited to 48.
std::int32_t limited_turn_step(const MatchPlayer* player, std::int32_t v);
// His angle to the opposing side's active player when that player is within
// the squared distance, else the direction.
std::uint16_t opposing_active_bearing(const MatchPlayer* player, std::uint16_t direction, std::uint32_t dist_sq);

// Body reactions.
// A running challenge of the challenger on the player.
void start_running_challenge(MatchPlayer* challenger, MatchPlayer* player);
int tackle_from_behind_test(const MatchPlayer* player, const MatchPlayer* other);

// Referee helpers of the contest code.
std::int32_t advantage_timer_frames(const MatchPlayer* victim, int a, int b);
int queue_card_display(const MatchPlayer* player);
bool deferred_restart_pending();
// A foul is held under a played advantage that can still be called back:
// never in play mode 5; else its outcome kind is 4 or 5 and its card level
// above a caution.
bool foul_held_under_advantage();
void clear_deferred_restart();

// A turning first touch on a ball that runs away from the wanted direction.
// Least behaviour: starts nothing (0).
int try_turn_against_ball_run(MatchPlayer* player, std::uint16_t wanted, std::uint32_t gap);
