#include "match/setpieces/shot_on_goal.h"

#include <cstdint>

#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"

namespace {

// The kicks among the motion records' classes (the class byte halved):
// shots, passes, crosses, volleys and headers.
constexpr std::uint8_t kFirstKickClass = 2;
constexpr std::uint8_t kLastKickClass = 6;
// A shot is a kick from within 5120 of the goal.
constexpr std::uint32_t kShootingRangeSq = 5120u * 5120u;

// The direction of his kick. The gauge kick aims from its run-up on at a
// point of the goal line (the z in its action word 1) and keeps that aim
// through the strike and the follow-through; the kick direction is the
// stick's (the computer kicker's command pushes it along his own aim), which
// the gauge kick reads only for the side of the goal to aim at. Every other
// kick goes by its kick direction.
std::uint16_t kick_aim(const MatchPlayer* p, float goal_x) {
  if (p->action_state == kActGaugeKick && p->sub_state >= sub_code(GaugeKickStep::kRunUp))
    return angle_to_point(p->x, p->z, goal_x, static_cast<float>(p->action_param_b));
  return p->kick_direction;
}

}  // namespace

bool player_shooting_at_goal(const MatchPlayer* p, int) {
  note_neighbour_call("player_shooting_at_goal");
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  const std::uint8_t cls = static_cast<std::uint8_t>(motion_class_byte(mp->motion_id) / 2);
  if (cls < kFirstKickClass || cls > kLastKickClass) return false;
  if (p->goal_dist_sq > kShootingRangeSq) return false;
  const float goal_x = (p->side & 1) == 0 ? kGoalLineX : -kGoalLineX;
  const std::uint16_t left = angle_to_point(p->x, p->z, goal_x, -kPostZ);
  const std::uint16_t right = angle_to_point(p->x, p->z, goal_x, kPostZ);
  // Between the posts: the kick's gaps to the two posts add up to the
  // mouth's own width seen from him.
  const std::uint32_t mouth = angle_distance(left, right);
  const std::uint16_t aim = kick_aim(p, goal_x);
  return angle_distance(aim, left) + angle_distance(aim, right) <= mouth + 1u;
}
