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
// reaching a team-mate first (about 20 to 57 in a hundred over ten-minute
// matches), against about three fifths with the least play. Its releases
// are not the loss: every release routine's passes fare alike and the
// kick's receiver is the chosen one. The pass and run-on presses start the
// kick run (action states 5 and 6), whose kick motions more often than not
// reached their contact frame with the ball out of reach: the weak-foot
// meeting's kicks (sub-state 66) now strike on their contact frame 10 and
// meet it, but the turning kicks (212, 208 and 248 of sub-state 49, played
// on frame 16) and the run-ups of sub-states 17, 19 and 33 (played on frame
// 10) still have other key frames, so the rate that brings their key frame
// on time plays the contact frame early or late. Timed to those frames in a
// trial, about seven contacts in ten met the ball, yet the first touch by a
// team-mate stayed near 45 in a hundred: the loss lies after the contact
// too. The row stands in until the passes it plays arrive.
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
