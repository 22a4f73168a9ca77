// Starting a challenge. The gates (steps 1-3: not on a ball of his own side,
// not against a busy opponent, not while running past the ball) choose the
// opponent Z; then, close enough to Z and not turning hard, the closing-down
// run starts when close_down_allowed holds: motion 760 (sub-state 8), or
// the turned run 40 (sub-state 202) against an opponent who faces away.
//
// The blocks, the lunge, the low intercept of a knock-on, the poke and the
// slide are the further options of the full choice and are not started
// yet; the run-on trap of a fast approach at a wide angle starts nothing.
#include "match/actions/challenge_start.h"

#include <algorithm>

#include "match/actions/action_local.h"
#include "match/actions/meeting_fields.h"
#include "match/actions/player_predicates.h"
#include "match/core/active_player_pair.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

constexpr std::uint8_t kChallengeState = 12;
constexpr std::uint16_t kCloseDownRun = 760;
constexpr std::uint16_t kTurnedCloseDownRun = 40;
constexpr float kCloseDownRate = 1.3f;

std::uint16_t angle_to_ball_point(const MatchPlayer* p, int k) { return angle_to_point(p->x, p->z, pred_x(k), pred_z(k)); }

// The run-on trap: handing over to the meeting state when he can simply run
// onto the ball. Not started yet.
bool try_run_on_trap(MatchPlayer*) { return false; }

}  // namespace

bool close_down_allowed(int, MatchPlayer* p, const MatchPlayer& z, std::uint16_t g, std::uint16_t bz, std::uint32_t dz,
                        std::uint32_t zb) {
  if (p->speed < 1024 || (z.speed < 2560 && p->speed > 4096) || zb > 0x40000u) return false;
  if (p->speed > pace_limit(p, 4352) && gap(g, p->facing) >= 40) return try_run_on_trap(p);
  if (dz > 97344 || gap(p->facing, z.facing) >= 52 || gap(bz, p->facing) >= 66) return false;
  return gap(p->move_angle, angle_to_ball_point(p, st(8))) <= 16 && gap(bz, p->facing) > 40;
}

bool try_start_challenge(MatchPlayer* p) {
  // 1.
  if (g_ball.state == 11 || !last_touch_not_own_side(p) || motion_of(p) == 693 || motion_of(p) == 695) return false;
  // 2.
  MatchPlayer* z = player_if_any(g_ball_play.ball_owner);
  if (g_ball_play.ball_owner == 0) {
    z = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
    if (!z || z->ball_dist_sq > 82944) return false;
  }
  if (!z || z == p || player_is_busy(z)) return false;
  // 3.
  if (ball_free_frames() <= static_cast<float>(st(4)) && p->speed > pace_limit(p, 6400) &&
      gap(p->ball_angle, p->facing) >= 24)
    return false;
  // 6.
  if (p->speed > 2048 && gap(p->move_angle, p->facing) > 47) return false;
  // 7.
  if (p->ball_dist_sq + 0x10000 < z->ball_dist_sq) return false;
  const std::uint32_t dz = p->dist_sq[player_slot(z->id)];
  const std::uint16_t bz = p->bearings[player_slot(z->id)];
  const int m = fr(10);
  const std::uint16_t l = angle_to_ball_point(p, m);
  const std::uint16_t g = gap(l, p->facing) <= 48 ? l : p->ball_angle;
  const std::uint16_t ref = gap(z->facing, g_ball.m.direction) >= 80 ? z->facing : g_ball.m.direction;
  const std::uint32_t e = std::min<std::uint32_t>(angle_distance(p->ball_angle, ref), gap(p->facing, z->facing));
  if (!close_down_allowed(m, p, *z, g, bz, dz, z->ball_dist_sq)) return false;
  if (motion_in_step_set(p)) return false;
  // The closing-down run.
  enter_state(p, kChallengeState, 8);
  challenge_target(p) = z->id;
  contact_armed(p) = 1;
  p->action_flags = 0;
  ball_contact_mode(p) = 0;
  move_kind(p) = 0;
  facing_hold(p) = 1;
  p->wanted_angle = p->facing;
  std::int32_t cs = std::max(p->speed + 1024, z->speed + 1024);
  if (dz < 0x10000 && z->speed < pace_limit(p, 6400)) cs = std::min(cs, z->speed + 1536);
  cs = std::min(cs, p->top_speed + 8 * pct(p, 84, 23, 20) - 1300);
  cs = std::max(cs, pace_limit(p, 6400));
  challenge_speed(p) = cs;
  MotionPlayer* mp = motion_player_of(*p);
  const std::uint8_t mirror = static_cast<std::uint16_t>(l - bz) <= 0x8000 ? 1 : 0;
  if (e > 95 && dz > 73984) {
    start_motion(p, kTurnedCloseDownRun, 0);
    if (mp) mp->mirror = mirror ^ 1;
    p->sub_state = 202;
  } else {
    start_motion(p, kCloseDownRun, 0);
    if (mp) {
      mp->mirror = mirror;
      mp->rate *= kCloseDownRate;
    }
  }
  reblend(p, 6);
  return true;
}
