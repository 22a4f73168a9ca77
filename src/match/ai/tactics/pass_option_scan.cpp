// The pass-option scan: how open a pass from a player to each team-mate is.
//
// It is bookkeeping of the second family of action states (its declaration
// lives with the rest of it, second_family_services.h), but it reads the
// computer player's heading and the team lines, so it is built up here where
// both can be reached. In short:
//  1. the side remembers whom it scanned (the designated player);
//  2. the scanned player may be bold: below his passing ability a roll lets
//     him ignore opponents standing in a lane beyond the receiver;
//  3. each opponent's distance from him and his bearing ten frames ahead;
//  4. each team-mate is closed (1) when he cannot take a pass at all (busy,
//     off the pitch's usable area, too near or too far, beyond the line
//     while the run at goal is open), else gets a cover angle from the
//     distance (wider when near, narrowed by ability), a risk level from
//     the pass's direction and where play is, and a lane kind from how far
//     the pass turns from the heading; every opponent then lowers the
//     openness from 99 by how near his bearing comes to the lane;
//  5. a closed team-mate well behind the heading, away from the way the
//     player would dribble, is no candidate at all (0).
// All divisions truncate toward zero; angle gaps are angle_distance values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/second_family_services.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/rule_event.h"
#include "match/core/team_data.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

namespace df = decision_fields;

constexpr std::uint8_t kNotCandidate = 0, kClosed = 1, kOpen = 99;
constexpr std::uint8_t kLaneNear = 1, kLaneWide = 4, kLaneBehind = 0;
// A busy team-mate still counts as a receiver in this action state.
constexpr std::uint8_t kStillReceivingState = 130;
// Skill settings up to this one let a failed passing roll make him bold.
constexpr std::uint8_t kBoldSkillLimit = 2;
constexpr std::uint32_t kPassingBase = 30;
constexpr float kLookAheadFrames = 10.0f;
constexpr auto kBoldBoxX = static_cast<std::int32_t>(kBoxLineX);
constexpr auto kUsableZ = static_cast<std::int32_t>(kTouchLineZ);
constexpr std::int32_t kUsableX = 12057;
// The cover angle's points (distance, angle); beyond the last it grows with
// the distance.
constexpr std::int32_t kCoverDistance[] = {0, 2048, 3072, 4096, 6656};
constexpr std::int32_t kCoverAngle[] = {10240, 7680, 5632, 4608, 3584};
// The window on the squared pass length.
constexpr std::uint32_t kNearestDeepSq = 0x1F4000u, kNearestSq = 0x190000u, kFarthestSq = 0x5100000u;
constexpr std::uint8_t kBehindSectorLimit = 75;
constexpr std::int32_t kOpponentAtLaneGap = 0x800;
constexpr std::int32_t kBoldReach = 192;
constexpr std::int32_t kCrowdCap = 50, kCrowdLength = 2048;
constexpr std::uint32_t kCrowdSq = 0x400000u;
constexpr std::uint32_t kTurnedBack = 0x3000;

float side_sign(int side) { return (side & 1) == 0 ? 1.0f : -1.0f; }
std::int32_t trunc_i(float v) { return static_cast<std::int32_t>(v); }
std::int32_t root_of(std::uint32_t sq) { return static_cast<std::int32_t>(std::sqrt(static_cast<double>(sq))); }

// The risk level compares the pass's bearing with a fixed reference
// direction. Every player's stored guide direction is +x, which would make
// a forward pass of the side attacking -x as risky as a back pass; the scan
// takes the side's attacking direction instead, so both sides read alike.
std::uint16_t attack_direction(int side) { return (side & 1) == 0 ? 0 : 0x8000; }

// The base cover angle for a pass of length d, linear between its points.
std::int32_t cover_angle(std::int32_t d) {
  constexpr int n = static_cast<int>(std::size(kCoverDistance));
  for (int k = 1; k < n; ++k) {
    if (kCoverDistance[k] <= d) continue;
    const std::int32_t w = (d - kCoverDistance[k - 1]) * 100 / (kCoverDistance[k] - kCoverDistance[k - 1]);
    return trunc_i(blend_percent(static_cast<float>(kCoverAngle[k - 1]), static_cast<float>(kCoverAngle[k]),
                                 static_cast<float>(w)));
  }
  return d - kCoverAngle[n - 1];
}

struct Opponent {
  const MatchPlayer* player;
  std::int32_t distance;
  std::uint16_t bearing_ahead;
};

// One side's first opposing team-mate of T in distance order is within
// 2048 of him.
bool crowded_receiver(const MatchPlayer& t) {
  const std::uint8_t nearest = t.near_ids[(t.side & 1) ^ 1][0];
  if (!is_player_id(nearest)) return false;
  return t.dist_sq[player_slot(nearest)] < kCrowdSq;
}

}  // namespace

