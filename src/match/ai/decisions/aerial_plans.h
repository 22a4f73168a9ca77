// The computer's active player against a high or arriving ball: the air
// step machine that turns a planner's answer into presses of his virtual
// pad (the run-at-ball button 0x200 with a direction, the kick press 0x8000,
// the jump-and-contest press 0x4000) and walk targets, and its two planners.
//
// aerial_step values: 0 choose the planner; 1 approach planning; 2 watching
// the chase of state 27; 4 clearance pressed; 5 kick pressed toward the walk
// target; 6 contest under way (held while he is in state 36); 7 aerial
// planning; 8 choosing the meeting motion; 9 meeting with motion 272; 10
// meeting with motion 689 (back to the goal); 12 following the drop point.
// 3 and 11 are not used.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The planners' answers.
enum AerialPlan : int {
  kPlanNothing = 0,
  kPlanWatchChase = 1,
  kPlanKickNow = 2,
  kPlanContest = 3,
  kPlanMeetingMotion = 4,
  kPlanClear = 5,
  kPlanLateKick = 6,
  kPlanFollowDrop = 7,
};

// One frame of the air mode (called by choose_ball_attack_mode).
void control_active_player_aerial(MatchPlayer* player);
// For a player in his own part of the pitch: 0 nothing, 3 contest it, 5
// clear it. 0 at once for a pad player.
int plan_ball_approach(MatchPlayer* player);
// For a player high up the pitch: 0 nothing, 1 watch the chase, 2 and 6
// kick now toward the walk target, 3 contest the header, 4 choose a meeting
// motion, 7 follow the drop point. 0 at once for a pad player.
int plan_aerial_meeting(MatchPlayer* player);
