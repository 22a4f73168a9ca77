#include "match/core/proximity.h"

#include <cstdlib>

#include "match/actions/squared_distance.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"

namespace {
constexpr std::uint32_t kNearConeSq = 1024u * 1024u;
constexpr std::uint32_t kMidConeSq = 2048u * 2048u;
constexpr std::uint32_t kNearConeWiden = 5;
constexpr std::uint32_t kMidConeWiden = 3;
}  // namespace

int count_opponents_near(const MatchPlayer* player, float a) {
  note_neighbour_call("count_opponents_near");
  const int first = first_id_of_side(side_of_id(player->id) ^ 1);
  int n = 0;
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    if (std::abs(o.x - player->x) < a && std::abs(o.z - player->z) < a) ++n;
  }
  return n;
}

int count_players_in_cone(const MatchPlayer* player, std::uint16_t angle, std::uint32_t b, std::uint32_t dist_sq,
                          int which) {
  note_neighbour_call("count_players_in_cone");
  const int own = side_of_id(player->id);
  const int first = first_id_of_side(which == 2 ? own : own ^ 1);
  const std::uint32_t width = b > 255 ? (b >> 8) & 0xffu : b;
  int n = 0;
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (id == player->id || !player_is_active(&o)) continue;
    const std::uint32_t d = squared_distance(o.x, o.z, player->x, player->z);
    if (d >= dist_sq) continue;
    std::uint32_t w = width;
    if (d < kNearConeSq) w += kNearConeWiden;
    else if (d < kMidConeSq) w += kMidConeWiden;
    if (angle_gap(angle, angle_to_point(player->x, player->z, o.x, o.z)) <= w) ++n;
  }
  return n;
}
