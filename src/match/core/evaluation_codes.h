// Settling the post-match evaluation codes at the result screen set-up: goal
// and card notes, then a rule cascade per player, partly drawn from the
// evaluation generator so that the same match gives the same codes.
#pragma once

#include <cstdint>

// Nothing unless the match is decided: the goal notes of both teams, early
// sendings-off, then each code becomes what choose_evaluation_code makes of
// it (team 0 first, squad slots in order). Call after
// compute_final_ratings, before make_evaluation_codes_unique.
void settle_evaluation_codes();
// The rule cascade for one player: his current code, changed by the result,
// his goals, saves, passes, fouls, cards, substitution and season record.
// Draws from the evaluation generator; the code unchanged for a player
// without a match record.
std::uint8_t choose_evaluation_code(int team, int slot);
