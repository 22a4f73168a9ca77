/*
 * Reads a's own stored byte towards b, so swapping the arguments can change the result.
 */
#include "match/core/team_relations.h"

#include "match/core/match_player.h"
#include "match/core/team_data.h"

std::uint8_t team_relation_byte(const MatchPlayer* a, const MatchPlayer* b) {
  if (a->team > 1 || a->team != b->team || a == b) return 0;
  const SquadPlayer& s = squad_player_of(*a);
  constexpr int kSlots = sizeof s.relations / sizeof s.relations[0];
  // The modulo wraps slot 33 to entry 1.
  return s.relations[b->squad_slot % kSlots];
}
