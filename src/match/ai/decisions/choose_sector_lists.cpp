/*
 * Records the request by name through note_neighbour_call and reads neither argument.
 */
#include "match/ai/decisions/attack_task_calls.h"
#include "match/core/neighbour_calls.h"

void choose_sector_lists(MatchPlayer*, int) { note_neighbour_call("choose_sector_lists"); }
