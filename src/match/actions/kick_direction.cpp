#include "match/actions/kick_direction.h"

#include <cstdlib>

#include "match/actions/action_local.h"
#include "match/core/pitch.h"
#include "match/motion/motion_services.h"

using namespace action_local;

namespace {

// A ball beyond this side-signed x and inside the posts' band is in the
// goal mouth: the aim goes just past it.
constexpr float kMouthX = 13337.0f;
constexpr std::int32_t kMouthHalfWidth = 939;
constexpr float kPastBall = 256.0f;
constexpr float kGoalTargetX = 13513.0f;
// Near the line the aim takes the player's own z.
constexpr std::int32_t kNearLine = 768;
constexpr std::int32_t kOwnZBand = 896;

}  // namespace

std::uint16_t kick_direction_to_goal(MatchPlayer* p, int frame, int) {
  const float s = side_sign_of(p);
  const float bx = pred_x(frame), bz = pred_z(frame);
  const bool in_mouth = bx * s > kMouthX && std::abs(static_cast<std::int32_t>(bz)) < kMouthHalfWidth;
  const float gx = in_mouth ? bx + kPastBall * s : kGoalTargetX * s;
  const std::uint16_t result = angle_to_point(bx, bz, gx, 0.0f);
  if (p->x * s < 0.0f) return result;
  if (std::abs(static_cast<std::int32_t>(bx - gx)) < kNearLine && std::abs(static_cast<std::int32_t>(bz)) < kOwnZBand)
    return angle_to_point(bx, bz, gx, p->z);
  return result;
}

std::uint16_t clear_aim_direction(MatchPlayer*, std::uint16_t direction) { return direction; }
