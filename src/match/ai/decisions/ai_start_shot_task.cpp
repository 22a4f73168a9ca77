// The shot: at once, or first the shot task's angle, run-on or turn toward
// goal.
#include "match/ai/decisions/attack_task_calls.h"

#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"

using namespace attack_task;
using namespace decision_fields;

namespace {
constexpr float kShotPostZ = 939.0f;
constexpr std::int32_t kCentralZ = 2344, kShotRangeX = 7193;
}  // namespace

// True means a preparation was set and no shoot press was made here; false means the press went
// out. A mode other than 0 or 1 goes straight to the press.
bool ai_start_shot_task(MatchPlayer* p, int mode) {
  const float s = decision_geometry::side_sign(p);
  const float zs = p->z >= 0.0f ? 1.0f : -1.0f;
  // 1. The post nearer his facing (the second on a tie).
  const std::uint16_t near_post = angle_to_point(p->x, p->z, s * kGoalLineX, kShotPostZ * zs);
  const std::uint16_t far_post = angle_to_point(p->x, p->z, s * kGoalLineX, -kShotPostZ * zs);
  const std::uint16_t h =
      angle_distance(p->facing, near_post) < angle_distance(p->facing, far_post) ? near_post : far_post;
  // 2.
  const std::uint32_t st = p->ai_subtask;
  // The three preparations set below, 2, 4 and 11, are in this list, so a call made during one of
  // them falls through to the press instead of starting another.
  const bool running = p->ai_task == kTaskShot && (st == 2 || st == 4 || st == 6 || st == 7 || st == 11);
  // 3.
  const std::int32_t level = skill();
  if (!running && level > 1 && decision_geometry::opposing_keeper(p).action_state != kActKeeperSmother) {
    if (mode == 0) {
      // The limit b * b * 9 is the square of 3b: level 2 gives 16 * 18 = 288 before the rating, a
      // reach of 864 plus three times the rating.
      const auto b = static_cast<std::uint32_t>(rated(p, kAbilityB, 40) + 16 * (level + 16));
      if (!opponent_within(p, 256.0f) && within(p->facing, h, 0x2000) && abs_z(p) < kCentralZ &&
          abs_x(p) > kShotRangeX && !lane_is_clear(p, h, 12, b * b * 9)) {
        ai_set_task_sub(p, kTaskShot, 2);
        return true;
      }
      // Facing more than 0x1c00 off the goal angle, he takes subtask 11 only with nobody within
      // 1024 and that lane open.
      if (angle_distance(p->facing, p->goal_angle) > 0x1c00 && !opponent_within(p, 1024.0f) &&
          lane_is_clear(p, p->goal_angle, 32, sq(1536))) {
        ai_set_task_sub(p, kTaskShot, 11);
        return true;
      }
    } else if (mode == 1 && p->speed > speed_cap(p) / 2 && lane_is_clear(p, h, 32, sq(1536)) && lane_is_clear(p, h, 56, sq(1024)) &&
               lane_is_clear(p, h, 128, sq(512))) {
      ai_set_task_sub(p, kTaskShot, 4);
      return true;
    }
  }
  // 5. The shot press.
  p->new_press_bits = static_cast<std::int32_t>(kCmdShoot);
  // Subtask 12 is outside the running list, so a later call may weigh a preparation again.
  shot_variant(p) = static_cast<std::uint8_t>(mode);
  side_ai(p).frames_since_kick_task = 0;
  ai_set_task_sub(p, kTaskShot, 12);
  return false;
}
