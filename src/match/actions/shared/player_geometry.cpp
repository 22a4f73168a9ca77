#include "match/actions/shared/player_geometry.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "match/actions/shared/squared_distance.h"
#include "match/core/ball.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"

namespace {

void update_ball_and_goal_geometry(MatchPlayer* p) {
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
}

// Per side, the active players sorted by distance from this figure (a
// stable insertion sort, so equal distances keep id order), 255 ending a
// short list. active is indexed by slot.
void sort_near_lists(MatchPlayer* p, const bool* active) {
  for (int side = 0; side < 2; ++side) {
    std::uint8_t* list = p->near_ids[side];
    int n = 0;
    const int first = first_id_of_side(side);
    for (int id = first; id < first + kPlayersPerSide; ++id) {
      if (!active[id]) continue;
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

void take_active_flags(bool* active) {
  for (int id = 0; id < kMatchPlayerSlots; ++id) active[id] = player_is_active(&g_match_players.slots[id]);
}

}  // namespace

void update_player_ball_geometry(MatchPlayer* p, int) {
  update_ball_and_goal_geometry(p);
  for (int o = 0; o < kMatchPlayerSlots; ++o) {
    const MatchPlayer& q = g_match_players.slots[o];
    p->bearings[o] = angle_to_point(p->x, p->z, q.x, q.z);
    p->dist_sq[o] = squared_distance(p->x, p->z, q.x, q.z);
  }
  bool active[kMatchPlayerSlots];
  take_active_flags(active);
  sort_near_lists(p, active);
}

void update_all_player_geometry() {
  const PlayerGeometryPass pass;
  for (auto& p : g_match_players.slots) pass.update(&p);
}

PlayerGeometryPass::PlayerGeometryPass() {
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    const MatchPlayer& a = g_match_players.slots[i];
#ifndef NDEBUG
    x_[i] = a.x;
    z_[i] = a.z;
#endif
    bearings_[i][i] = angle_to_point(a.x, a.z, a.x, a.z);
    dist_sq_[i][i] = squared_distance(a.x, a.z, a.x, a.z);
    for (int j = i + 1; j < kMatchPlayerSlots; ++j) {
      const MatchPlayer& b = g_match_players.slots[j];
      // Both truncated differences only change sign the other way round:
      // the squared distance is the same, and atan2_angle16 of the negated
      // pair is half a circle on, except at the origin where both are 0.
      const std::uint16_t there = angle_to_point(a.x, a.z, b.x, b.z);
      const bool same_point =
          static_cast<std::int32_t>(b.x - a.x) == 0 && static_cast<std::int32_t>(b.z - a.z) == 0;
      bearings_[i][j] = there;
      bearings_[j][i] = same_point ? there : static_cast<std::uint16_t>(there ^ 0x8000u);
      dist_sq_[i][j] = dist_sq_[j][i] = squared_distance(a.x, a.z, b.x, b.z);
    }
  }
  take_active_flags(active_);
}

void PlayerGeometryPass::update(MatchPlayer* p) const {
  const int slot = static_cast<int>(p - g_match_players.slots);
  assert(slot >= 0 && slot < kMatchPlayerSlots);
  assert(p->x == x_[slot] && p->z == z_[slot]);
  update_ball_and_goal_geometry(p);
  std::memcpy(p->bearings, bearings_[slot], sizeof p->bearings);
  std::memcpy(p->dist_sq, dist_sq_[slot], sizeof p->dist_sq);
  sort_near_lists(p, active_);
}
