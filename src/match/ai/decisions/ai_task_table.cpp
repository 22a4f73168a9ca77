#include "match/ai/decisions/ai_task_table.h"

#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/core/match_player.h"

namespace {

// Task 0 chose before the table ran. A choice that set no task (sub-tasks 2
// and 3 hold the lead that way) does nothing more this frame: the player
// keeps his commands and chooses again on the next.
bool task_chosen(MatchPlayer*) { return true; }
bool task_set_play(MatchPlayer* p) {
  ai_task_set_play(p);
  return true;
}
bool task_none(MatchPlayer* p) {
  ai_set_task(p, kTaskChoose);
  return true;
}

const AiTaskRow kTaskTable[] = {
    {kTaskChoose, task_chosen},
    {kTaskCarry, ai_task_carry},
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

bool run_ai_task_handler(MatchPlayer* p) { return ai_task_row(p->ai_task).handler(p); }
