// The runs of action state 1 that are not with the ball at his feet: the run
// toward the point where a high or long ball comes down (sub-states 32 and
// 33, handed over to the approach of sub-state 1 once the ball is low or
// comes along his line) and a pad player's walk while play is stopped or a
// keeper holds the ball (48).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/shared/action_states.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/carry/on_ball_local.h"
#include "match/actions/carry/on_ball_run_services.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/carry/running_with_ball.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/off_ball/walking.h"
#include "match/core/action_codes.h"
#include "match/core/controlled_players.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"

using namespace on_ball_local;

namespace {

constexpr std::uint8_t kKeeperBallState = 71;
constexpr std::uint16_t kWalkMotion = 701;
constexpr std::uint16_t kThrowInTurnMotion = 302;
// Just outside a post: beyond its outer edge, within 1219 of the middle.
constexpr float kPostOuterEdgeZ = 951.0f;
constexpr float kPostOuterZ = 1219.0f;
// Both limits are squared so they can be tested against squared distances without a root: 0x100000
// is 1024 units and 0x10000 below is 256 units.
constexpr std::uint32_t kNearKeeperSq = 0x100000;
constexpr std::uint32_t kNearLandingSq = 0x10000;

enum RunMode : std::int16_t { kFreeRun = 2, kSprint = 3, kCloseRun = 4 };

// The caller must have set run_mode beforehand. That word is shared with other states
// (work_short_a), so a value outside the three modes falls to the default and he moves by plain
// locomotion, the same as in kFreeRun.
void move_by_run_mode(MatchPlayer* p, std::uint16_t d, std::uint16_t o, std::int32_t cap, std::int32_t reach) {
  switch (run_mode(p)) {
    case kSprint: sprint_toward_angle(p, d, o, cap, reach); break;
    case kCloseRun: steer_player_motion(p, d, o, cap, reach); break;
    default: update_locomotion(p, d, o, cap, reach); break;
  }
}


}  // namespace

// Prepares landing_run_step and runs it in the same frame, so no frame passes without movement.
// Until the pad is pushed he keeps his present direction toward the point his velocity would reach
// in st(16) frames; with vx 50 and st(16) equal to 16 that is 800 units further along x.
void landing_run_setup_step(MatchPlayer* p) {
  p->target_x = std::trunc(p->x + p->vx * static_cast<float>(st(16)));
  p->target_z = std::trunc(p->z + p->vz * static_cast<float>(st(16)));
  run_to_ball_entry(p) = 0;
  p->wait_timer = 0;
  run_on_counter(p) = 0;
  wanted_facing(p) = p->move_angle;
  p->sub_state = sub_code(RunWithBallStep::kLandingRun);
  landing_run_step(p);
}

