#include "match/core/match_scores.h"

#include "match/core/neighbour_calls.h"


std::int16_t side_goals(int side) { return g_match_scores.goals[side & 1]; }
void update_statistics_totals() { note_neighbour_call("update_statistics_totals"); }
