// The run of a kicker to the ball (see kick_reach.h).
#include "match/actions/kick/kick_reach.h"

#include <algorithm>
#include <cmath>

#include "match/actions/carry/ball_carry.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/receive_fields.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/shared_fields.h"
#include "match/actions/off_ball/walking.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/team_data.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_table.h"

using namespace action_local;
using receive_fields::approach_timer;
using shared_fields::locomotion_mode;

namespace {

constexpr std::uint32_t kBothDashBits = 0x200 | 0x800;
// Heights run negative upward, so a contact height below -512 is a ball met higher than 512 units.
constexpr std::int32_t kHighContact = -512;
constexpr std::uint32_t kKeepLandingSq = 16384;  // 128 squared
constexpr std::uint32_t kNearBallSq = 0x10000;   // 256 squared
constexpr std::uint32_t kCloseOpponentSq = 0x10000;
constexpr float kLandingLimitX = kGoalLineX;
constexpr float kInPlayX = kGoalLineX + 32.0f;
constexpr float kInPlayZ = kTouchLineZ + 32.0f;
constexpr std::uint16_t kCloseControlMotion = 799;

// The value is kept between frames in locomotion_mode, and run_to_ball_step tests kTurningRun to
// kSteer as a range, so the order of the entries matters.
enum ApproachMode : std::int16_t { kSprintIn = 0, kTurningRun = 1, kSteadyRun = 2, kFastRun = 3, kSteer = 4, kShield = 5 };

// Picks the run from the distance, the speed v needed to arrive in t frames and the turn still to
// make. The tests run in order of priority: an upper-body ball first, then close range, and the
// sprint only when nothing else applies.
std::int16_t choose_approach(MatchPlayer* p, std::uint16_t T, std::int32_t dist, std::int32_t v, std::int32_t t) {
  const MatchPlayer* q = player_if_any(active_player_of_side((p->side & 1) ^ 1));
  // With no active opponent, player 1 stands in; q can still be null, which the test on his speed
  // allows for.
  if (q == nullptr) q = player_if_any(1);
  const std::int32_t tm = static_cast<std::int32_t>(gap(T, p->facing));
  const std::uint32_t tg = gap(p->ball_angle, T);
  const bool opp_close = dist_sq_to_opposing_active(p) < kCloseOpponentSq;
  const std::int16_t was = locomotion_mode(p);
  if (ball_arrives_at_upper_body(p)) return kTurningRun;
  if (dist < 256 || (q != nullptr && q->speed < pace_limit(p, 5376) && opp_close && dist < 512)) return kSteer;
  // The more he must turn, the more distance the fast run needs. With a facing gap of 100 the
  // limit is 2 x 100 + 512 = 712: at 700 units and a low v he steers, at 712 he runs.
  if (v <= pace_limit(p, 5376) || dist <= 384 || (dist <= 2 * tm + 256 && tg > 48))
    return (v > pace_limit(p, 4864) || dist >= 2 * tm + 512) ? kFastRun : kSteer;
  if (tg > 96 && ((dist < 640 && gap(ball_dir(), p->attack_angle) <= 96) ||
                  (was == kFastRun && dist < 768 && v < pace_limit(p, 7424))))
    return kFastRun;
  // A run already in the sprint keeps it down to 6656, while another mode needs more than 7424 or
  // more than st(16) frames left. The gap between the limits stops the mode flickering.
  if (v <= pace_limit(p, 6656) || (was != kSprintIn && v <= pace_limit(p, 7424) && st(16) >= t)) return kSteadyRun;
  return kSprintIn;
}

// Does nothing until he owns the ball; then the motion being played decides which state takes
// over.
void hand_over_on_ball(MatchPlayer* p) {
  if (g_ball_play.ball_owner != p->id) return;
  const std::uint16_t m = motion_of(p);
  if (m == kCloseControlMotion) {
    enter_state(p, kActMeetBall, sub_code(MeetBallStep::kDeflectingTouch));
    p->collision_class = 0;
  } else if (m == 877 || m == 880) {
    enter_state(p, kActMeetBall, kSubEntry);
    p->collision_class = 0;
  } else {
    enter_state(p, kActRunToBall, sub_code(RunToBallStep::kFirstApproach));
    p->state_bytes[0] = 0;
  }
  if (g_active_player_pair[p->side & 1].active == p->id) active_player_ball_check(p, 0);
  const bool in_play = std::fabs(pred_x(0)) < kInPlayX && std::fabs(pred_z(0)) < kInPlayZ;
  // This replaces the state just entered when the pair update fails or the ball is 32 units or
  // more beyond a line. The update stands first in the test so that it runs even with the ball
  // out.
  if (!(update_active_pair(p) && in_play)) enter_state(p, kActEaseOff, kSubEntry);
}

}  // namespace

