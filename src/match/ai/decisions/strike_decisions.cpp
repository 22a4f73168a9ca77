/*
 * Decides when a player should clear the ball and how the computer's shot begins.
 * should_clear_ball goes through ordered tests of free directions, field position, pressure and
 * the ball's path, and the first decisive one gives the answer. ai_start_shot_task either sets a
 * task step that improves the shooting position or presses the shot. Both read the computer's
 * skill level and the side's shared state, and only the shot function writes tasks and commands.
 */
#include "match/ai/decisions/strike_decisions.h"

#include <cmath>

#include "match/actions/shared/ball_views.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/long_ball.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch_zones.h"
#include "match/core/pitch.h"
#include "match/core/proximity.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

// Passed as the angle when no direction is offered, which makes the free-way test of
// should_clear_ball drop out.
constexpr std::uint16_t kNoAngle = 0xffff;
constexpr float kFreshKickFrames = 40.0f;
constexpr std::int32_t kFastBall = 0x5000;
constexpr float kBallOutX = 13209.0f, kBallOutZ = 8473.0f;
constexpr float kShotPostZ = 939.0f;
constexpr std::uint8_t kKeeperDiving = 145;
// The shot task's steps that improve the angle first, and the plain shot.
enum ShotStep : std::uint32_t { kRunOn = 2, kRunOnFast = 4, kFeintA = 6, kFeintB = 7, kBetterAngle = 11, kShoot = 12 };

bool in_active_pair(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  return pair.active == p->id || pair.second == p->id;
}

}  // namespace

