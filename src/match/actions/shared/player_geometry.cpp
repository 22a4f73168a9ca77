#include "match/actions/shared/player_geometry.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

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

// The near lists are a stable sort by distance, that is a sort by distance
// and then id. Each player is one 64-bit key, his squared distance above
// his id, so the keys are all different and any sort gives that order; the
// players not taking part get the largest key and end the list. Eleven
// keys are sorted by a fixed compare-and-swap network (Batcher's odd-even
// merge sort for 16, less the pairs that reach past 11): its pairs and
// their order do not depend on the keys.
struct SortNetwork {
  int size = 0;
  std::uint8_t pair[64][2] = {};
};

constexpr SortNetwork make_sort_network(int n) {
  SortNetwork net;
  constexpr int kWidth = 16;
  for (int p = 1; p < kWidth; p *= 2)
    for (int k = p; k >= 1; k /= 2)
      for (int j = k % p; j <= kWidth - 1 - k; j += 2 * k)
        for (int i = 0; i <= std::min(k - 1, kWidth - j - k - 1); ++i)
          if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < n) {
            net.pair[net.size][0] = static_cast<std::uint8_t>(i + j);
            net.pair[net.size][1] = static_cast<std::uint8_t>(i + j + k);
            ++net.size;
          }
  return net;
}

constexpr SortNetwork kNearListNetwork = make_sort_network(kPlayersPerSide);
constexpr std::uint64_t kNotTakingPart = ~0ull;

template <std::size_t... I>
void sort_keys(std::uint64_t* v, std::index_sequence<I...>) {
  auto swap_pair = [v](int a, int b) {
    const std::uint64_t x = v[a], y = v[b];
    v[a] = std::min(x, y);
    v[b] = std::max(x, y);
  };
  (swap_pair(kNearListNetwork.pair[I][0], kNearListNetwork.pair[I][1]), ...);
}

// Per side, the active players sorted by distance from this figure (equal
// distances in id order), 255 ending a short list. active is indexed by
// slot.
void sort_near_lists(MatchPlayer* p, const bool* active) {
  for (int side = 0; side < 2; ++side) {
    const int first = first_id_of_side(side);
    std::uint64_t keys[kPlayersPerSide];
    for (int k = 0; k < kPlayersPerSide; ++k) {
      const int id = first + k;
      keys[k] = active[id] ? (static_cast<std::uint64_t>(p->dist_sq[id]) << 8 | static_cast<std::uint64_t>(id))
                           : kNotTakingPart;
    }
    sort_keys(keys, std::make_index_sequence<kNearListNetwork.size>{});
    std::uint8_t* list = p->near_ids[side];
    for (int k = 0; k < kPlayersPerSide; ++k)
      list[k] = keys[k] == kNotTakingPart ? kNoPlayer : static_cast<std::uint8_t>(keys[k]);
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