// One frame of the run: finds where and when to meet the ball, shifts that point by dx and dz,
// derives the speed needed and moves him in the chosen mode. The paths that get as far as moving
// him to that point end in hand_over_on_ball.
void run_to_ball_step(MatchPlayer* p, float dx, float dz, int touch_kind, std::int32_t contact_height) {
  change_player_stamina(p, -300);
  if (update_ball_claim(p) == 0) {
    move_toward_target_point(p);
    return;
  }
  if ((p->held_command_bits & kBothDashBits) == kBothDashBits) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  const float s = side_sign_of(p);
  // Defending in his own box, he drops the caller's touch kind: 0 when the ball's line nearly
  // matches his bearing to it, otherwise 7.
  if (g_ball_play.out_of_possession[p->team & 1] == 1 && (g_ball.m.vertical_speed < 0.0f || contact_height < kHighContact) &&
      (s * pred_x(st(20)) < -kBoxLineX || s * p->x < -kBoxLineX) && std::fabs(std::trunc(p->z)) < kBoxHalfWidth)
    touch_kind = gap(p->ball_angle, ball_dir()) <= 8 ? 0 : 7;
  std::int32_t t;
  float lx, ly, lz;
  // A stored view spares the search; without one the meeting point is found, contested and stored
  // for later frames.
  if (load_player_ball_view(p, p)) {
    t = g_ball.target_frame;
    lx = g_ball.sim.x, ly = g_ball.sim.y, lz = g_ball.sim.z;
  } else {
    t = find_ball_meeting_frame(p, p->top_speed, touch_kind, 256, contact_height);
    const float sx = g_ball.sim.x, sz = g_ball.sim.z;
    try_start_ball_contest(p, 1);
    opponent_contests_landing(p, contact_height);
    refresh_player_ball_view(p);
    // For a ball crossing his line, a shift of under 128 units is undone, so small corrections
    // don't move his target; the height keeps its new value.
    if (gap(p->ball_angle, ball_dir()) >= 96 && dist_sq_int(sx, sz, g_ball.sim.x, g_ball.sim.z) < kKeepLandingSq) {
      g_ball.sim.x = sx;
      g_ball.sim.z = sz;
    }
    lx = g_ball.sim.x, ly = g_ball.sim.y, lz = g_ball.sim.z;
    // Stored before dx and dz are added, so the offsets can't pile up when the view is loaded
    // again.
    set_player_ball_view(p, lx, ly, lz, static_cast<std::uint16_t>(std::clamp(t, 0, 0xffff)));
  }
  lx = std::clamp(lx + dx, -kLandingLimitX, kLandingLimitX);
  lz += dz;
  const std::uint16_t T = angle_to_point(p->x, p->z, lx, lz);
  auto dist = static_cast<std::int32_t>(std::sqrt(static_cast<float>(dist_sq_int(p->x, p->z, lx, lz))));
  const PlayerBallView* view = player_ball_view(p);
  if (view != nullptr && view->state == 255 && dist < 768) dist = 0;
  if (ball_within_motion_reach(p, dist, motion_control_factor(p))) {
    if (MotionPlayer* mp = mp_of(p)) mp->blend_frames = 0;
    if (dist_sq_to_opposing_active(p) < kCloseOpponentSq) {
      dribble_locomotion(p, T, p->ball_angle, 256 * dist, dist);
    } else {
      // The ball is still on its way to the point, not at his feet, so no
      // carry step is taken: he turns on the spot toward it, which brakes
      // him by 1,024 a frame, never halting him.
      turn_on_spot(p, p->ball_angle, 1);
    }
    hand_over_on_ball(p);
    return;
  }
  // Keeps the division below from meeting a zero or negative frame count.
  t = std::max(t, 1);
  // 600 units in 20 frames give 30 times the rate factor. This v only serves to choose the mode;
  // the movement calls take V, which isn't divided by t.
  auto v = static_cast<std::int32_t>(static_cast<float>(dist) * sim_rate_factor() / static_cast<float>(t));
  const std::int32_t reach = (reach_field(p) + 148) * 432 / 183;
  if (gap(p->ball_angle, ball_dir()) <= 32 && pred_y(st(8)) < static_cast<float>(-reach) && p->ball_dist_sq <= kNearBallSq)
    v = std::min(v, ball_speed());
  // The floor comes after the cap, so a slow ball can't pull v below 2560.
  v = std::max(v, 2560);
  // The mode is chosen again only when the timer reads 0 and holds in between.
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    locomotion_mode(p) = choose_approach(p, T, dist, v, t);
  }
  // Written into the kept mode, so the shield lasts until the next choice even if the test fails
  // on a later frame.
  if (use_tight_locomotion(p, T, p->ball_angle, dist)) locomotion_mode(p) = kShield;
  const auto V = static_cast<std::int32_t>(static_cast<float>(dist) * sim_rate_factor());
  // The computer below the match's skill 2 never breaks into the sprint: its
  // sprint-in runs as the steady run (the mode kept stays the sprint-in).
  std::int16_t mode = locomotion_mode(p);
  if (mode == kSprintIn && p->control_kind == 1 && match_level() < 2) mode = kSteadyRun;
  // When this returns true, it takes the place of the movement step below.
  if (mode >= kTurningRun && mode <= kSteer && carrier_speed_under_pressure(p, T, V)) {
    hand_over_on_ball(p);
    return;
  }
  switch (mode) {
    case kSprintIn: approach_ball_step(p, V, 1, 0); break;
    case kTurningRun: update_locomotion_turning(p, T, p->ball_angle, V, dist); break;
    case kSteadyRun: update_locomotion(p, T, p->ball_angle, V, dist); break;
    case kFastRun: sprint_toward_angle(p, T, p->ball_angle, V, dist); break;
    case kSteer: steer_player_motion(p, T, p->ball_angle, V, dist); break;
    default: dribble_locomotion(p, T, p->ball_angle, V, dist); break;
  }
  hand_over_on_ball(p);
}