void landing_run_step(MatchPlayer* p) {
  change_player_stamina(p, -200);
  action_kind(p) = 1;
  set_head_look_mode(p, 1);
  std::uint16_t d = wanted_facing(p);
  if (pad_given()) {
    d = pad_direction(p);
    wanted_facing(p) = d;
    // wait_timer marks the pad as in command. While it is nonzero the run follows the direction
    // kept in wanted_facing, even in frames where the pad gives none, so a short release does not
    // stop him.
    p->wait_timer = static_cast<std::uint8_t>(st(6));
  }
  const std::uint16_t o = p->ball_angle;
  if (!load_player_ball_view(p, p)) {
    receiver_local::player_ball_touch(p, p->top_speed, 0, 256, -384);
    refresh_player_ball_view(p);
  }
  receiver_local::active_player_ball_check(p, 0);
  float lx = 0.0f, lz = 0.0f;
  landing_point(lx, lz);
  const std::uint16_t c = angle_to_point(p->x, p->z, lx, lz);
  const std::int32_t cap = pace_limit(p, 6400);
  if (p->wait_timer != 0) {
    const std::uint32_t q = dist_sq_int(p->x, p->z, lx, lz);
    // Heights are negative upward, so this means the ball will be down to 384 or lower in st(12)
    // frames. If he is also within 256 units of the landing point, the run is pulled onto that
    // point in place of the pad direction.
    if (pred_y(st(12)) >= -384.0f && q <= kNearLandingSq) d = c;
    // The gait is chosen again only when its timer has run out and then holds for st(8), so a gap
    // hovering around a limit does not switch it from frame to frame. The close run serves a
    // direction well off the ball near the landing point, or a ball flying almost straight at him.
    if (run_mode_timer(p) == 0) {
      run_mode_timer(p) = static_cast<std::uint8_t>(st(8));
      if ((gap(d, o) > 40 && q <= kNearLandingSq) || gap(g_ball.m.direction, o) > 120) run_mode(p) = kCloseRun;
      else run_mode(p) = p->ball_dist_sq < 0x100000 ? kSprint : kFreeRun;
    }
    // Within 128 units of the landing point, and heading for it, he stops and turns to the ball so
    // that he does not run past. In the other case a true answer from carrier_speed_under_pressure
    // replaces the normal move.
    if (q < 0x4000 && d == c) turn_on_spot(p, o, 1);
    else if (!carrier_speed_under_pressure(p, d, cap)) move_by_run_mode(p, d, o, cap, 2048);
    // While the pad commands, the target follows his own position. When wait_timer reaches zero
    // the distance to it is therefore under 80, and the branch below turns him on the spot instead
    // of sending him back to the old target.
    p->target_x = std::trunc(p->x);
    p->target_z = std::trunc(p->z);
  } else if (tdist(p->x, p->z, p->target_x, p->target_z) < 80) {
    turn_on_spot(p, o, 1);
  } else if (!carrier_speed_under_pressure(p, d, cap)) {
    move_by_run_mode(p, d, o, cap, 2048);
  }
  // The approach takes over for a dead or deflected ball, for one at most 160 up with a modest
  // vertical speed, or for one at most 256 up that comes along the line to the landing point he
  // already faces. The step does not return here, so the choices below may still replace the
  // state.
  const float h0 = pred_y(0);
  const float vs = std::fabs(g_ball.m.vertical_speed);
  if (g_ball.state == kBallOutOfPlay || g_ball.state == kBallDeflected || (h0 > -160.0f && vs < 3760.0f) ||
      (gap(g_ball.m.direction, c) <= 48 && h0 > -256.0f && gap(p->facing, c) <= 32 && gap(p->facing, o) <= 32))
    p->sub_state = sub_code(RunWithBallStep::kGoForBall);
  if (ball_meeting_choice(p)) return;
  if (player_control_level(p) == 0 || (countdown_byte(p) == 0 && g_ball_play.ball_owner != 0)) {
    if (is_active_or_controlled(p)) enter_state(p, p->speed != 0 ? 1 : 0, kSubEntry);
    else enter_state(p, kActMoveToTarget, kSubEntry);
    return;
  }
  // Order matters: update_active_pair runs only if no ball action started, and the run is left
  // only if it then answers true. Swapping the two would update the pair even in frames where an
  // action takes over.
  if (start_ball_action(p, kContextOnBallQueued) || !update_active_pair(p)) return;
  enter_state(p, kActMoveToTarget, kSubEntry);
}

