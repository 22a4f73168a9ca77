// Least behaviour until the team analyses keep their box-runner list: the
// active team-mates standing in the penalty area he attacks.
#include "match/core/pitch_zones.h"

#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch_zones.h"

int count_box_runners(const MatchPlayer* p, int) {
  const int first = first_id_of_side(p->side & 1);
  int n = 0;
  for (int i = 1; i < kPlayersPerSide; ++i) {
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
    if (m.id != p->id && player_is_active(&m) && in_attacking_box(&m)) ++n;
  }
  return n;
}
