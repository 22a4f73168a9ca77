/*
 * Scales a value by the 6-bit field in the player's squad row; a field of 35 leaves it unchanged,
 * since 148 + 35 is 183.
 */
#include "match/actions/ability_scaling.h"

#include "match/core/match_player.h"
#include "modes/team_data.h"

namespace {
// The 6-bit height field: bits 14..19 of packed word 9.
constexpr int kPlayerHeightWord = 9;
constexpr int kPlayerHeightBit = 14;
}  // namespace

std::int32_t scale_by_ability(const MatchPlayer* player, std::int32_t v) {
  const SquadPlayer& sq = squad_player_of(*player);
  const std::int32_t h = static_cast<std::int32_t>((sq.ability[kPlayerHeightWord] >> kPlayerHeightBit) & 0x3f);
  return v * (148 + h) / 183;
}
