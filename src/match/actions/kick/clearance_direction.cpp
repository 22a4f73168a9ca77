/*
 * Answers yes-or-no and angle questions about one defender from his stored angles and the ball's
 * state. The direction choice uses the opponent test to pick its class; the start uses the other
 * tests to turn its aim or pick a motion.
 */
#include "match/actions/kick/clearance_direction.h"

#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/motion/motion_geometry.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kInLine = 32;

}  // namespace

bool opponent_will_meet_ball(const MatchPlayer* p) {
  constexpr std::uint32_t kMeetSq = 768u * 768u;
  const std::uint8_t oid = opposing_active_id(p);
  // An id outside the player slots means no opponent to judge, and must not reach the lookup.
  if (oid < 1 || oid >= kMatchPlayerSlots) return false;
  const MatchPlayer& o = player_by_id(oid);
  const std::uint16_t y = angle_to_point(p->x, p->z, o.x, o.z);
  const std::uint16_t guide = p->attack_angle;
  // All three pairs are checked: opponent and ball 20 either side of the guide each pass, yet lie
  // 40 apart and fail.
  if (angle_gap(guide, y) > kInLine || angle_gap(p->ball_angle, y) > kInLine ||
      angle_gap(p->ball_angle, guide) > kInLine)
    return false;
  const int k = st(12);
  const float fk = static_cast<float>(k);
  // Opponent and ball are both taken k frames ahead; 64-bit differences keep the squares from
  // overflowing.
  const auto dz = static_cast<std::int64_t>(std::trunc(fk * o.vz + o.z - pred_z(k)));
  const auto dx = static_cast<std::int64_t>(std::trunc(fk * o.vx + o.x - pred_x(k)));
  return dz * dz + dx * dx <= static_cast<std::int64_t>(kMeetSq);
}

std::uint16_t turn_clearance_off_own_goal(const MatchPlayer* p, std::uint16_t d) {
  constexpr std::uint32_t kNearOwnGoalSq = 0x1000000;
  constexpr std::uint32_t kTowardGoal = 48;
  constexpr std::uint32_t kMostTurn = 8192;
  if (p->own_goal_dist_sq > kNearOwnGoalSq) return d;
  if (angle_gap(d, p->own_goal_angle) > kTowardGoal && angle_gap(p->facing, p->own_goal_angle) > kTowardGoal) return d;
  const std::uint16_t side = p->facing >= 0x8000 ? 0xC000 : 0x4000;
  // The turn starts from his facing, so d is dropped: facing 0x1000 gives 0x3000.
  return static_cast<std::uint16_t>(turn_angle_toward(side, p->facing, kMostTurn));
}

bool ball_comes_fast(const MatchPlayer* p) {
  constexpr std::uint32_t kFromTheSide = 48;
  constexpr std::int32_t kFastBall = 8191;
  return angle_gap(ball_dir(), p->ball_angle) >= kFromTheSide && ball_speed() > kFastBall;
}

bool step_ends_in_own_goal(const MatchPlayer* p, std::uint16_t direction, float x, float z, std::int32_t length) {
  constexpr float kInsidePostsZ = 939.0f;
  const float ex = x + static_cast<float>(dir_step_x(direction, length));
  const float ez = z + static_cast<float>(dir_step_z(direction, length));
  // The side sign mirrors x, putting his own goal at negative x for either side.
  return side_sign_of(p) * ex <= -kGoalLineX && std::fabs(ez) < kInsidePostsZ;
}
