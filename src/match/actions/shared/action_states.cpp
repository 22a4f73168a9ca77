/*
 * Sends a player to the routine of his action code, one table row for each code from 0 to 255.
 * run_action_state reads the row and calls its handler. Most rows name a state's own function,
 * while set-piece and scene rows go through small runners that read a replaceable pointer at the
 * moment of the call. When such a pointer is empty the figure is normally made to stand, so the
 * game goes on without the handler. The other functions describe the table: a row, its family
 * name, whether it is marked built, and which absent handler is being stood in for.
 */
#include "match/actions/shared/action_states.h"

#include <array>
#include <string_view>

#include "match/actions/shared/action_local.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/contest/ball_hunt.h"
#include "match/actions/contest/challenge_state.h"
#include "match/actions/contest/closing_down.h"
#include "match/actions/contest/contact_states.h"
#include "match/actions/contest/cover.h"
#include "match/actions/off_ball/easing_off.h"
#include "match/actions/off_ball/escort_run.h"
#include "match/actions/off_ball/injured_states.h"
#include "match/actions/kick/first_time_kick.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/kick/first_time_shot.h"
#include "match/actions/kick/first_time_touch.h"
#include "match/actions/kick/gauge_kick.h"
#include "match/actions/contest/getting_up.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/carry/knock_on_run.h"
#include "match/actions/carry/running_at_speed.h"
#include "match/actions/receive/meeting_state.h"
#include "match/actions/receive/pass_receiving.h"
#include "match/actions/kick/penalty_kick.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/actions/off_ball/post_guard.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/receive/run_to_ball_decisions.h"
#include "match/actions/shared/second_family_services.h"
#include "match/actions/carry/skill_moves.h"
#include "match/actions/carry/touch_state.h"
#include "match/actions/kick/volley_states.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/keeper/body_saves.h"
#include "match/keeper/ground_saves.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_gather.h"
#include "match/keeper/keeper_rush.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/keeper/shot_stopping.h"
#include "match/keeper/spring_smother.h"
#include "match/scenes/behaviour_handlers.h"

// Read by run_referee_walk, which serves code 224. It is kept apart from the set-piece handlers
// because an empty value is treated differently: the referee is left as he is, with his speed and
// motion untouched, where an empty set-piece handler makes the figure stand.
ActionStateHandler g_referee_walk_handler = nullptr;
// The table below is a compile-time constant and cannot hold pointers that are filled in later, so
// its set-piece rows hold small runners that read the members of this object on each call. A
// handler put in or replaced here therefore takes effect the next time a player in that state is
// updated, with no change to the table. An empty member is allowed and makes the figure stand.
SetPieceStateHandlers g_set_piece_state_handlers;

