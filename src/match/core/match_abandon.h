// A match abandoned because one side has too few players left. The restart
// checks set it when they send the match to its end; the result queries of
// the period end read it (the side that ran short loses, whatever the
// score).
#pragma once

#include <cstdint>

// Lifetime: per match (reset with g_match_state).
struct MatchAbandon {
  std::uint8_t abandoned = 0;
  // The side that ran short, 2 none.
  std::uint8_t side = 2;
  bool operator==(const MatchAbandon&) const = default;
};
extern MatchAbandon& g_match_abandon;  // in g_match_state

// The side of that team has too few players: the match is abandoned.
void abandon_match_for_short_team(int team);
bool match_abandoned();
