#include "match/actions/ability_scaling.h"

#include "match/core/neighbour_calls.h"
#include "match/core/match_player.h"
#include "modes/team_data.h"

std::int32_t scale_by_ability(const MatchPlayer* player, std::int32_t v) {
  const SquadPlayer& sq = g_team_data.squads[player->team & 1][player->squad_slot % kSquadSize];
  const std::int32_t h = static_cast<std::int32_t>((sq.ability[9] >> 14) & 0x3f);
  return v * (148 + h) / 183;
}
