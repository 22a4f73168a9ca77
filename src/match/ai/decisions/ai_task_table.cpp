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
// its row yet: played whole (seeds 1 to 4 at both rates, ten-minute matches)
// 59 in a hundred of the computer's passes reach a team-mate first and 45 in
// a hundred of all passes arrive, against 62 and 63 with the least play; the
// longest stall lasts under 8 s. The run-up passes now meet the ball (their pace holds to
// the strike), so few kicks of the kick run (action state 5) miss. About one
// kick run in six starts with the carrier standing: the pass was pressed
// during a touch of state 2 with a take-down motion (61, 62, 65, 66), which
// sends the ball on at about 7000 while it slows him to a stop, and the
// reaction wait keeps the queued pass from starting until the ball is 300
// to 600 away; his run onto it then lasts about a second. The row stands in
// until the passes it plays arrive as often as the least play's.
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
