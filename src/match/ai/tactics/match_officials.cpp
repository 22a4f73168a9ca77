/*
 * Gives read access to the officials' trait, body and kit blocks; an official index outside 0..3
 * falls back to the referee's block, while a trait index outside 0..35 reads as 0.
 */
#include "match/ai/tactics/match_officials.h"


MatchOfficialTraits::MatchOfficialTraits() {
  // The split falls at byte 19: i = 18 still gets 50, i = 19 gets 0.
  for (auto& official : traits)
    for (int i = 0; i < kOfficialTraits; ++i) official[i] = i < kTraitHomeBiasSpread ? kNeutralTrait : 0;
}


const std::uint8_t* match_official_traits(int official) {
  if (official < 0 || official >= kMatchOfficials) official = 0;
  return g_match_officials.traits[official];
}

std::uint8_t referee_trait(int trait) {
  if (trait < 0 || trait >= kOfficialTraits) return 0;
  return g_match_officials.traits[0][trait];
}



namespace {
int official_or_referee(int official) { return official < 0 || official >= kMatchOfficials ? 0 : official; }
}  // namespace

const std::uint8_t* match_official_body(int official) {
  return g_match_official_bodies.body[official_or_referee(official)];
}

std::uint32_t match_official_kit(int official) {
  return g_match_official_bodies.kit_index[official_or_referee(official)];
}
