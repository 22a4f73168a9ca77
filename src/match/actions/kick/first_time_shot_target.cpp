// The receiver or point a first-time kick is aimed at.
//
// choose_first_time_kick_target, in order:
//   1. in open play and at a free kick, the first five outfield team-mates
//      that first_time_kick_candidate accepts;
//   2. with none: the pressing partner when he is up front and in view,
//      else a point (outside play deep in the box; in play the pad's point
//      near the penalty spot for a kicker clear of his team-mates, a mate
//      near the front line, or a spot in front of goal), pulled back to the
//      side's front line and at least 2048 ahead of the kicker, and moved
//      across toward the middle;
//   3. among the candidates: the computer mostly takes the most central one,
//      a person the one nearest his point in front of goal;
//   4. the receiver's target: his run 16 frames on, led along his way to
//      goal (in play) or beyond him (a corner);
//   5. the target kept short of the goal line (or of the opposing keeper).
// All x values are read in the attacking direction g (+1 for side 0).
#include <algorithm>
#include <cmath>

#include "match/core/match_shorthands.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/kick/first_time_shot.h"
#include "match/actions/kick/kick_path_search.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/kick/pass_target.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/pitch.h"
#include "match/core/team_relations.h"
#include "match/motion/match_pad_records.h"

using action_local::ball_in_play;
using action_local::dist_sq_int;
using action_local::gap;
using action_local::pace_limit;
using action_local::pred_x;
using action_local::pred_z;
using action_local::side_sign_of;
using action_local::st;
using first_time_shot_fields::run_speed;
using meeting_fields::pct;
using pass_fields::target_x;
using pass_fields::target_z;

namespace {

constexpr int kMostCandidates = 5;
constexpr std::uint32_t kTooCloseSq = 4096u * 4096u;
constexpr float kCandidateDepth = 7193.0f;
constexpr float kCandidateWidth = 6184.0f;
constexpr float kPressPointX = 12057.0f;
constexpr float kPenaltySpotX = 10649.0f;
// A kicker beyond the edge of the box.
constexpr float kDeepKickerX = kBoxLineX;
constexpr float kWidePointZ = kBoxHalfWidth;
constexpr float kNearGoalPointX = 11033.0f;
constexpr std::int32_t kCentralZ = 2344;
using match_shorthands::kDashCommand;

using match_shorthands::trunc_i;
std::int32_t distance(float x1, float z1, float x2, float z2) { return trunc_i(std::hypot(x1 - x2, z1 - z2)); }
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }
std::int32_t passing(const MatchPlayer* k) { return pct(k, 96, 14, 40); }
std::uint8_t side_of(const MatchPlayer* p) { return static_cast<std::uint8_t>(p->side & 1); }

void set_target(MatchPlayer* k, float x, float z) {
  target_x(k) = trunc_i(x);
  target_z(k) = trunc_i(z);
}

// The x of the most advanced of the kicker's team-mates (him left out).
float front_mate_x(const MatchPlayer* k) {
  const float g = side_sign_of(k);
  const std::uint8_t first = first_id_of_side(side_of(k));
  float best = -1.0e9f;
  for (int i = 0; i < kPlayersPerSide; ++i) {
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
    if (m.id != k->id && player_is_active(&m)) best = std::max(best, g * m.x);
  }
  return best;
}

// The pressing partner of the kicker's side after the pair was chosen for
// (x, z); 0 when there is none but the kicker.
std::uint8_t partner_for_point(MatchPlayer* k, float x, float z) {
  set_pressing_pair_to_point(side_of(k), x, z);
  const std::uint8_t q = pressing_partner(k);
  return names_a_receiver(q) && q != k->id ? q : 0;
}

// The target ahead of a mate near the front line; cap limits the lead.
void target_ahead_of(MatchPlayer* k, const MatchPlayer& r, std::int32_t cap) {
  const float g = side_sign_of(k);
  const std::int32_t d = distance(k->x, k->z, r.x, r.z);
  const std::int32_t lead = std::min(d / 8 + 1024, cap);
  set_target(k, r.x + g * static_cast<float>(lead), r.z * static_cast<float>(8 + match_random_below(4)) / 10.0f);
}

