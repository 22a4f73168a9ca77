// Skill moves: short scripted command sequences (a stick gesture, a feint,
// a turn, a dash burst) the computer ball player plays over a few frames.
// ai_run_skill_move plays one frame of a move of a kind (1..16) and, when
// none runs, starts it with its length; while it runs the computer input
// calls it every frame with the stored kind instead of deciding, counting
// the side's move frames down after each call. The counter is also the
// move's phase: several kinds act on particular values of it.
#pragma once

#include "match/ai/decisions/computer_decisions.h"

struct MatchPlayer;

// Whether the computer ball player starts a skill move now (at most one, by
// ai_run_skill_move): a feint at the keeper from close in, a step aside when
// the way ahead is shut, a turn, a burst or a flick, each with a chance
// that grows with his dribbling ability and the computer's skill.
bool choose_skill_move(MatchPlayer* player);

