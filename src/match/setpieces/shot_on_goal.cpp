#include "match/setpieces/shot_on_goal.h"

#include <cstdint>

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
  return angle_distance(p->kick_direction, left) + angle_distance(p->kick_direction, right) <= mouth + 1u;
}
