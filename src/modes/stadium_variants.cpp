/*
 * Holds one variant byte per team and answers 0 for ids past the table.
 */
#include "modes/stadium_variants.h"

TeamStadiumVariantTable g_team_stadium_variants;

void reset_team_stadium_variants() { g_team_stadium_variants = TeamStadiumVariantTable{}; }

std::uint8_t team_stadium_variant(TeamId id) {
  return id < kStadiumVariantTeams ? g_team_stadium_variants.variants[id] : 0;
}