void pad_walk_step(MatchPlayer* p) {
  action_kind(p) = 0;
  look_at_near_keeper(p);
  if (g_set_piece_state_handlers.pad_restart_input) g_set_piece_state_handlers.pad_restart_input(p);
  const std::uint8_t situation = get_game_state(1);
  if (situation == kSituationGoal) {
    enter_state(p, kActScripted, kSubEntry);
    return;
  }
  if (player_control_level(p) == 0) {
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  if (keeper_possession() && g_match_settings.play_mode != kPlayModeDrills && last_touch_not_own_side(p) &&
      g_ball_play.touch_ids[1] == p->id && ball_free_frames() < 96.0f && p->ball_dist < 3584)
    enter_state(p, kKeeperBallState, kSubEntry);
  const std::int32_t d = tdist(p->x, p->z, p->target_x, p->target_z);
  const std::int32_t cap = pace_limit(p, 6400);
  // The distance passed is the one to his target point, so this branch means he has arrived. He
  // then turns to the ball if he can carry it, or plays the throw-in turn.
  if (ball_within_motion_reach(p, d, 64)) {
    run_mode(p) = kCloseRun;
    if (situation == kSituationThrowIn) turn_then_play_motion(p, p->ball_angle, kThrowInTurnMotion);
    else if (receiver_local::can_carry_ball(p)) turn_on_spot(p, p->ball_angle, 1);
  } else {
    std::uint16_t a = angle_to_point(p->x, p->z, p->target_x, p->target_z);
    // The wanted speed is proportional to the remaining distance and bounded by the pace limit, so
    // he slows down as he nears the point instead of overrunning it.
    const std::int32_t v = std::min(static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor()), cap);
    const bool dash = held(p, kDashCommand);
    const bool fresh = player_stamina_percent(p) > 50;
    switch (situation) {
      case kSituationOpenPlay: {
        const float ax = std::fabs(p->x), az = std::fabs(p->z);
        const MatchPlayer& keeper = player_by_id(first_id_of_side((p->side & 1) ^ 1));
        // Behind the goal line just outside a post he is sent to the touch line on his own side of
        // the goal, level with the middle of the pitch. The other two cases change only the angle,
        // away from a keeper within 1024 units or straight upfield, so calls that take target_x
        // and target_z still use the old target.
        if (ax > kGoalLineX && az > kPostOuterEdgeZ && az <= kPostOuterZ) {
          p->target_x = 0.0f;
          p->target_z = std::copysign(kTouchLineZ, p->z);
          a = angle_to_point(p->x, p->z, p->target_x, p->target_z);
        } else if (p->dist_sq[player_slot(keeper.id)] < kNearKeeperSq) {
          a = angle_to_point(p->x, p->z, 0.0f, keeper.z > p->z ? -kTouchLineZ : kTouchLineZ);
        } else {
          a = angle_to_point(p->x, p->z, 0.0f, p->z);
        }
        const bool own_last = !last_touch_not_own_side(p);
        if ((own_last && p->role <= 7) || d <= 512) {
          walk_to_point_with_motion(p, p->target_x, p->target_z, kWalkMotion);
        } else if (!own_last) {
          if (fresh) walk_to_point_with_motion(p, p->target_x, p->target_z, kWalkMotion);
          else walk_toward_point(p, a);
        } else {
          // approach_ball_step below is given no target, and these landing fields belong to the
          // shared ball record. Writing them is visible to other readers too; the on-ball
          // decision, for example, tests landing_point_x.
          g_ball_play.landing_point_x = static_cast<std::int32_t>(p->target_x);
          g_ball_play.landing_point_z = static_cast<std::int32_t>(p->target_z);
          if (dash) {
            if (fresh) approach_ball_step(p, p->top_speed, 1, 0);
            else walk_to_point_with_motion(p, p->target_x, p->target_z, kWalkMotion);
          } else if (fresh) {
            update_locomotion(p, a, p->ball_angle, v, d);
          } else {
            walk_toward_point(p, a);
          }
        }
        break;
      }
      case kSituationFreeKick: case kSituationCorner: case kSituationGoalKick: case kSituationRestartKind9:
        // The 768 is added after the cap was applied, so a dash may ask for more than the pace
        // limit and still has speed left close to the target.
        if (dash) sprint_toward_angle(p, a, p->ball_angle, v + 768, d);
        else steer_player_motion(p, a, p->ball_angle, v, d);
        break;
      case kSituationThrowIn:
        if (run_mode_timer(p) == 0) {
          run_mode_timer(p) = static_cast<std::uint8_t>(st(16));
          run_mode(p) = (d > 512 || (d > 256 && run_mode(p) == 1)) ? kFreeRun : kCloseRun;
        }
        // Close to the spot the careful run is forced at once, without waiting for the mode timer,
        // since a free run held for the rest of st(16) could carry him past it.
        if (d < 128) run_mode(p) = kCloseRun;
        if (run_mode(p) == kFreeRun || dash) update_locomotion(p, a, p->ball_angle, v + 768, d);
        else steer_player_motion(p, a, p->ball_angle, v, d);
        break;
      default:
        if (d > 256) update_locomotion(p, a, p->ball_angle, v, d);
        else steer_player_motion(p, a, p->ball_angle, v, d);
        break;
    }
  }
  if (situation == kSituationOpenPlay && g_ball.m.flight_state != 0) enter_state(p, kActMoveToTarget, kSubEntry);
}