namespace {

// Motion 0, the plain stand of the action states.
constexpr MotionId kStandMotion = 0;

// The handlers the behaviour slots stand for, in slot order: the name an
// empty slot's stand-in reports.
constexpr const char* kBehaviourHandlerNames[kPlayerBehaviourSlots] = {
    "player_state_73_update",  "player_state_74_update",  "player_state_46_update", "player_state_50_update",
    "player_state_72_update",  "player_state_51_update",  "player_state_70_update", "player_state_71_update",
    "player_state_81_update",  "player_state_225_update", "player_state_75_update", "player_state_77_update",
    "player_state_226_update", "player_state_78_update"};

// A scene state runs the handler the match set-up put in its slot; an empty
// slot stands the figure, except the slot of state 75, which never holds one.
void run_behaviour_slot(MatchPlayer* player) {
  // The slot comes from the action code and not from the table row, so one runner can serve all
  // the scene codes. By the table's notes, code 73 uses slot 0, code 46 uses slot 2 and code 226
  // uses slot 12. The order of slots is not the order of codes, so a slot cannot be worked out by
  // subtracting a base from the code.
  const int slot = player_behaviour_slot(player->action_state);
  // A negative answer means the code has no slot. It must be caught before the array is indexed,
  // and the player is then left unchanged, without even the stand.
  if (slot < 0) return;
  // The pointer is read afresh on each call, so a handler put in during the match is picked up on
  // the next update of a player in the state. Taking a handler out has the matching effect: the
  // same player falls through to the stand from then on, while his action code stays what it was.
  if (PlayerBehaviourHandler h = g_player_behaviour_handlers.slot[slot]) {
    h(player);
    // Once a handler has run, the frame belongs to it. Going on to the stand would clear the
    // speeds it has just set and could replace a running motion it has just started. The test
    // below would also read an action code that the handler may have changed.
    return;
  }
  // For this code an empty slot is the normal case, so the figure keeps whatever speed and motion
  // he came in with. action_state_stand_in makes the same exception and reports nothing for it;
  // the two must agree, or the code would be reported as stood in for when no stand is applied.
  if (player->action_state == kActSceneIdle) return;
  // The stand changes speed and motion only. The player stays in his scene state, and whatever
  // moves him out of it must come from somewhere other than this runner.
  stand_in_place_update(player);
}

// The referee's walk, once the match set-up has put it in.
void run_referee_walk(MatchPlayer* player) {
  // The test is needed because code 224 is marked built in the table whether or not this pointer
  // is set, so the dispatcher calls this runner either way. With no handler the referee is not
  // stopped: a speed or a running loop left from his last state stays in place.
  if (g_referee_walk_handler) g_referee_walk_handler(player);
}

// A set-piece state, once the match set-up has put it in.
void run_set_piece_state(ActionStateHandler h, MatchPlayer* player) {
  // The handler is passed by value, already read from g_set_piece_state_handlers by the runner, so
  // this function needs no knowledge of which set piece it serves. With an empty pointer the
  // player stands but keeps his action code, and the real behaviour can begin on a later frame as
  // soon as the pointer is filled.
  if (h) h(player);
  else stand_in_place_update(player);
}
// Code 43. Like the runners after it, this one exists to give the table a function with a fixed
// address and the ordinary handler signature. The table's name for the row is kick_off_state, the
// handler meant to be in the pointer, and not the name of this runner; reports that use the
// handler name therefore show the real behaviour.
void run_kick_off_wait(MatchPlayer* player) { run_set_piece_state(g_set_piece_state_handlers.kick_off, player); }
// Code 44. The taker stands while the throw_in member is empty. The players waiting to receive the
// throw are not in this state: by its row, receiving a throw-in belongs to code 11, which has a
// direct handler.
void run_throw_in_taker(MatchPlayer* player) { run_set_piece_state(g_set_piece_state_handlers.throw_in, player); }
void run_goal_kick_taker(MatchPlayer* player) { run_set_piece_state(g_set_piece_state_handlers.goal_kick, player); }
void run_corner_taker(MatchPlayer* player) { run_set_piece_state(g_set_piece_state_handlers.corner, player); }
// Code 48, the free kick. The goal kick and the corner have members of their own, so filling
// set_piece_kick does nothing for codes 45 and 47. The penalty taker, code 54, does not use these
// pointers at all; his row names player_state_54_update directly.
void run_set_piece_kick(MatchPlayer* player) { run_set_piece_state(g_set_piece_state_handlers.set_piece_kick, player); }
// Code 53. The row reports player_state_53_update, but what runs is whatever the wall member
// holds, and with nothing there the men of the wall simply stand.
void run_wall(MatchPlayer* player) { run_set_piece_state(g_set_piece_state_handlers.wall, player); }
// Code 49, for the players who are not taking the penalty. Since the taker in code 54 has a direct
// handler, an empty pointer here stops the bystanders and leaves the kick itself working.
void run_penalty_bystander(MatchPlayer* player) {
  run_set_piece_state(g_set_piece_state_handlers.penalty_bystander, player);
}
// Code 253, a player's walk to his restart place. The referee's walk in code 224 goes through
// g_referee_walk_handler instead, so each of the two can be set while the other is empty. With
// this one empty the player stands where he is and does not get to his place by way of this state.
void run_restart_walk(MatchPlayer* player) { run_set_piece_state(g_set_piece_state_handlers.walk_to_restart, player); }
// Code 255, the last row of the table. An empty pointer gives the ordinary stand, which clears the
// speeds and does not touch the position, so a player parked somewhere is not moved by it.
void run_parked(MatchPlayer* player) { run_set_piece_state(g_set_piece_state_handlers.parked, player); }
// Code 21, running in after a set-piece kick. It is the lowest code that goes through these
// pointers, so the set-piece rows are not one block in the table: they are spread over 21, 43 to
// 45, 47 to 49, 53, 76, 253 and 255.
void run_run_in(MatchPlayer* player) { run_set_piece_state(g_set_piece_state_handlers.run_in, player); }
// Code 76, the taker when the referee restarts play. He is a player, so an empty pointer makes him
// stand like the other takers, unlike the referee in code 224, who is left alone.
void run_referee_restart(MatchPlayer* player) {
  run_set_piece_state(g_set_piece_state_handlers.referee_restart, player);
}

// A code without behaviour: the figure is left as he is.
void no_behaviour(MatchPlayer*) {}

// Every code 0..255, in code order.
constexpr ActionStateEntry kActionStateTable[256] = {
    {0, "kActStand", ActionFamily::kCarry, ActionStateRoute::kOwnHandler, "player_state_0_update", player_state_0_update, true,
     "standing; faces the ball, hands over to the walk or a ball action"},
    {1, "kActRunWithBall", ActionFamily::kCarry, ActionStateRoute::kOwnHandler, "player_state_1_update", player_state_1_update, true,
     "goes for the ball and runs with it; landing-point runs and stoppage walks"},
    {2, "kActTouch", ActionFamily::kCarry, ActionStateRoute::kOwnHandler, "player_state_2_update", player_state_2_update, true,
     "touches on the ball and the controlling first touch"},
    {3, "kActRunAtSpeed", ActionFamily::kCarry, ActionStateRoute::kOwnHandler, "player_state_3_update", player_state_3_update, true,
     "running with the ball at speed"},
    {4, "kActGaugeKick", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_4_update", player_state_4_update, true,
     "the kick built up with the power gauge"},
    {5, "kActKickRun", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "kick_state_handler", kick_state_handler, true,
     "kicking a moving ball: run, kick motion, follow-through"},
    {6, "kActKickRunOther", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "kick_state_handler", kick_state_handler, true,
     "the second code of the kick run (one handler serves both)"},
    {7, "kActMoveToTarget", ActionFamily::kOffBall, ActionStateRoute::kOwnHandler, "move_to_target_update", move_to_target_update, true,
     "the off-ball move to the target point"},
    {8, "kActFirstTimePass", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_8_update", player_state_8_update, true,
     "the first-time pass"},
    {9, "kActFirstTimeStrike", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_9_update", player_state_9_update, true,
     "the first-time kick at an arriving ball (shot, lofted pass, cross)"},
    {10, "kActFirstTimeKick", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_10_update", player_state_10_update, true,
     "the first-time kick or clearance"},
    {11, "kActReceivePass", ActionFamily::kReceive, ActionStateRoute::kOwnHandler, "player_state_11_update", player_state_11_update, true,
     "receiving a pass, a throw-in or a keeper's distribution"},
    {12, "kActChallenge", ActionFamily::kContest, ActionStateRoute::kOwnHandler, "player_state_12_update", player_state_12_update, true,
     "challenges for the ball"},
    {13, "kActFirstTimePlay", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_13_update", first_time_play_update, true,
     "a first-time play on the arriving ball"},
    {14, "kActMeetBall", ActionFamily::kReceive, ActionStateRoute::kOwnHandler, "player_state_14_update", player_state_14_update, true,
     "one ball-meeting motion and the running first touch"},
    {15, "kActBallHunt", ActionFamily::kContest, ActionStateRoute::kOwnHandler, "player_state_15_update", player_state_15_update, true,
     "the ball hunt"},
    {16, "kActContactReaction", ActionFamily::kContest, ActionStateRoute::kOwnHandler, "contact_reaction_update", contact_reaction_update, true,
     "the short reaction to a body contact"},
    {17, "kActDown", ActionFamily::kContest, ActionStateRoute::kOwnHandler, "player_state_17_update", player_state_17_update, true,
     "down on the ground and getting up"},
    {18, "kActKnockOnRun", ActionFamily::kCarry, ActionStateRoute::kOwnHandler, "player_state_18_update", player_state_18_update, true,
     "the knock-on run"},
    {19, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {20, "kActContactFall", ActionFamily::kContest, ActionStateRoute::kOwnHandler, "contact_fall_update", contact_fall_update, true,
     "the stagger or fall after a heavy contact"},
    {21, "kActRunInAfterKick", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "player_state_21_update", run_run_in, true,
     "running in after a set-piece kick"},
    {22, "kActCloseDown", ActionFamily::kContest, ActionStateRoute::kOwnHandler, "player_state_22_update", player_state_22_update, true,
     "closing down the other side's active player"},
    {23, "kActCover", ActionFamily::kContest, ActionStateRoute::kOwnHandler, "player_state_23_update", player_state_23_update, true,
     "cover behind the challenger"},
    {24, "kActEaseOff", ActionFamily::kOffBall, ActionStateRoute::kOwnHandler, "player_state_24_update", player_state_24_update, true,
     "easing off: lets go, stands, turns to the ball"},
    {25, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {26, "kActPostGuard", ActionFamily::kOffBall, ActionStateRoute::kOwnHandler, "player_state_26_update", player_state_26_update, true,
     "guarding a post at a set piece"},
    {27, "kActRunToBall", ActionFamily::kReceive, ActionStateRoute::kOwnHandler, "player_state_27_update", player_state_27_update, true,
     "running to meet the ball"},
    {28, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {29, "kActRunToCorner", ActionFamily::kReceive, ActionStateRoute::kOwnHandler, "player_state_29_update", player_state_29_update, true,
     "the run toward the corner of the goal line"},
    {30, "kActSideVolley", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_30_update", player_state_30_update, true,
     "the side volley"},
    {31, "kActScissorVolley", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_31_update", player_state_31_update, true,
     "the scissor volley"},
    {32, "kActOverheadKick", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_32_update", player_state_32_update, true,
     "the overhead kick"},
    {33, "kActDivingHeader", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_33_update", player_state_33_update, true,
     "the diving header"},
    {34, "kActAirShot", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_34_update", player_state_34_update, true,
     "the first-time shot at a high ball"},
    {35, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {36, "kActJumpPlay", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_36_update", player_state_36_update, true,
     "going up for a high ball, played along a direction"},
    {37, "kActJumpClear", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_36_update", player_state_36_update, true,
     "going up for a high ball as a clearance"},
    {38, "kActVolley", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_38_update", player_state_38_update, true,
     "a volleyed pass or kick"},
    {39, "kActVolleyShot", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_38_update", player_state_38_update, true,
     "a volleyed shot at goal"},
    {40, "kActVolleyClear", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_38_update", player_state_38_update, true,
     "a volleyed clearance"},
    {41, "kActRunningVolley", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_41_update", player_state_41_update, true,
     "the running volley"},
    {42, "kActWaitFirstTime", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_42_update", player_state_42_update, true,
     "waiting for the ball and playing it first time into space"},
    {43, "kActKickOffWait", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "kick_off_state", run_kick_off_wait, true,
     "waiting for the kick-off"},
    {44, "kActThrowIn", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "throw_in_state", run_throw_in_taker, true,
     "the throw-in taker"},
    {45, "kActGoalKick", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "goal_kick_state", run_goal_kick_taker, true,
     "the goal-kick taker"},
    {46, "kActEndOfPeriod", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 2", run_behaviour_slot, false,
     "the end-of-period walk-off and scenes (slot 2)"},
    {47, "kActCorner", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "corner_state", run_corner_taker, true,
     "the corner taker"},
    {48, "kActFreeKick", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "set_piece_kick_state", run_set_piece_kick, true,
     "the free-kick taker"},
    {49, "kActPenaltyBystander", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "penalty_bystander_state", run_penalty_bystander, true,
     "a bystander at a penalty"},
    {50, "kActSceneSlot50", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 3", run_behaviour_slot, false,
     "scene behaviour (slot 3)"},
    {51, "kActScripted", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 5", run_behaviour_slot, true,
     "the goal celebration (slot 5)"},
    {52, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {53, "kActWall", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "player_state_53_update", run_wall, true,
     "standing in the defensive wall"},
    {54, "kActPenaltyKick", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_54_update", player_state_54_update, true,
     "the penalty taker"},
    {55, "kActFirstTimePlayLate", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_13_update", first_time_play_update, true,
     "a first-time play begun after the opposing marker"},
    {56, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {57, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {58, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {59, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {60, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {61, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {62, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {63, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {64, "kActSkillMove", ActionFamily::kCarry, ActionStateRoute::kOwnHandler, "player_state_64_update", player_state_64_update, true,
     "skill moves on the ball"},
    {65, "kActFirstTimeTakeOver", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_10_update", player_state_10_update, true,
     "the first-time kick of a player taking the ball over"},
    {66, "kActStoopingVolley", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_66_update", player_state_66_update, true,
     "the stooping volley"},
    {67, "kActBallHuntJoined", ActionFamily::kContest, ActionStateRoute::kOwnHandler, "player_state_15_update", player_state_15_update, true,
     "the ball hunt of a second hunter"},
    {68, "kActFirstTimeRunningPlay", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_13_update", first_time_play_update, true,
     "a first-time play from the running-volley entry"},
    {69, "kActEscortRun", ActionFamily::kOffBall, ActionStateRoute::kOwnHandler, "player_state_69_update", player_state_69_update, true,
     "the escort run beside the active player"},
    {70, "kActPlayerDown", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 6", run_behaviour_slot, true,
     "a player gone down after a fall (slot 6)"},
    {71, "kActStoppage", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 7", run_behaviour_slot, false,
     "the stoppage behaviour (slot 7)"},
    {72, "kActSceneRunWithBall", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 4", run_behaviour_slot, false,
     "running with the ball in a scene (slot 4)"},
    {73, "kActLinedUp", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 0", run_behaviour_slot, false,
     "lined up in a scene (slot 0)"},
    {74, "kActSceneWait", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 1", run_behaviour_slot, false,
     "waiting or celebrating in a scene (slot 1)"},
    {75, "kActSceneIdle", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 10", run_behaviour_slot, false,
     "a scene state no handler moves (slot 10)"},
    {76, "kActRefereeRestart", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "referee_restart_state", run_referee_restart, true,
     "the taker of the referee's restart"},
    {77, "kActInjuryHelper", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 11", run_behaviour_slot, true,
     "helper at an injury scene (slot 11)"},
    {78, "kActInjuryAttendant", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 13", run_behaviour_slot, true,
     "attendant at an injury scene (slot 13)"},
    {79, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {80, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {81, "kActOffsideFlagScene", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 8", run_behaviour_slot, false,
     "offside-flag scene player (slot 8)"},
    {82, "kActInjured", ActionFamily::kScene, ActionStateRoute::kOwnHandler, "player_state_82_update", player_state_82_update, true,
     "the sequence of a player just injured"},
    {83, "kActStandStill", ActionFamily::kScene, ActionStateRoute::kOwnHandler, "player_state_83_update", player_state_83_update, true,
     "standing still"},
    {84, "kActStandOff", ActionFamily::kScene, ActionStateRoute::kOwnHandler, "player_state_84_update", player_state_84_update, true,
     "standing off during a stand-off"},
    {85, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {86, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {87, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {88, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {89, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {90, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {91, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {92, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {93, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {94, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {95, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {96, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {97, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {98, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {99, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {100, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {101, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {102, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {103, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {104, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {105, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {106, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {107, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {108, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {109, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {110, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {111, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {112, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {113, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {114, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {115, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {116, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {117, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {118, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {119, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {120, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {121, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {122, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {123, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {124, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {125, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {126, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {127, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {128, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {129, "kActKeeperHolding", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_129_update", keeper_state_129_update, true,
     "ball held in the hands: settle, turn, choose throw or kick"},
    {130, "kActKeeperPosition", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_130_update", keeper_state_130_update, true,
     "positioning in front of the goal"},
    {131, "kActKeeperSpring", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_131_update", keeper_state_131_update, true,
     "spring at a loose ball from a landing"},
    {132, "kActKeeperLanding", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_132_update", keeper_state_132_update, true,
     "landing after a dive"},
    {133, "kActKeeperGather", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_133_update", keeper_state_133_update, true,
     "gather a ball at the feet"},
    {134, "kActKeeperSet", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_134_update", keeper_state_134_update, true,
     "set and ready"},
    {135, "kActKeeperMeet", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_135_update", keeper_state_135_update, true,
     "meet the ball with a gather, stoop or punch"},
    {136, "kActKeeperCatch", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_136_update", keeper_state_136_update, true,
     "catch the ball at the body"},
    {137, "kActKeeperStance", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_137_update", keeper_state_137_update, true,
     "shot-stopping stance and reaction save"},
    {138, "kActKeeperCrossDive", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_138_update", keeper_state_138_update, true,
     "sideways dive toward the crossing point"},
    {139, "kActKeeper139", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "keeper code without a handler"},
    {140, "kActKeeperBodySave", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_140_update", keeper_state_140_update, true,
     "save at the body"},
    {141, "kActKeeperDiveMiddle", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_141_update", keeper_state_141_update, true,
     "dive at middle height"},
    {142, "kActKeeperDiveHigh", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_142_update", keeper_state_142_update, true,
     "high dive"},
    {143, "kActKeeperDiveLow", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_143_update", keeper_state_143_update, true,
     "low dive"},
    {144, "kActKeeperBodySaveOther", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_144_update", keeper_state_144_update, true,
     "save at the body (second form)"},
    {145, "kActKeeperSmother", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_145_update", keeper_state_145_update, true,
     "run out and smother at an attacker's feet"},
    {146, "kActKeeperThrow", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_146_update", keeper_state_146_update, true,
     "throw or roll the ball to a team-mate"},
    {147, "kActKeeperRush", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_147_update", keeper_state_147_update, true,
     "rush out toward the ball"},
    {148, "kActKeeperKickOut", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_148_update", keeper_state_148_update, true,
     "kick the ball out of the hands"},
    {149, "kActKeeperCarry", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_149_update", keeper_state_149_update, true,
     "carry the ball in the hands before release"},
    {150, "kActKeeperJump", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_150_update", keeper_state_150_update, true,
     "jump, tip or turn back a high ball"},
    {151, "kActKeeperHoldPose", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_151_update", keeper_state_151_update, true,
     "holding pose, then the return state"},
    {152, "kActKeeper152", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "keeper code without a handler"},
    {153, "kActKeeperWalkToTarget", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_walk_to_target_state", keeper_walk_to_target_state, true,
     "walk to the target point and stop there"},
    {154, "kActKeeperBodySaveLate", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_140_update", keeper_state_140_update, true,
     "save at the body (served with 140)"},
    {155, "kActKeeper155", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "keeper code without a handler"},
    {156, "kActKeeperStretch", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_156_update", keeper_state_156_update, true,
     "stretch for a ball out of reach"},
    {157, "kActKeeperComeOut", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_157_update", keeper_state_157_update, true,
     "come off the line toward the ball"},
    {158, "kActKeeperGroundBall", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_158_update", keeper_state_158_update, true,
     "meet a loose or rolling ball on the ground"},
    {159, "kActKeeperLowPickUp", ActionFamily::kKeeper, ActionStateRoute::kSpecialDispatch, "keeper_state_159_update", keeper_state_159_update, true,
     "low pick-up or block at the feet"},
    {160, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {161, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {162, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {163, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {164, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {165, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {166, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {167, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {168, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {169, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {170, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {171, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {172, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {173, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {174, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {175, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {176, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {177, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {178, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {179, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {180, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {181, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {182, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {183, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {184, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {185, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {186, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {187, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {188, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {189, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {190, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {191, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {192, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {193, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {194, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {195, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {196, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {197, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {198, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {199, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {200, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {201, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {202, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {203, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {204, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {205, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {206, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {207, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {208, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {209, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {210, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {211, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {212, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {213, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {214, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {215, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {216, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {217, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {218, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {219, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {220, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {221, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {222, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {223, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {224, "kActRefereeWalkToRestart", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "walk_to_restart_state", run_referee_walk, true,
     "the referee walks to his restart place"},
    {225, "kActSceneSlot225", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 9", run_behaviour_slot, false,
     "scene behaviour (slot 9)"},
    {226, "kActRestartScene", ActionFamily::kScene, ActionStateRoute::kBehaviourSlot, "behaviour slot 12", run_behaviour_slot, false,
     "the restart scene at throw-ins, corners and goal kicks (slot 12)"},
    {227, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {228, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {229, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {230, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {231, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {232, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {233, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {234, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {235, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {236, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {237, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {238, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {239, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {240, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {241, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {242, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {243, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {244, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {245, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {246, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {247, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {248, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {249, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {250, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {251, "kActGaugeShot", ActionFamily::kKick, ActionStateRoute::kOwnHandler, "player_state_4_update", player_state_4_update, true,
     "the gauge kick's shot that needs no gauge"},
    {252, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {253, "kActWalkToRestart", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "walk_to_restart_positions", run_restart_walk, true,
     "the walk to a player's restart place"},
    {254, nullptr, ActionFamily::kNone, ActionStateRoute::kSpecialDispatch, "none", no_behaviour, false,
     "no behaviour"},
    {255, "kActParked", ActionFamily::kSetPiece, ActionStateRoute::kOwnHandler, "drill_parked_state", run_parked, true,
     "parked out of play (a drill, an excluded player)"},
};

// The table is read by index and never searched, so row n has to describe code n. With rows 2 and
// 3 swapped, a player in the touch state would run the handler of running at speed; here the loop
// meets code 3 at index 2 and answers false. A row left out is caught as well, because the rows
// after it move up and no longer match, and the unfilled last row has code 0 at index 255.
constexpr bool rows_in_code_order() {
  // The counter is an int on purpose: a byte would go from 255 back to 0 and the loop would never
  // reach its end. The comparison with the row's own code is what ties the written number to the
  // place of the row.
  for (int code = 0; code < 256; ++code)
    if (kActionStateTable[code].code != code) return false;
  return true;
}
// The check runs while compiling, so a misplaced row stops the build and costs nothing in a match.
// To give an unused code a behaviour, change its row where it stands; adding a row at the end
// breaks the size of the array, and putting one in the middle breaks this check. It looks at the
// order only, so the handler, route and built flag of a changed row still have to be checked by
// hand.
static_assert(rows_in_code_order(), "the dispatch table lists the codes in order");

// Indexed by the numeric value of ActionFamily, so the names must stand in the order of the enum.
// A new family needs its name at the matching place: too many names fail to compile, but too few
// leave a null pointer at the end without any message. The strings are labels of their own and do
// not always follow the enumerator, as with setpieces for kSetPiece and scenes for kScene.
constexpr const char* kFamilyNames[kActionFamilyCount] = {"none",    "carry",  "kick",     "receive", "contest",
                                                          "off_ball", "keeper", "setpieces", "scenes"};

}  // namespace

// The cast has no range check, so the family must be one of the enum's real values, as it is in
// the table's rows; kActionFamilyCount or a number cast from outside would read past the array.
// The text returned is a constant that lives as long as the program, so the caller must not free
// it and may keep it.
const char* action_family_name(ActionFamily family) { return kFamilyNames[static_cast<int>(family)]; }

// The code is a byte and the table has 256 rows, so each possible argument has a row and no check
// is needed. The reference points into constant data and stays valid for the whole run. Codes
// without behaviour also give a proper row, with a null name, family kNone and a handler that does
// nothing, so a caller must test the name before printing it but may call the handler.
const ActionStateEntry& action_state_entry(std::uint8_t code) { return kActionStateTable[code]; }

// The answer is the flag written in the row and does not look at the replaceable pointers. Code 43
// is therefore built even while its set-piece pointer is empty, and code 51 even while its scene
// slot is empty. It is false for the codes without behaviour, such as 19, for keeper code 139,
// which has a name but no handler, and for scene codes such as 46, even when a handler is in their
// slot. action_state_stand_in is the function that looks at the slots.
bool action_state_built(std::uint8_t code) { return kActionStateTable[code].built; }

// Names the handler whose place is being held by a stand, or returns null when nothing is being
// stood in for. Code 46 with slot 2 empty gives player_state_46_update, and the same code with the
// slot filled gives null. Code 7 gives null because it is built, code 19 because it has no name,
// and code 139 because its handler name is none. Code 51 gives null too, even with an empty slot,
// since its row is marked built and that test comes first.
const char* action_state_stand_in(std::uint8_t code) {
  // The row is enough to settle most codes, and the slot is looked up only for those that get past
  // the first test. That test compares the handler name by its text through a string_view, since
  // comparing the two char pointers would depend on how the compiler stores equal strings.
  const ActionStateEntry& e = kActionStateTable[code];
  // A code the game gives no handler (its name "none") stands in for nothing.
  if (e.built || !e.name || std::string_view(e.handler_name) == "none") return nullptr;
  // On the other routes the row's handler name is already the name to report. A slot row only
  // carries a label such as behaviour slot 2, which says where a handler goes and not which one
  // belongs there, so it needs the separate list of names.
  if (e.route != ActionStateRoute::kBehaviourSlot) return e.handler_name;
  // This is the same lookup that run_behaviour_slot makes when the state runs, so the report and
  // the dispatch look at the same slot for a given code.
  const int slot = player_behaviour_slot(code);
  if (slot < 0 || code == kActSceneIdle || g_player_behaviour_handlers.slot[slot]) return nullptr;
  // The names are listed by slot and not by code. Slot 0 gives player_state_73_update, slot 2
  // gives player_state_46_update and slot 13 gives player_state_78_update. If the slot of a code
  // is ever changed, this list has to be changed with it, or the report will name another state's
  // handler; no check at compile time covers it.
  return kBehaviourHandlerNames[slot];
}

// Runs one update of a player in his present state. A handler that changes action_state does not
// start the new state here: only one handler is called, so the new state's own handler first runs
// on the next call. A handler that needs the new state to act at once has to call it itself.
void run_action_state(MatchPlayer* player) {
  // The row is fetched once and kept by reference, because the handler may write a new
  // action_state before it returns. What follows is decided by the state the player began the call
  // in.
  const ActionStateEntry& e = kActionStateTable[player->action_state];
  // There is no null test because each row has a function: the codes without behaviour hold
  // no_behaviour, and the rows whose real handler may be absent hold a runner that deals with
  // that. A new row must keep this rule, since a null handler would be called as it stands.
  e.handler(player);
  // The countdown comes after the handler, so the handler works with the value from before this
  // step. As the route is that of the old row, a keeper who goes from state 130 to state 7 in this
  // call is still counted down once, and a player who goes from 7 to 130 is counted from the next
  // call on. The rows without behaviour share this route, so a player in code 19 or 139 is counted
  // down too, although his handler does nothing.
  if (e.route == ActionStateRoute::kSpecialDispatch) count_down_keeper_countdown(player);
}

// The common fallback that stops a figure: used here for empty set-piece pointers and scene slots,
// and by the handlers of states 0 and 1 when nothing else applies. It leaves the position, the
// facing and the action code alone, so it can be called on each frame for as long as a state has
// nothing better to do.
void stand_in_place_update(MatchPlayer* player) {
  // Both speeds are cleared together. Clearing just one would leave the two disagreeing about
  // whether he is moving, and code that reads the other would still find the speed of his last
  // run.
  player->speed = 0;
  player->move_speed = 0;
  // A player may have no motion, and then the pointer is null. The speeds are cleared before this
  // point so that he stops in that case too, and only the change of motion is skipped. Because a
  // stand is not a running loop, later calls do not start motion 0 again from its first frame, and
  // the stand plays on while this function is called frame after frame.
  MotionPlayer* mp = motion_player_of(*player);
  // A running loop is replaced by the stand; any other motion (a stand, a
  // wait, a motion some other code chose) is left to play.
  if (mp && is_locomotion_motion(mp->motion_id)) set_motion(mp, kStandMotion, 0);
}
