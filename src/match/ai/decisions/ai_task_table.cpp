#include "match/ai/decisions/ai_task_table.h"

#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/least_ball_play.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

namespace {

// Task 0 chose before the table ran. A choice that set no task (sub-tasks 2
// and 3 hold the lead that way) does nothing more this frame: the player
// keeps his commands and chooses again on the next.
bool task_chosen(MatchPlayer*) { return true; }
bool task_set_play(MatchPlayer* p) {
  ai_task_set_play(p);
  return true;
}
// The carry task (ai_task_carry, task_carry.cpp) is built but does not hold
// its row yet: played whole, 58 in a hundred of the computer's passes reach
// a team-mate first (seeds 1 to 4 at both rates, ten-minute matches),
// against 63 with the least play, and under half of all passes arrive
// against 63 in a hundred. Since the receiver aims by the ball's curling path,
// the passes that reach the receiving state (11) mostly arrive (about three
// in four go to a team-mate first); the losses now lie in the kick run that
// the pass press starts (action state 5): its run onto the ball (sub-state
// 1) lasts half a second to a second before a kick motion fits, and a
// run-up kick of sub-state 17 that misses the ball leaves it loose. The row
// stands in until those passes are struck.
bool task_carry_stand_in(MatchPlayer*) {
  note_neighbour_call("ai_task_carry");
  return false;
}
bool task_none(MatchPlayer* p) {
  ai_set_task(p, kTaskChoose);
  return true;
}

const AiTaskRow kTaskTable[] = {
    {kTaskChoose, task_chosen},
    {kTaskCarry, task_carry_stand_in},
    {kTaskPressedCarry, ai_task_pressed_carry},
    {kTaskFlankAttack, ai_task_flank_attack},
    {kTaskTakeOn, ai_task_take_on},
    {kTaskRunnerPass, ai_task_runner_pass},
    {kTaskHoldAndRelay, ai_task_hold_and_relay},
    {kTaskSkillSequence, ai_task_skill_sequence},
    {kTaskSetPlay, task_set_play},
    {kTaskBuildUp, ai_task_build_up},
    {kTaskPass, ai_task_pass},
    {kTaskPlayToMate, ai_task_play_to_mate},
    {kTaskLayOff, ai_task_lay_off},
    {kTaskShot, ai_task_shot},
    {kTaskLongBall, ai_task_long_ball},
    {kTaskForwardPass, ai_task_forward_pass},
    {kTaskNone, task_none},
    {kTaskBallOut, ai_task_ball_out},
    {kTaskGoalLineOut, ai_task_goal_line_out},
};
static_assert(sizeof(kTaskTable) / sizeof(kTaskTable[0]) == kLastAiTask + 1);

}  // namespace

const AiTaskRow& ai_task_row(std::int32_t task) {
  return kTaskTable[task < 0 || task > kLastAiTask ? kTaskNone : task];
}

bool run_ai_task_handler(MatchPlayer* p) {
  if (ai_task_row(p->ai_task).handler(p)) return true;
  return least_ball_play(p);
}
