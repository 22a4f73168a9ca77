#include "match/ai/decisions/ai_task_handlers.h"

#include "match/core/neighbour_calls.h"

bool ai_choose_task(MatchPlayer*) {
  note_neighbour_call("ai_choose_task");
  return false;
}
bool ai_task_carry(MatchPlayer*) {
  note_neighbour_call("ai_task_carry");
  return false;
}
bool ai_task_pressed_carry(MatchPlayer*) {
  note_neighbour_call("ai_task_pressed_carry");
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
