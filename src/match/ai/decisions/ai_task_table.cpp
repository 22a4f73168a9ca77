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
// its row yet: played whole it leaves under half of the computer's passes
// reaching a team-mate first (about 20 to 50 in a hundred over ten-minute
// matches), against about three fifths with the least play. Its releases
// are not the loss: every release routine's passes fare alike and the
// kick's receiver is the chosen one. The kick is the loss: the pass and
// run-on presses start the kick run (action states 5 and 6). That run now
// aims its kick along the chosen pass and runs on into its kick motion, and
// it starts a kick motion for nearly every press, but more than half of
// those motions still reach their contact frame with the ball out of reach
// (50 to 300 units off): most often the meeting pick by ability (motion 443,
// sub-state 66), the turning kick 212 (sub-state 49), and the ahead and
// delayed picks (sub-states 80 and 90) whose motion has passed on to 447 and
// is checked at its frame 0. The least play starts its pass in state 8 with
// the ball at his feet. The row stands in until those kicks meet the ball.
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