// Step 2: no candidate. Returns the pressing partner when he becomes the
// only candidate (only_candidate set), else the receiver near goal with his
// target, or 0 with the target point written.
std::uint8_t target_without_candidate(MatchPlayer* k, bool& only_candidate) {
  const float g = side_sign_of(k);
  if (const std::uint8_t q = partner_for_point(k, g * kPressPointX, 0.0f)) {
    const MatchPlayer& Q = player_by_id(q);
    if (gap(k->facing, k->bearings[player_slot(q)]) <= 96 && g * Q.x > kCandidateDepth) {
      only_candidate = true;
      return q;
    }
  }
  const bool in_play = ball_in_play();
  float tx = 0.0f;
  if (!in_play) {
    const bool corner = get_game_state(1) == kSituationCorner;
    tx = g * static_cast<float>((corner ? 11161 : 10137) + match_random_below(1536));
  } else {
    const std::uint16_t pad = pad_direction(k);
    const std::int32_t spot = distance(k->x, k->z, g * kPenaltySpotX, 0.0f);
    const float px = pred_x(0) + static_cast<float>(dir_step_x(pad, spot));
    const float pz = pred_z(0) + static_cast<float>(dir_step_z(pad, spot));
    if (g * k->x - front_mate_x(k) >= 3073.0f && g * px > kCandidateDepth && std::fabs(pz) < kWidePointZ) {
      set_target(k, px, pz);
      return 0;
    }
    if (!(g * k->x > kDeepKickerX)) {
      if (const std::uint8_t r = pick_receiver_near_goal(k)) return r;
      tx = g * static_cast<float>(9497 + match_random_below(768));
    } else {
      tx = g * static_cast<float>(10905 + match_random_spread(1024));
    }
    // Not beyond the side's front line, and well ahead of the kicker.
    const float front = team_lines_of_side(side_of(k)).most_advanced_x;
    const float limit = front + g * static_cast<float>(1024 + match_random_below(1024));
    if (g * tx > g * limit) tx = limit;
    if (g * tx < g * k->x + 2048.0f) tx = k->x + g * 2048.0f;
  }
  const std::int32_t z = trunc_i(k->z);
  std::int32_t tz = 0;
  if (z > 0 && z < kCentralZ) tz = z - 2048 + match_random_spread(768);
  else if (z > -kCentralZ && z <= 0) tz = z + 2048 + match_random_spread(768);
  else if (z >= kCentralZ) tz = in_play ? -512 + match_random_spread(512) : 512 - match_random_below(2048);
  else tz = in_play ? 512 + match_random_spread(512) : match_random_below(2048) - 512;
  set_target(k, tx, static_cast<float>(tz));
  return 0;
}

// Step 3: the receiver among the candidates.
std::uint8_t choose_among(MatchPlayer* k, const std::uint8_t* c, int n) {
  const bool computer = k->control_kind != 0;
  if (computer && match_random_below(3) != 0) {
    int best = 0;
    for (int i = 1; i < n; ++i)
      if (std::fabs(player_by_id(c[i]).z) < std::fabs(player_by_id(c[best]).z)) best = i;
    return c[best];
  }
  if (!computer) {
    const float g = side_sign_of(k);
    float px = g * kNearGoalPointX, pz = 0.0f;
    if (meeting_fields::pad_held()) {
      const std::uint16_t pad = pad_direction(k);
      px += static_cast<float>(dir_step_x(pad, 3072));
      pz = static_cast<float>(dir_step_z(pad, 4096));
    }
    int best = 0;
    std::uint32_t best_d = 0xffffffffu;
    for (int i = 0; i < n; ++i) {
      const MatchPlayer& m = player_by_id(c[i]);
      const std::uint32_t d = dist_sq_int(m.x, m.z, px, pz);
      if (d < best_d) {
        best_d = d;
        best = i;
      }
    }
    return c[best];
  }
  if (std::fabs(k->z) < static_cast<float>(kCentralZ))
    for (int i = 0; i < n; ++i)
      if (std::fabs(player_by_id(c[i]).z) < static_cast<float>(kCentralZ)) return c[i];
  for (int i = 0; i < n; ++i) {
    const MatchPlayer& m = player_by_id(c[i]);
    const float dz = std::fabs(m.z - k->z);
    if (dz < 5819.33f && std::fabs(m.z) > 2856.0f) continue;
    if (match_random_below(33 - trunc_i(dz) / 512) == 0) return c[i];
  }
  for (int i = 0; i < n; ++i) {
    const float dz = std::fabs(player_by_id(c[i]).z - k->z);
    if (match_random_below(17 - trunc_i(dz) / 1024) == 0) return c[i];
  }
  return c[match_random_below(n)];
}

