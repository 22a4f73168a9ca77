#include "match/ai/decisions/ai_task_handlers.h"

#include "match/core/neighbour_calls.h"

bool ai_task_carry(MatchPlayer*) {
  note_neighbour_call("ai_task_carry");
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
bool ai_task_shot(MatchPlayer*) {
  note_neighbour_call("ai_task_shot");
  return false;
}
