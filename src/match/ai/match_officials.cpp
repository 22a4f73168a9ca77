/*
 * Keeps the officials' trait bytes behind two bounds-checked readers: a bad official index falls
 * back to the referee's block, so the pointer is never null, while a bad trait index reads as 0.
 */
#include "match/ai/match_officials.h"


MatchOfficialTraits::MatchOfficialTraits() {
  for (auto& official : traits)
    for (int i = 0; i < kOfficialTraits; ++i) official[i] = i < kTraitHomeBiasSpread ? kNeutralTrait : 0;
}

void reset_match_officials() { g_match_officials = MatchOfficialTraits{}; }

const std::uint8_t* match_official_traits(int official) {
  if (official < 0 || official >= kMatchOfficials) official = 0;
  return g_match_officials.traits[official];
}

std::uint8_t referee_trait(int trait) {
  if (trait < 0 || trait >= kOfficialTraits) return 0;
  return g_match_officials.traits[0][trait];
}
