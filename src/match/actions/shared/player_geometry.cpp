#include "match/actions/shared/player_geometry.h"

#include <cmath>

#include "match/actions/shared/squared_distance.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"

void update_player_ball_geometry(MatchPlayer* p, int) {
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  p->ball_angle = angle_to_point(p->x, p->z, bx, bz);
  p->ball_dist_sq = squared_distance(p->x, p->z, bx, bz);
  p->ball_dist = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(p->ball_dist_sq)));
  // The goal he attacks and his own: side 0 attacks toward +x.
  const float attacked_x = (p->side & 1) == 0 ? kGoalLineX : -kGoalLineX;
  p->goal_angle = angle_to_point(p->x, p->z, attacked_x, 0.0f);
  p->goal_dist_sq = squared_distance(p->x, p->z, attacked_x, 0.0f);
  p->own_goal_angle = angle_to_point(p->x, p->z, -attacked_x, 0.0f);
  p->own_goal_dist_sq = squared_distance(p->x, p->z, -attacked_x, 0.0f);
  for (int o = 0; o < kMatchPlayerSlots; ++o) {
    const MatchPlayer& q = g_match_players.slots[o];
    p->bearings[o] = angle_to_point(p->x, p->z, q.x, q.z);
    p->dist_sq[o] = squared_distance(p->x, p->z, q.x, q.z);
  }
  // Per side, the active players sorted by distance from this figure (a
  // stable insertion sort, so equal distances keep id order), 255 ending a
  // short list.
  for (int side = 0; side < 2; ++side) {
    std::uint8_t* list = p->near_ids[side];
    int n = 0;
    const int first = first_id_of_side(side);
    for (int id = first; id < first + kPlayersPerSide; ++id) {
      if (!player_is_active(&g_match_players.slots[id])) continue;
      int k = n++;
      while (k > 0 && p->dist_sq[list[k - 1]] > p->dist_sq[id]) {
        list[k] = list[k - 1];
        --k;
      }
      list[k] = static_cast<std::uint8_t>(id);
    }
    for (int k = n; k < kPlayersPerSide; ++k) list[k] = 255;
  }
}

void update_all_player_geometry() {
  for (auto& p : g_match_players.slots) update_player_ball_geometry(&p, 0);
}
