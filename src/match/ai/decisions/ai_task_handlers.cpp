/*
 * Notes each call of the carry handler and reports nothing decided.
 */
#include "match/ai/decisions/ai_task_handlers.h"

#include "match/core/neighbour_calls.h"

bool ai_task_carry(MatchPlayer*) {
  note_neighbour_call("ai_task_carry");
  return false;
}