void scan_opponents_around_player(MatchPlayer* p) {
  const int side = p->side & 1;
  const float s = side_sign(side);
  // 1.
  g_computer_players.side[side].designated_player = p->id;
  const std::uint16_t heading = ai_player_heading(p);
  const std::int32_t passing = df::rated(p, df::kAbilityD, kPassingBase);
  // 2.
  bool bold = false;
  if (!play_deep_own_3008(p)) {
    const bool failed = !match_random_chance(2 * passing);
    if (failed && g_match_settings.computer_skill <= kBoldSkillLimit) bold = true;
    if (play_deep_opp_3008(p) && std::abs(trunc_i(p->x)) < kBoldBoxX && !match_random_chance(passing)) bold = true;
  }
  // 3.
  Opponent opponents[kPlayersPerSide];
  int count = 0;
  const int their_keeper = first_id_of_side(side ^ 1);
  const float px = p->x + kLookAheadFrames * p->vx, pz = p->z + kLookAheadFrames * p->vz;
  for (int id = their_keeper + 1; id < their_keeper + kPlayersPerSide; ++id) {
    const MatchPlayer& k = g_match_players.slots[id];
    if (!player_is_active(&k)) continue;
    opponents[count++] = {&k, root_of(p->dist_sq[id]),
                          angle_to_point(px, pz, k.x + kLookAheadFrames * k.vx, k.z + kLookAheadFrames * k.vz)};
  }
  const std::int32_t cover_share = std::max<std::int32_t>(10, (99 - passing) / 5);
  const int first = first_id_of_side(side);
  const float their_line = g_team_positions.lines.offside_x[side ^ 1];
  const bool run_open = g_rule_event.open_lane[side] != 0 || carrier_lane_clear();
  // 4.
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    MatchPlayer& t = g_match_players.slots[id];
    std::uint8_t& o = t.pass_readiness;
    // 4.1 - 4.3.
    o = kClosed;
    if (!player_is_active(&t) || t.id == p->id || (player_is_busy(&t) && t.action_state != kStillReceivingState))
      continue;
    if (run_open && s * t.x > s * their_line) continue;
    if (std::abs(trunc_i(t.z)) > kUsableZ) continue;
    // 4.4 - 4.7.
    const std::int32_t d = root_of(p->dist_sq[id]);
    const std::uint16_t b = p->bearings[id];
    const std::int32_t l = cover_angle(d);
    const std::int32_t a = l * cover_share / 10;
    const std::uint32_t v = angle_distance(b, attack_direction(side));
    std::int32_t risk = 0;
    if (play_deep_own_6016(p) || v > 0x4400 || (play_midpoint_own_half(p) && v > 0x2800)) risk = 1;
    if (play_deep_own_8729(p)) risk = 2;
    if (v > 0x5000) risk += d / 4096;
    if (d < 4096) risk += (4096 - d) / 1024;
    // 4.8, 4.9.
    const std::uint32_t dd = static_cast<std::uint32_t>(d) * static_cast<std::uint32_t>(d);
    const std::uint32_t nearest = play_deep_own_3008(p) ? kNearestDeepSq : kNearestSq;
    if (dd < nearest || dd > kFarthestSq) continue;
    if (t.role != kKeeperRole && std::abs(trunc_i(t.x)) > kUsableX) continue;
    // 4.10.
    const std::uint32_t g = angle_distance(heading, b);
    std::uint8_t kind = kLaneBehind;
    std::int32_t e = 0x800;
    if (g < 0x1800) kind = kLaneNear, e = 0;
    else if (g < 0x3000) kind = kLaneNear, e = 0x200;
    else if (g < 0x5000) kind = kLaneWide, e = 0x400;
    t.space_kind = kind;
    if (kind == kLaneBehind && !sector_value_within(b, kBehindSectorLimit)) continue;
    // 4.11.
    if (play_midpoint_own_half(p)) {
      if (s * p->x > s * t.x) e += 0x800;
      else if (s * p->x > s * t.x - 1280.0f) e += 0x400;
      else if (s * p->x > s * t.x - 2560.0f) e += 0x200;
    }
    // 4.12.
    std::int32_t open = kOpen;
    const auto goal_side = static_cast<std::uint16_t>(p->goal_angle - b) <= 0x8000;
    for (int n = 0; n < count && open != kClosed; ++n) {
      const Opponent& k = opponents[n];
      auto gap = static_cast<std::int32_t>(angle_distance(b, k.bearing_ahead));
      const bool their_side = static_cast<std::uint16_t>(k.bearing_ahead - b) <= 0x8000;
      if (goal_side != their_side) gap = gap * 5 / 4;
      bool shut = false;
      if (!bold && k.distance < d + kBoldReach && gap < kOpponentAtLaneGap) shut = true;
      if (kind == kLaneBehind && ((k.distance < 0x400 && gap < 0x3000) || (k.distance < 0x200 && gap < 0x4800)))
        shut = true;
      if (kind == kLaneWide && k.distance < 0x300 && gap < 0x3000) shut = true;
      if (shut) {
        open = kClosed;
      } else {
        std::int32_t m = 0;
        if (k.distance < 0x400) {
          const std::int32_t j = e + a;
          const std::int32_t den = j * 13 / 10 - j;
          m = den != 0 ? (gap - j) * 100 / den : 0;
        } else {
          const std::int32_t lane = (e + a) * 4 / 10;
          const std::int32_t den = risk * 1024 - lane + e + a;
          m = den != 0 ? (gap - lane) * 100 / den : 0;
          if (d < k.distance && k.distance - d > 384) m += (k.distance - d - 384) * 100 / 1664;
        }
        open = std::min(open, std::clamp<std::int32_t>(m, 0, kOpen));
      }
      if (d < kCrowdLength && crowded_receiver(t) && open > kCrowdCap) open = kCrowdCap;
      else if (open == 0) open = kClosed;
    }
    o = static_cast<std::uint8_t>(open);
  }
  // 5.
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    MatchPlayer& t = g_match_players.slots[id];
    if (!player_is_active(&t) || t.id == p->id || t.pass_readiness != kClosed) continue;
    const std::uint16_t b = p->bearings[id];
    bool scratch = false;
    const std::uint16_t c = choose_dribble_sector_direction(p, b, &scratch);
    if (angle_distance(heading, b) >= kTurnedBack && angle_distance(c, b) > kTurnedBack) t.pass_readiness = kNotCandidate;
  }
}
