#include "match/ai/decisions/ai_task_handlers.h"

#include "match/core/neighbour_calls.h"

bool ai_task_carry(MatchPlayer*) {
  note_neighbour_call("ai_task_carry");
  return false;
}
bool ai_task_pressed_carry(MatchPlayer*) {
  note_neighbour_call("ai_task_pressed_carry");
  return false;
}
bool ai_task_flank_attack(MatchPlayer*) {
  note_neighbour_call("ai_task_flank_attack");
  return false;
}
bool ai_task_take_on(MatchPlayer*) {
  note_neighbour_call("ai_task_take_on");
  return false;
}
bool ai_task_runner_pass(MatchPlayer*) {
  note_neighbour_call("ai_task_runner_pass");
  return false;
}
bool ai_task_hold_and_relay(MatchPlayer*) {
  note_neighbour_call("ai_task_hold_and_relay");
  return false;
}
bool ai_task_skill_sequence(MatchPlayer*) {
  note_neighbour_call("ai_task_skill_sequence");
  return false;
}
bool ai_task_build_up(MatchPlayer*) {
  note_neighbour_call("ai_task_build_up");
  return false;
}
bool ai_task_pass(MatchPlayer*) {
  note_neighbour_call("ai_task_pass");
  return false;
}
bool ai_task_play_to_mate(MatchPlayer*) {
  note_neighbour_call("ai_task_play_to_mate");
  return false;
}
bool ai_task_lay_off(MatchPlayer*) {
  note_neighbour_call("ai_task_lay_off");
  return false;
}
bool ai_task_shot(MatchPlayer*) {
  note_neighbour_call("ai_task_shot");
  return false;
}
bool ai_task_long_ball(MatchPlayer*) {
  note_neighbour_call("ai_task_long_ball");
  return false;
}
bool ai_task_forward_pass(MatchPlayer*) {
  note_neighbour_call("ai_task_forward_pass");
  return false;
}
bool ai_task_ball_out(MatchPlayer*) {
  note_neighbour_call("ai_task_ball_out");
  return false;
}
bool ai_task_goal_line_out(MatchPlayer*) {
  note_neighbour_call("ai_task_goal_line_out");
  return false;
}

// Services of the passing tasks that the task choice, the pass decision and
// the release routines ask: until those tasks land they answer "nothing":
// no long ball open, no reason to keep the ball, no switch receiver.
bool long_ball_open(MatchPlayer*) {
  note_neighbour_call("long_ball_open");
  return false;
}
int keep_ball_reason(MatchPlayer*) {
  note_neighbour_call("keep_ball_reason");
  return 0;
}
std::uint8_t pass_after_hold_ok(MatchPlayer*) {
  note_neighbour_call("pass_after_hold_ok");
  return 0;
}
