/*
 * Answers false for any player, after noting the call by name.
 */
#include "match/ai/decisions/attack_task_calls.h"
#include "match/core/neighbour_calls.h"

bool side_leads_by_one_late(const MatchPlayer*) {
  note_neighbour_call("side_leads_by_one_late");
  return false;
}