// Steps 4 and 5: the target of receiver r.
void target_of_receiver(MatchPlayer* k, const MatchPlayer& r) {
  const float g = side_sign_of(k);
  const std::int32_t a = passing(k);
  const auto ahead = static_cast<float>(st(16));
  float tx = r.x + ahead * r.vx, tz = r.z + ahead * r.vz;
  std::int32_t o = distance(k->x, k->z, r.x, r.z);
  if (!ball_in_play()) {
    if (get_game_state(1) == kSituationCorner) {
      const std::int32_t S = 18 - (99 - a) / 10;
      tx = r.x + static_cast<float>(S) * r.vx + g * static_cast<float>(1024 + match_random_below(512));
      tz = r.z + static_cast<float>((match_random_below((99 - a) / 10) - 1) * 512) * sign_of(r.z - k->z);
    }
  } else {
    std::uint16_t t = r.goal_angle;
    if (match_random_chance(a - 20)) {
      if (gap(t, r.move_angle) >= 65) o /= 4;
      else t = static_cast<std::uint16_t>(turn_angle_toward(r.move_angle, t, 8192));
    }
    std::int32_t lead = 0;
    if (g * r.x < g * k->x) {
      std::int32_t w = 0;
      if (gap(r.facing, k->attack_angle) >= 41) {
        w = 256 + match_random_below(256);
        w += match_random_chance(a - 40) ? o / 8 : match_random_below(o / 8);
      } else {
        w = std::clamp(trunc_i(std::fabs(k->x - r.x)) / 2 + o / 8, 512, 1024);
      }
      lead = std::min(std::min(o / 12, 1024) + w, 1280);
    } else {
      lead = std::min(o / 12, 1024) + 384 + match_random_below(128);
    }
    tx += static_cast<float>(dir_step_x(t, lead));
    tz += static_cast<float>(dir_step_z(t, lead));
  }
  const MatchPlayer& keeper = player_by_id(first_id_of_side(side_of(k) ^ 1));
  std::int32_t limit = 0;
  if (match_random_chance(a - 30) && dist_sq_int(r.x, r.z, keeper.x, keeper.z) < 1536u * 1536u) {
    limit = trunc_i(std::fabs(keeper.x)) - 1024;
  } else {
    limit = std::fabs(r.z) <= 1323.0f ? 11545 + o / 16 : 12953;
    limit = std::max(limit, trunc_i(std::fabs(r.x)) + 128);
  }
  if (g * tx > static_cast<float>(limit)) tx = g * static_cast<float>(limit);
  set_target(k, tx, tz);
}

}  // namespace

bool first_time_kick_candidate(MatchPlayer* k, const MatchPlayer* m) {
  if (m->id == k->id || player_is_engaged(m) || !player_is_active(m)) return false;
  if (k->dist_sq[player_slot(m->id)] < kTooCloseSq) return false;
  const float g = side_sign_of(k);
  if (!(g * m->x > kCandidateDepth) || std::fabs(m->z) > kCandidateWidth) return false;
  const std::uint16_t d = k->bearings[player_slot(m->id)];
  const std::uint32_t off = gap(k->facing, d);
  if ((k->command_bits & kDashCommand) && off > 95) return false;
  const std::int32_t a = passing(k);
  const std::int32_t r = team_relation_byte(k, m);
  const std::int32_t fast = run_speed(k) > pace_limit(k, 4352) ? 1 : 0;
  if (static_cast<std::int32_t>(off) >= (a - 99) / 5 + (r + 1) / 4 - 16 * fast + 108) return false;
  if (k->control_kind == 0) return true;
  if ((m->z < 0.0f) != (k->z < 0.0f)) return true;
  return std::fabs(m->z) <= std::fabs(k->z);
}

std::uint8_t choose_first_time_kick_target(MatchPlayer* k) {
  std::uint8_t c[kMostCandidates] = {};
  int n = 0;
  const std::uint8_t situation = get_game_state(1);
  if (situation == kSituationOpenPlay || situation == kSituationFreeKick) {
    const std::uint8_t first = first_id_of_side(side_of(k));
    for (int i = 1; i < kPlayersPerSide && n < kMostCandidates; ++i) {
      const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
      if (first_time_kick_candidate(k, &m)) c[n++] = m.id;
    }
  }
  if (n == 0) {
    bool only_candidate = false;
    const std::uint8_t q = target_without_candidate(k, only_candidate);
    if (!only_candidate) return q;
    c[n++] = q;
  }
  const std::uint8_t r = choose_among(k, c, n);
  target_of_receiver(k, player_by_id(r));
  return r;
}

std::uint8_t pick_receiver_near_goal(MatchPlayer* k) {
  const float front = team_lines_of_side(side_of(k)).most_advanced_x;
  std::uint8_t list[3] = {};
  int n = 0;
  const std::uint8_t first = first_id_of_side(side_of(k));
  for (int i = 0; i < kPlayersPerSide && n < 3; ++i) {
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
    if (m.id == k->id) continue;
    if (std::fabs(m.x - front) <= 2048.0f && std::fabs(m.z) <= kWidePointZ) list[n++] = m.id;
  }
  if (n == 0) return 0;
  const MatchPlayer& r = player_by_id(list[n == 1 ? 0 : match_random_below(n)]);
  target_ahead_of(k, r, 2048);
  if (dist_sq_int(k->x, k->z, static_cast<float>(target_x(k)), static_cast<float>(target_z(k))) > 2048u * 2048u)
    return r.id;
  const float g = side_sign_of(k);
  const std::uint8_t p = partner_for_point(k, g * kPressPointX, -1172.0f * sign_of(k->z));
  if (p != 0 && p != r.id && gap(k->facing, k->bearings[player_slot(p)]) <= 96) {
    target_ahead_of(k, player_by_id(p), 3072);
    return p;
  }
  return 0;
}