bool should_clear_ball(MatchPlayer* p, std::uint16_t angle) {
  const std::uint8_t level = g_computer_players.skill_level;
  const SideAiState& s = g_computer_players.side[p->side & 1];
  // Measured toward the goal he attacks, so negative values lie in his own half whichever way his
  // side plays.
  const float sx = side_sign(p) * p->x;
  const std::int32_t az = trunc_abs(p->z);
  const bool keeper = p->role == 0;
  // 1.
  if (angle != kNoAngle) {
    // The limit falls with ability: 50 at 99, 46 at 59 and 41 at 0. The directions 45 degrees to
    // either side may be 10 higher, and the casts wrap angles past the full turn.
    const std::int32_t c = keeper ? 40 : 50 - (99 - rated(p, kAbilityB, 40)) / 10;
    if (direction_sector_value(angle) < c &&
        direction_sector_value(static_cast<std::uint16_t>(angle + 0x2000)) < c + 10 &&
        direction_sector_value(static_cast<std::uint16_t>(angle - 0x2000)) < c + 10)
      return false;
  }
  // 2.
  if (play_midpoint_opp_half(p)) return false;
  // 3.
  const bool controls = g_ball_play.ball_owner == p->id;
  // In his own box without the ball, he clears at once if it was touched less than 40 frames ago
  // and is still fast.
  if (!controls && penalty_box_side_of_point(p->x, p->z) == -static_cast<int>(side_sign(p)) &&
      g_loose_ball.frames_since_touch < kFreshKickFrames && g_ball.m.speed > kFastBall)
    return true;
  // 4.
  if (sx < -8089.0f && az < 2600 && nearest_opponent_within(p, 1024.0f)) {
    bool ready = false;
    const std::uint8_t first = first_id_of_side(p->side & 1);
    // Starts at 1 and so leaves out the side's first id. One active mate with pass_readiness of 50
    // or more is enough to hold off this clearance, though later steps may still order it.
    for (int n = 1; n < kPlayersPerSide; ++n) {
      const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + n));
      if (m.id != p->id && player_is_active(&m) && m.pass_readiness >= 50) ready = true;
    }
    if (!ready) return true;
  }
  // 5.
  std::uint32_t k = 6;
  // k ends as 3, 6 or 9 and sets the reach of step 10 in units of 256: 768, 1536 or 2304.
  if (match_random_below(100) < side_tactic_percent(p, 2)) k = 9;
  if (match_random_below(100) < side_tactic_percent(p, 3)) k -= 3;
  // 6.
  if (keeper && sx < -8089.0f && az < 2600 && angle_distance(p->facing, p->wanted_angle) < 0x3000 &&
      (!lane_is_clear(p, p->facing, 48, sq(4096)) || !lane_is_clear(p, p->facing, 80, sq(2048))))
    return true;
  // 7.
  const std::uint16_t touch_line = p->z >= 0.0f ? 0xc000 : 0x4000;
  // Near the touch line, still facing it while his wanted way lies more than 101 degrees off, he
  // does not clear.
  if (az > 7065 && angle_distance(p->facing, p->wanted_angle) > 0x4800 &&
      angle_distance(p->facing, touch_line) < 0x2800)
    return false;
  // 8.
  const int c2 = opponent_closing_in(p);
  // Below level 3 plain distance counts as pressure; from level 3 on opponent_closing_in must
  // answer 2.
  if (sx < -7449.0f) {
    if (level < 3 ? nearest_opponent_within(p, 768.0f) : c2 == 2) return true;
  }
  // 9.
  if (sx < -kBoxLineX) {
    // A loose ball lengthens the lanes that must be clear by 512: 1536, 1152 and 768 become 2048,
    // 1664 and 1280.
    const std::uint32_t m = g_ball_play.ball_owner != 0 ? 0 : 0x200;
    if (level < 3) {
      if (!lane_is_clear(p, p->wanted_angle, 48, sq(m + 0x600)) || !lane_is_clear(p, p->wanted_angle, 80, sq(m + 0x480)) ||
          !lane_is_clear(p, p->wanted_angle, 128, sq(m + 0x300)))
        return true;
    } else {
      if (c2 == 2) return true;
      if (g_ball_play.ball_owner == 0 && p->ball_dist_sq < sq(256)) {
        const std::uint8_t first = first_id_of_side((p->side & 1) ^ 1);
        for (int n = 0; n < kPlayersPerSide; ++n) {
          const MatchPlayer& o = player_by_id(static_cast<std::uint8_t>(first + n));
          // The ball has no owner here, so m is 0x200 and the reach is 768. Within it, an opponent
          // counts only if he moves within 90 degrees of the player or of the ball.
          if (!player_is_active(&o) || dist_sq_between(p, &o) >= sq(m + 256)) continue;
          if (angle_distance(o.move_angle, bearing_between(&o, p)) < 0x4000 ||
              angle_distance(o.move_angle, o.ball_angle) < 0x4000)
            return true;
        }
      }
    }
  }
  // 10.
  const float line = team_lines_of_side(p->side & 1).offside_line_x;
  if (s.active_turned_away != 0 && play_deep_own_6016(p) && trunc_abs(p->x - line) < 512) {
    const MatchPlayer& o = opposing_active(p);
    // The opponent is projected three scaled frames ahead along his velocity, so one closing fast
    // counts before he arrives.
    const auto f = static_cast<float>(scaled_frames(3));
    if (dist_sq_to_point(p, o.x + f * o.vx, o.z + f * o.vz) < k * k * sq(256) && (level < 3 || c2 == 2)) return true;
  }
  // 11.
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  // The checks on the id come before player_by_id, which must not be asked for an id that is not a
  // player. The last touch must be by his own side.
  if (!play_deep_own_3008(p) || !(controls || in_active_pair(p)) || !is_player_id(newest) || newest > 22 ||
      (player_by_id(newest).side & 1) != (p->side & 1))
    return false;
  // 12.
  if (level < 3 ? !nearest_opponent_within(p, 512.0f) : c2 == 0) return false;
  // 13. Where the ball is going: out where his view of it has him meet it
  // (the view as his reaction period lets him see it), or out now and
  // running further out.
  if (load_player_ball_view(p, p) && g_ball.target_frame < frames_for_sim_rate(224) &&
      (std::fabs(g_ball.sim.x) > kBallOutX || std::fabs(g_ball.sim.z) > kBallOutZ))
    return true;
  const int next = scaled_frames(1);
  const float bx = g_ball.prediction.x[0], bz = g_ball.prediction.z[0];
  // Being outside is not enough: the next predicted position must lie still further out, so a ball
  // curling back in is not cleared.
  if (std::fabs(bx) > kBallOutX && std::fabs(g_ball.prediction.x[next]) > std::fabs(bx)) return true;
  if (std::fabs(bz) > kBallOutZ && std::fabs(g_ball.prediction.z[next]) > std::fabs(bz)) return true;
  return false;
}

