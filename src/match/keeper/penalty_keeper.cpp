#include "match/keeper/penalty_keeper.h"

#include "match/core/neighbour_calls.h"

void keeper_penalty_react(MatchPlayer*) { note_neighbour_call("keeper_penalty_react"); }
void keeper_penalty_dive(MatchPlayer*) { note_neighbour_call("keeper_penalty_dive"); }
void penalty_kick_cue(MatchPlayer*) { note_neighbour_call("penalty_kick_cue"); }
void penalty_ball_angle_step(MatchPlayer*) { note_neighbour_call("penalty_ball_angle_step"); }
