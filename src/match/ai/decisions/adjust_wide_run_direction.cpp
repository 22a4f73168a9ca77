/*
 * Bends a wide player's run up to 45 degrees toward the goal centre when a fast ball is loose and
 * the lane is clear, and straightens runs that would leave over the touchline.
 */
#include "match/ai/decisions/attack_task_calls.h"

#include "match/ai/decisions/attack_task_local.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"

using namespace attack_task;

namespace {
constexpr std::int32_t kFastLooseBall = 0x6000;
constexpr std::int32_t kWideZ = 8217, kTouchBandZ = 7449;
}  // namespace

std::uint16_t adjust_wide_run_direction(MatchPlayer* p, std::uint16_t d) {
  if (d == kNoAngle) return d;
  if (!ball_held() && g_ball.m.speed > kFastLooseBall && abs_z(p) > kWideZ && d == p->wanted_angle) {
    const std::uint16_t goal_centre = angle_to_point(p->x, p->z, decision_geometry::side_sign(p) * kGoalLineX, 0.0f);
    const std::uint16_t t = a16(turn_angle_toward(goal_centre, d, 0x2000));
    if (lane_is_clear(p, t, 48, sq(1280))) d = t;
  }
  if (angle_distance(p->facing, d) >= 0x4000) {
    const bool out_low = p->z < -static_cast<float>(kTouchBandZ) && within(d, 0x4000, 0x2000);
    const bool out_high = p->z > static_cast<float>(kTouchBandZ) && within(d, 0xc000, 0x2000);
    // Takes the nearer of the two: 0x5000 is 0x3000 from 0x8000 but 0x5000 from 0, so it becomes
    // 0x8000.
    if (out_low || out_high) d = angle_distance(d, 0) <= angle_distance(d, 0x8000) ? 0 : 0x8000;
  }
  return d;
}
