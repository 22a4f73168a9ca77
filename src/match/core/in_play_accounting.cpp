#include "match/core/in_play_accounting.h"

#include <algorithm>
#include <cmath>

#include "match/core/player_match_records.h"

namespace {
constexpr float kColumnWidth = 3366.25f;
constexpr float kRowHeight = 2909.6667f;

int frame_unit() { return std::max<int>(1, g_match_statistics.capture.frame_unit); }
}  // namespace

void zone_slice_range(int selector, int& first, int& end) { period_selector_range(selector, first, end); }

void add_possession_weight(int team, float x, float z, float amount) {
  if (team < 0 || team > 1) return;
  if (x < -kGoalLineX || x > kGoalLineX || z < -kTouchLineZ || z > kTouchLineZ) return;
  int zones[4];
  float weights[4];
  int n = 0;
  float sum = 0.0f;
  for (int col = 0; col < 8 && n < 4; ++col) {
    const float cx = -kGoalLineX + (static_cast<float>(col) + 0.5f) * kColumnWidth;
    const float dx = std::fabs(x - cx);
    if (dx >= kColumnWidth) continue;
    for (int row = 0; row < 6 && n < 4; ++row) {
      const float cz = -kTouchLineZ + (static_cast<float>(row) + 0.5f) * kRowHeight;
      const float dz = std::fabs(z - cz);
      if (dz >= kRowHeight) continue;
      const float w = (kRowHeight - dz) / kColumnWidth * (kColumnWidth - dx) / kRowHeight;
      zones[n] = row * 8 + col;
      weights[n] = w * w;
      sum += weights[n];
      ++n;
    }
  }
  float* running = g_match_statistics.sides[team].possession_weight;
  for (int i = 0; i < n; ++i) running[zones[i]] += sum > 0.0f ? amount * weights[i] / sum : amount;
}

int fold_slice_of_current() {
  const int s = g_match_statistics.capture.current_slice;
  // Slice 0 folds into itself: there is no slice before it.
  return s > 0 ? std::min(s - 1, kSlices - 1) : 0;
}

void fold_possession_weights() {
  const int slice = fold_slice_of_current();
  for (SideMatchRecord& side : g_match_statistics.sides)
    for (int k = 0; k < kStatZones; ++k) {
      const std::uint32_t add = std::min<std::uint32_t>(static_cast<std::uint32_t>(side.possession_weight[k]) /
                                                            static_cast<std::uint32_t>(frame_unit()),
                                                        60u);
      side.possession[slice][k] = std::min<std::uint32_t>(side.possession[slice][k] + add, 255u);
      side.possession_weight[k] = 0.0f;
    }
}

void fold_player_counters(PlayerZoneCounters& c, PlayerMatchRecord& r, int fold_slice) {
  const int s = std::clamp(fold_slice, 0, kSlices - 1);
  const int unit = frame_unit();
  for (int k = 0; k < kStatZones; ++k) {
    const std::uint32_t p = std::min<std::uint32_t>((c.presence[k] + unit - 1) / unit, 15u);
    const std::uint32_t b = std::min<std::uint32_t>((c.on_ball[k] + unit - 1) / unit, 15u);
    r.presence[k] |= p << (4 * s);
    r.on_ball[k] |= b << (4 * s);
    c.presence[k] = 0;
    c.on_ball[k] = 0;
  }
}

void account_player_step(PlayerMatchRecord& r, float x, float z, bool on_ball) {
  const float dx = (x - r.last_x) / 256.0f;
  const float dz = (z - r.last_z) / 256.0f;
  const float d = std::sqrt(dx * dx + dz * dz);
  const int slice = std::min<int>(g_match_statistics.capture.current_slice, kSlices - 1);
  r.last_step = d;
  r.distance[slice] += d;
  if (on_ball) r.distance_with_ball[slice] += d;
  r.last_x = x;
  r.last_z = z;
}

void account_goal(int team, std::uint8_t scorer_slot, std::uint8_t assist_slot, bool own_goal) {
  const int slice = std::min<int>(g_match_statistics.capture.current_slice, kSlices - 1);
  int credited = team & 1;
  if (PlayerMatchRecord* r = player_match_record(team, scorer_slot)) {
    if (own_goal) {
      ++r->own_goals;
      credited ^= 1;
    } else {
      ++r->goals[slice];
    }
  } else if (own_goal) {
    credited ^= 1;
  }
  if (assist_slot != 255)
    if (PlayerMatchRecord* a = player_match_record(team, assist_slot)) ++a->assists[slice];
  g_match_statistics.last_goal = LastGoalRecord{static_cast<std::uint8_t>(team & 1), scorer_slot, assist_slot};
  CaptureState& c = g_match_statistics.capture;
  c.open_flag = 0;
  c.last_team = static_cast<std::uint8_t>(credited ^ 1);
  c.capture_state = 0;
}

std::uint32_t team_possession(int team, int selector) {
  if (team < 0 || team > 1) return 0;
  int first = 0, end = 0;
  zone_slice_range(selector, first, end);
  std::uint32_t total = 0;
  for (int s = std::max(first, 0); s < std::min(end, kSlices); ++s)
    for (int k = 0; k < kStatZones; ++k) total += g_match_statistics.sides[team].possession[s][k];
  return total;
}
