// Routines of the neighbouring decisions that the attacking tasks call:
// the shared try routines of the carrying tasks, the skill moves and
// dribble runs, the shot, cross and clearance decisions, the dribble
// direction, the box-runner count and a pitch service. Most have homes
// of their own, included here; the rest live each in a file named for it.
#pragma once

#include <cstdint>

#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/dribble_direction.h"
#include "match/ai/decisions/dribble_runs.h"
#include "match/ai/decisions/forward_pass_tests.h"
#include "match/ai/decisions/long_ball.h"
#include "match/ai/decisions/pass_decision.h"
#include "match/ai/decisions/pass_task.h"
#include "match/ai/decisions/release_routines.h"
#include "match/ai/decisions/skill_moves.h"
#include "match/ai/decisions/strike_decisions.h"
#include "match/core/pitch_zones.h"

struct MatchPlayer;

// The octant of the lowest sector pressure (0 when all are blocked).
std::uint16_t least_pressure_direction();

// The closing cross or low ball into the box; ends the task.
void ai_cross_or_box_pass(MatchPlayer* player);
void choose_cross_variant(MatchPlayer* player);
