// Scores and statistics totals. Least behaviour so far.
#pragma once

#include <cstdint>

// Lifetime: per match.
struct MatchScores {
  std::int16_t goals[2] = {};
  bool operator==(const MatchScores&) const = default;
};
extern MatchScores& g_match_scores;  // in g_match_state

std::int16_t side_goals(int side);
void update_statistics_totals();
