/*
 * Reports the step by name and leaves the player untouched.
 */
#include "match/actions/keeper_step.h"

#include "match/core/neighbour_calls.h"

void player_cpu_step(MatchPlayer*) { note_neighbour_call("player_cpu_step"); }
