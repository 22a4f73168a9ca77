/*
 * Answers the questions a chase for the ball asks: who is nearer, whether to change aim, whether
 * to shield, and how fast to run. Most answers are read-only comparisons of positions and angles,
 * but kick_target_override moves the shared cursor in g_ball, and try_ball_meeting_motion hands
 * over to the motion choice.
 */
#include "match/actions/receive/chase_services.h"

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/neighbour_calls.h"
#include "match/core/action_codes.h"
#include "match/motion/motion_geometry.h"
#include "match/setpieces/set_piece_points.h"

using namespace action_local;

namespace {
// A ball at or below this height (scaled by ability) can be played on the
// drop.
constexpr std::int32_t kDropReachHeight = 96;
constexpr std::uint32_t kShieldRangeSq = 384u * 384u;
}  // namespace

int opponent_wins_loose_ball(const MatchPlayer* p) {
  note_neighbour_call("opponent_wins_loose_ball");
  const MatchPlayer* o = opposing_active_player(p);
  if (!o || o->action_state == kActContactReaction || o->action_state == kActContactFall) return 0;
  // Four times the squared distance stands for twice the distance, widened to 64 bits so the
  // product cannot wrap. At 400 against 801 the opponent wins; at exactly half he does not.
  return static_cast<std::uint64_t>(o->ball_dist_sq) * 4u < p->ball_dist_sq ? 1 : 0;
}

int accept_new_aim_point(const MatchPlayer* p, std::uint16_t angle, std::uint32_t shift_sq, float old_x, float old_z,
                         float new_x, float new_z) {
  note_neighbour_call("accept_new_aim_point");
  if (dist_sq_int(old_x, old_z, new_x, new_z) >= shift_sq) return 1;
  return gap(angle, angle_to_point(p->x, p->z, old_x, old_z)) > 32 ? 1 : 0;
}

int shield_turn_check(const MatchPlayer* p, std::uint16_t aim, std::uint16_t, std::int32_t) {
  note_neighbour_call("shield_turn_check");
  if (g_ball_play.ball_owner != p->id) return 0;
  const MatchPlayer* o = opposing_active_player(p);
  if (!o || dist_sq_int(p->x, p->z, o->x, o->z) >= kShieldRangeSq) return 0;
  // The opponent must lie within 45 degrees of the aim.
  return gap(aim, angle_to_point(p->x, p->z, o->x, o->z)) <= 32 ? 1 : 0;
}

std::int32_t speed_to_dropping_ball(MatchPlayer* p, std::int32_t speed) {
  note_neighbour_call("speed_to_dropping_ball");
  const TargetCursor kept = save_target_cursor();
  const float h = static_cast<float>(scale_by_ability(p, -kDropReachHeight));
  const int n = prediction_length();
  std::int32_t result = speed;
  // Starts at 1 because i is the divisor. Only the first point at or below the height counts: 300
  // units away at i = 15 needs 20 a frame times the rate factor. The result can lower the given
  // speed but never raise it.
  for (int i = 1; i < n; ++i) {
    if (pred_y(i) < h) continue;
    const float d = sqrt_f(static_cast<float>(dist_sq_int(p->x, p->z, pred_x(i), pred_z(i))));
    const auto needed = static_cast<std::int32_t>(d * sim_rate_factor() / static_cast<float>(i));
    if (needed < result) result = needed;
    break;
  }
  restore_target_cursor(kept);
  return result;
}

int kick_target_override(const MatchPlayer* p) {
  note_neighbour_call("kick_target_override");
  if (g_ball.state != kBallSetPieceKick || g_ball.arrival_frames <= 1) return 0;
  const SetPiecePoints& aim = g_set_piece_points;
  if (!aim.has_aim()) return 0;
  const auto fx = static_cast<float>(aim.aim_x), fz = static_cast<float>(aim.aim_z);
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  // Ties keep the present cursor, here and in the angle test.
  if (dist_sq_int(fx, fz, bx, bz) >= dist_sq_int(g_ball.sim.x, g_ball.sim.z, bx, bz)) return 0;
  if (gap(p->move_angle, angle_to_point(p->x, p->z, fx, fz)) >=
      gap(p->move_angle, angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z)))
    return 0;
  // Only x and z change; the cursor's height and frame stay as they were.
  g_ball.sim.x = fx;
  g_ball.sim.z = fz;
  return 1;
}

int try_ball_meeting_motion(MatchPlayer* p, std::uint16_t angle) {
  note_neighbour_call("try_ball_meeting_motion");
  return choose_ball_meeting_motion(p, angle, 1);
}