// Returns true when a step that improves the position was set, and false when the shot itself was
// pressed. False therefore does not mean that nothing happened.
bool ai_start_shot_task(MatchPlayer* p, int mode) {
  SideAiState& s = g_computer_players.side[p->side & 1];
  const std::uint8_t level = g_computer_players.skill_level;
  // 1. The post nearer his facing (the second on a tie).
  const float gx = kGoalLineX * side_sign(p);
  const float zs = p->z >= 0.0f ? 1.0f : -1.0f;
  const std::uint16_t first = angle_to_point(p->x, p->z, gx, kShotPostZ * zs);
  const std::uint16_t second = angle_to_point(p->x, p->z, gx, -kShotPostZ * zs);
  const std::uint16_t h = angle_distance(p->facing, first) < angle_distance(p->facing, second) ? first : second;
  // 2, 3.
  const std::uint32_t step = p->ai_subtask;
  // Once one of these steps is under way, the next call goes straight to the shot, so he cannot
  // keep improving his position without end.
  const bool improving = p->ai_task == kTaskShot && (step == kRunOn || step == kRunOnFast || step == kFeintA ||
                                                     step == kFeintB || step == kBetterAngle);
  if (!improving && level > 1 && opposing_keeper(p).action_state != kKeeperDiving) {
    if (mode == 0) {
      // Lengthens the lane test with ability and level: 80 at level 3 gives 80 + 16 * 19 = 384,
      // and the factor 9 on the square makes the lane 3 * 384 = 1152 long.
      const auto reach = static_cast<std::uint32_t>(rated(p, kAbilityB, 40) + 16 * (level + 16));
      if (count_opponents_near(p, 256.0f) == 0 && angle_distance(p->facing, h) < 0x2000 && trunc_abs(p->z) < 2344 &&
          trunc_abs(p->x) > 7193 && !lane_is_clear(p, h, 12, reach * reach * 9)) {
        ai_set_task_sub(p, kTaskShot, kRunOn);
        return true;
      }
      // More than about 39 degrees off the goal, with no opponent within 1024 and the way to goal
      // clear, he has room to turn first.
      if (angle_distance(p->facing, p->goal_angle) > 0x1c00 && !nearest_opponent_within(p, 1024.0f) &&
          lane_is_clear(p, p->goal_angle, 32, sq(1536))) {
        ai_set_task_sub(p, kTaskShot, kBetterAngle);
        return true;
      }
    } else if (p->speed > speed_cap_of(p) / 2 && lane_is_clear(p, h, 32, sq(1536)) && lane_is_clear(p, h, 56, sq(1024)) &&
               lane_is_clear(p, h, 128, sq(512))) {
      // Used for a nonzero mode when he moves at over half his top speed and the lanes to the
      // chosen post are clear.
      ai_set_task_sub(p, kTaskShot, kRunOnFast);
      return true;
    }
  }
  // 5. The shot.
  p->new_press_bits = static_cast<std::int32_t>(kCmdShoot);
  shot_variant(p) = static_cast<std::uint8_t>(mode);
  // should_cross reads this count to hold back a cross soon after a kick task.
  s.frames_since_kick_task = 0;
  ai_set_task_sub(p, kTaskShot, kShoot);
  return false;
}
