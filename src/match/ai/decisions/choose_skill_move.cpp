/*
 * Notes the call and returns false, so no skill move starts.
 */
#include "match/ai/decisions/attack_task_calls.h"
#include "match/core/neighbour_calls.h"

bool choose_skill_move(MatchPlayer*) {
  note_neighbour_call("choose_skill_move");
  return false;
}
