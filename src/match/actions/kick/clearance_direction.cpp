#include "match/actions/kick/clearance_direction.h"

#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/ai/tactics/direction_pairs.h"
#include "match/core/match_player.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kInLine = 32;
constexpr std::uint8_t kNobody = 255;

bool clockwise_of(std::uint16_t d, std::uint16_t reference) {
  return static_cast<std::uint16_t>(d - reference) <= 0x8000;
}

}  // namespace

bool opponent_will_meet_ball(const MatchPlayer* p) {
  constexpr std::uint32_t kMeetSq = 768u * 768u;
  const std::uint8_t oid = opposing_active_id(p);
  if (oid < 1 || oid >= kMatchPlayerSlots) return false;
  const MatchPlayer& o = player_by_id(oid);
  const std::uint16_t y = angle_to_point(p->x, p->z, o.x, o.z);
  const std::uint16_t guide = p->attack_angle;
  if (angle_gap(guide, y) > kInLine || angle_gap(p->ball_angle, y) > kInLine ||
      angle_gap(p->ball_angle, guide) > kInLine)
    return false;
  const int k = st(12);
  const float fk = static_cast<float>(k);
  const auto dz = static_cast<std::int64_t>(std::trunc(fk * o.vz + o.z - pred_z(k)));
  const auto dx = static_cast<std::int64_t>(std::trunc(fk * o.vx + o.x - pred_x(k)));
  return dz * dz + dx * dx <= static_cast<std::int64_t>(kMeetSq);
}

std::uint16_t nudge_direction_clear(const MatchPlayer* p, std::uint16_t d) {
  constexpr int kSteps = 32;
  constexpr std::uint16_t kStep = 768;
  constexpr std::uint32_t kWindow = 8;
  constexpr std::uint32_t kLineReachSq = 0x240000;
  const std::uint16_t m = motion_of(p);
  std::uint16_t reference = p->facing;
  if (m != 729 && m != 733 && angle_gap(p->facing, d) < kInLine) {
    const std::uint8_t nearest = p->near_ids[(p->side & 1) ^ 1][0];
    if (nearest >= 1 && nearest < kMatchPlayerSlots) reference = player_by_id(nearest).ball_angle;
  }
  const int step = clockwise_of(d, reference) ? -kStep : kStep;
  const int own = p->side & 1;
  for (int i = 0; i < kSteps; ++i) {
    const float x = pred_x(st(8)), z = pred_z(st(8));
    const bool own_clear = set_pressing_pair_in_direction(own, x, z, d, kWindow, kLineReachSq) == kNobody;
    const bool other_clear = set_pressing_pair_in_direction(own ^ 1, x, z, d, kWindow, kLineReachSq) == kNobody;
    if (own_clear && other_clear) break;
    d = static_cast<std::uint16_t>(d + step);
  }
  return d;
}

std::uint16_t turn_clearance_off_own_goal(const MatchPlayer* p, std::uint16_t d) {
  constexpr std::uint32_t kNearOwnGoalSq = 0x1000000;
  constexpr std::uint32_t kTowardGoal = 48;
  constexpr std::uint32_t kMostTurn = 8192;
  if (p->own_goal_dist_sq > kNearOwnGoalSq) return d;
  if (angle_gap(d, p->own_goal_angle) > kTowardGoal && angle_gap(p->facing, p->own_goal_angle) > kTowardGoal) return d;
  const std::uint16_t side = p->facing >= 0x8000 ? 0xC000 : 0x4000;
  return static_cast<std::uint16_t>(turn_angle_toward(side, p->facing, kMostTurn));
}
