// The stadium variant byte of every team id, read by the scene prop that
// dresses the stands in the home team's stadium. Least form so far: zero
// (the first variant) until the team data sets it.
#pragma once

#include <cstdint>

#include "modes/team_database.h"

inline constexpr int kStadiumVariantTeams = 512;

// Lifetime: for the whole run; reset_team_stadium_variants for tests.
struct TeamStadiumVariantTable {
  std::uint8_t variants[kStadiumVariantTeams] = {};
};
extern TeamStadiumVariantTable g_team_stadium_variants;
void reset_team_stadium_variants();
// The team's byte (0 for an id outside the table).
std::uint8_t team_stadium_variant(TeamId id);
