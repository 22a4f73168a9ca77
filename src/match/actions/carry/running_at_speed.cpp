/*
 * Drives one update of the fast dribble. A player who is not yet on the ball is steered onto it;
 * once he is on it, the run chases the ball, works out the strength of the next push from his
 * speeds, abilities, stick and dash presses, and kicks it ahead again. The steps hand over by
 * writing sub_state, and helpers may enter another action state, so action_state is checked again
 * before a step goes on. push_level and third_aim gather input between frames until a push clears
 * them. g_ball.sim is the shared target point, which several steps overwrite to steer the player.
 */
#include "match/actions/carry/running_at_speed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/carry/ball_carry.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/carry/on_ball_local.h"
#include "match/actions/carry/on_ball_run_services.h"
#include "match/actions/carry/on_ball_touches.h"
#include "match/actions/carry/running_touches.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/touch_terms.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"
#include "match/motion/running_turns.h"

using namespace on_ball_local;

namespace {

constexpr std::uint16_t kRunOnMotion = 692;
constexpr std::uint16_t kSetUpTouch = 49;
constexpr std::uint16_t kLongPush = 477;
constexpr std::uint16_t kStride = 17;
constexpr std::uint16_t kStrideStop = 24;
constexpr std::uint16_t kRunLoop = 20;
constexpr std::uint32_t kDash = 0x800;
constexpr std::uint32_t kPlayOn = 0x200;
constexpr std::int32_t kSpin = -512;

// S, T and U are the current, target and top speed, C and P two rescaled abilities. This is a
// snapshot: run() takes it before the approach step, so its push strength uses the speed from
// before that step.
struct Values {
  std::int32_t S, T, U, C, P;
};

Values values_of(MatchPlayer* p) {
  return {p->speed, target_speed(p), p->top_speed, static_cast<std::int32_t>(rescale_percent(ab(p, 2, 14), 40)),
          static_cast<std::int32_t>(rescale_percent(ab(p, 2, 21), 40))};
}

// The push speed with n added.
std::int32_t push(const Values& v, std::int32_t n) {
  // With U 7000, S 6000, P 80 and C 80 the sum is 12815, half of it 6407, and 6407 * 326 / 256
  // gives 8158 before n. A higher P hardens the push, a higher C softens it.
  return (v.U + 3 * v.P + v.S - 425) / 2 * (366 - v.C / 2) / 256 + n;
}

bool designated(const MatchPlayer* p) { return is_ball_controller(p); }
// Who pushes in the run: the designated player, or the player on the ball
// with the ball at his foot. Every push makes him the player on the ball but
// leaves nobody designated, so a runner too quick for the loose-ball take to
// designate him again would otherwise never touch the ball again and carry
// its ownership off with him.
bool pushes(MatchPlayer* p) { return designated(p) || (is_ball_owner(p) && may_push(p)); }
bool nobody_on_ball() { return g_ball_play.ball_owner == 0; }
std::uint32_t dsq_to_pred(const MatchPlayer* p, int k) { return dist_sq_int(p->x, p->z, pred_x(k), pred_z(k)); }

// The path of the ball after a push, the player on it and its clock.
void after_push(MatchPlayer* p, int retouch, int clock) {
  // The owner is set before the event is posted, and the new path is simulated only now, after the
  // kick, so later predictions follow the pushed ball. Callers set the spin before coming here for
  // the same reason.
  g_ball_play.ball_owner = p->id;
  post_carry_event(p);
  simulate_ball_frames(st(24));
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(retouch));
  g_loose_ball.frames_since_touch = static_cast<float>(st(clock));
}

// The designated player's first push of the run.
void opening_push(MatchPlayer* p, const Values& v) {
  kick_ball(p, p->facing, push(v, 1280), 4);
  after_push(p, 8, 4);
}

// The run speed for a touch on a loose ball from the gap between the angle
// to the ball and the ball's direction.
std::int32_t touch_run_speed(const MatchPlayer* p, std::uint32_t g) {
  const bool last = newest_toucher() == p->id &&
                    (g_ball.state == kBallControlled || g_ball.state == kBallDeflected || g_ball.state == kBallTouched);
  const bool low_slow = pred_y(0) > -96.0f && g_ball.m.speed < 2048 && g <= 40;
  // Near top speed is used for a ball running almost his way while he is already quick, for a ball
  // he touched last himself, and for a slow, low ball with a gap of at most 40.
  if ((g <= 16 && p->speed >= pace_limit(p, 6400)) || last || low_slow) return p->top_speed * 97 / 100;
  std::int32_t s = g > 112 ? p->top_speed * 97 / 100 : std::min(p->speed * 97 / 100, pace_limit(p, 6400));
  // A wide gap slows him gradually. At g 112 the divisor is 16 / 2 + 64 = 72, so 6300 becomes
  // 5600. Above 112 the starting value is 97 percent of top speed rather than his present pace,
  // and the same division applies.
  if (g > 96) s = s * 64 / (static_cast<std::int32_t>(g - 96) / 2 + 64);
  return s;
}

void set_up(MatchPlayer* p) {
  if (p->sub_state == kSubEntry) p->return_state = kNoActionState;
  const Values v = values_of(p);
  action_kind(p) = 2;
  run_cleared_byte(p) = 0;
  wanted_facing(p) = p->ball_angle;
  push_level(p) = 0;
  loose_ball_counter(p) = 0;
  third_aim(p) = 0;
  aim_field(p) = 0;
  side_countdown(p) = 0;
  quick_push_delay(p) = 0;
  // A player already on the ball gets half the grace time. While this timer is not zero, letting
  // go of the dash button does not end the run.
  p->wait_timer = static_cast<std::uint8_t>(is_ball_owner(p) ? st(32) >> 1 : st(32));
  reset_kick_gauge(p);
  if (!is_ball_owner(p)) {
    // Without the ball there is nothing to push yet. The update function sees this sub-state and
    // runs the run-on in the same frame.
    p->sub_state = sub_code(RunAtSpeedStep::kRunOntoBall);
    return;
  }
  if (designated(p)) opening_push(p, v);
  if (gap(p->facing, p->ball_angle) > 16) {
    update_locomotion(p, p->ball_angle, p->ball_angle, pace_limit(p, 6400), 1024);
  } else if (motion_of(p) != kStride && v.S < 3 * v.P + v.U - 425) {
    if (MotionPlayer* mp = motion_player_of(*p)) {
      const int progress = motion_progress(mp);
      // Only a motion strictly between 2500 and 7500 of its progress swaps its mirror side before
      // the new motion is blended in.
      if (progress > 2500 && progress < 7500) mp->mirror = static_cast<std::uint8_t>(mp->mirror ^ 1);
    }
    restart_motion(p, kSetUpTouch, 0, 6);
    // Holds back the soft push at the end of run() for a few frames. start_run() keeps this value
    // only while the set-up touch motion is still playing.
    quick_push_delay(p) = static_cast<std::uint8_t>(st(2));
  }
  // Written before the two calls below, because either may put the player in another state and a
  // later write would spoil its sub-state.
  p->sub_state = sub_code(RunAtSpeedStep::kStartRun);
  if (!start_ball_action(p, kContextDribble)) choose_on_ball_action(p);
}

// The run toward v once the step has chosen it (step 7 of the run-on).
void run_toward(MatchPlayer* p, std::uint16_t v, int m) {
  if (continue_turn_motion(p, 0, 2048)) return;
  // Once dash is released and the grace time is over, he drops back to the ordinary run with the
  // ball, keeping the current motion frame so that the blend does not jump.
  if (!held(p, kDash) && p->wait_timer == 0) {
    if (MotionPlayer* mp = motion_player_of(*p)) change_motion_blended(mp, kRunOnMotion, mp->frame);
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  const float tx = g_ball.sim.x, tz = g_ball.sim.z;
  const std::int32_t d = tdist(p->x, p->z, tx, tz);
  if (g_ball_play.landing_point_x == kNoPoint && m != 2 && d < 512 && pred_y(0) < reach(p, 384)) {
    target_predicted_position(p);
    enter_state(p, kActRunToBall, kSubEntry);
    p->return_state = kNoActionState;
  }
  const std::uint16_t w =
      nobody_on_ball() && ball_free_frames() <= static_cast<float>(st(12)) ? wanted_facing(p) : p->ball_angle;
  // The side choice is held rather than made afresh each frame, which stops him switching between
  // the two ways of running. With st(8) equal to 8 it is made once and kept for the next eight
  // frames.
  if (side_countdown(p) == 0) {
    side_countdown(p) = static_cast<std::uint8_t>(st(8));
    const float own_x = -match_shorthands::side_sign(p) * kGoalLineX;
    const std::uint16_t to_own = angle_to_point(g_ball.m.x, g_ball.m.z, own_x, 0.0f);
    const bool plain = gap(w, to_own) < 80 ||
                       (gap(v, exit_angle(p)) < 48 && (d > 1024 || gap(v, g_ball.m.direction) < 64));
    side_of_run(p) = plain ? 0 : 3;
  } else {
    --side_countdown(p);
  }
  if (side_of_run(p) != 3) {
    // The target point is borrowed as a steering point 2560 ahead of him along v. The distance d
    // was measured from the old target above, so it must not be taken after this.
    g_ball.sim.x = p->x + static_cast<float>(dir_step_x(v, 2560));
    g_ball.sim.z = p->z + static_cast<float>(dir_step_z(v, 2560));
    approach_ball_step(p, p->top_speed, 1, 0);
  } else if (!carrier_speed_under_pressure(p, v, pace_limit(p, 6400))) {
    sprint_toward_angle(p, v, w, pace_limit(p, 6400), d);
  }
  target_predicted_position(p);
}

// Mode 0 steers by the ball and gives way to the stick when he has no claim on it; modes 1 and 2
// steer by the stick. All three end in run_toward() unless another action starts or he becomes the
// designated player first.
void run_onto_ball(MatchPlayer* p) {
  action_kind(p) = 2;
  if (MotionPlayer* mp = motion_player_of(*p)) wrap_motion_end(mp);
  if ((get_game_state(1) != kSituationOpenPlay || keeper_possession()) && !designated(p)) {
    enter_state(p, is_pad_controlled_live(p) ? kActRunWithBall : kActEaseOff,
                is_pad_controlled_live(p) ? sub_code(RunWithBallStep::kPadWalk) : kSubEntry);
    return;
  }
  if (player_control_level(p) == 0) {
    const bool fast = p->speed > pace_limit(p, 6400);
    enter_state(p, kActMoveToTarget, kSubEntry);
    // The pace is read before the state changes, and the sprint fields are written after it, since
    // enter_state() sets the sub-state to the entry step.
    if (fast) {
      p->action_param_a = p->speed;
      p->sub_state = sub_code(MoveToTargetStep::kSprinting);
    }
    return;
  }
  int m = 0;
  // Mode 1 takes priority over mode 2, which needs both buttons held by a player who is not the
  // designated one.
  if (control_switch_allowed(p)) m = 1;
  else if (!designated(p) && held(p, kDash) && held(p, kPlayOn)) m = 2;
  else m = 0;
  std::uint16_t v = 0;
  if (m == 0) {
    if (!load_player_ball_view(p, p)) {
      receiver_local::player_ball_touch(p, touch_run_speed(p, gap(p->ball_angle, g_ball.m.direction)), 0, 96, -256);
      refresh_player_ball_view(p);
    }
    std::uint16_t w = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
    const std::uint32_t y = gap(w, exit_angle(p));
    if (y >= 49 && y <= 80 && gap(p->facing, p->move_angle) <= 32 && p->speed > pace_limit(p, 4352)) {
      const std::int32_t r = tdist(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
      // For a ball moderately off his exit angle the heading is bent toward that angle. The new
      // target keeps the distance r, so it swings around the player instead of coming nearer.
      w = turn(w, exit_angle(p), 0x3000);
      g_ball.sim.x = p->x + static_cast<float>(dir_step_x(w, r));
      g_ball.sim.z = p->z + static_cast<float>(dir_step_z(w, r));
    }
    // The checks below can move the target even when they decline, so point and frame are put back
    // before the next one reads them.
    const float sx = g_ball.sim.x, sz = g_ball.sim.z;
    const std::uint8_t sframe = g_ball.target_frame;
    if (start_ball_action(p, kContextDribble) || ball_meeting_choice(p)) return;
    g_ball.sim.x = sx;
    g_ball.sim.z = sz;
    g_ball.target_frame = sframe;
    if (start_loose_ball_run(p)) return;
    g_ball.sim.x = sx;
    g_ball.sim.z = sz;
    g_ball.target_frame = sframe;
    // A successful claim keeps him on the ball's line for about a quarter of a second, even if the
    // claim fails in between. At 60 frames a second the counter starts at 15; the minimum of 1
    // covers very low rates.
    if (ball_claim_check(p, w) || loose_ball_counter(p) != 0) {
      v = w;
      if (loose_ball_counter(p) != 0) --loose_ball_counter(p);
      else loose_ball_counter(p) = static_cast<std::uint8_t>(std::max(1, g_sim_rate.sim_fps / 4));
    } else {
      v = steer_away_from_line(pad_direction(p), p);
    }
    if (designated(p)) {
      opening_push(p, values_of(p));
      p->sub_state = sub_code(RunAtSpeedStep::kStartRun);
      return;
    }
    run_toward(p, v, 0);
    return;
  }
  v = pad_direction(p);
  receiver_local::dribble_touch_default(p);
  if (m == 2) {
    try_win_ball_from_holder(p);
    // 0x24000 is 384 squared, so a meeting is tried early only when the ball will pass within 384
    // of him.
    if (dsq_to_pred(p, 10) <= 0x24000 && ball_meeting_choice(p)) return;
    if (!nobody_on_ball() && last_touch_not_own_side(p)) {
      g_ball.target_frame = 10;
      const std::uint16_t t = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
      const MatchPlayer* owner = player_if_any(g_ball_play.ball_owner);
      // He goes straight for an opponent's ball only if he is within 384 of it, nearer than its
      // owner and has the claim; otherwise the stick heading is just bent toward his exit angle.
      if (p->ball_dist_sq < 0x24000 && (!owner || p->ball_dist_sq < owner->ball_dist_sq) && ball_claim_check(p, t))
        v = t;
      else
        v = turn(v, exit_angle(p), 8192);
    } else {
      v = turn(v, exit_angle(p), 8192);
    }
  }
  if (start_ball_action(p, kContextDribble) || ball_meeting_choice(p)) return;
  run_toward(p, v, m);
}

void start_run(MatchPlayer* p) {
  contact_frame(p) = 0;
  third_aim(p) = 0;
  push_level(p) = 0;
  g_match_pads.strongest_push = 4;
  run_cleared_byte(p) = 0;
  reset_kick_gauge(p);
  if (motion_of(p) != kSetUpTouch) quick_push_delay(p) = 0;
  p->sub_state = sub_code(RunAtSpeedStep::kRun);
}

void set_target_ahead() {
  g_ball.sim.x = pred_x(10);
  g_ball.sim.z = pred_z(10);
}

// The push along the facing snapped to one of sixteen directions.
std::uint16_t push_direction(const MatchPlayer* p) { return a16((p->facing + 2048u) & 0xF000u); }

void push_ball(MatchPlayer* p, std::int32_t z) {
  // In the second case the lift is a twelfth of the ball's height, cut toward zero: a height of
  // -120 gives -10.
  const std::int32_t lift = g_ball.m.y > reach(p, 48) ? 6 + match_random_below(3)
                                                      : static_cast<std::int32_t>(std::trunc(pred_y(0) * 0.083333336f));
  kick_ball(p, push_direction(p), z, lift);
  g_ball.m.spin = kSpin;
  after_push(p, 8, 8);
  push_level(p) = 0;
  third_aim(p) = 0;
}

void run(MatchPlayer* p) {
  change_player_stamina(p, -200);
  if (MotionPlayer* mp = motion_player_of(*p)) wrap_motion_end(mp);
  action_kind(p) = 6;
  // The dribble touch leaves his meeting point (his own ball view while it
  // is fresh and the ball is far) as the ball's target point.
  dribble_touch_unless_far(p);
  // 0x40000 is 512 squared. With the ball that close and roughly in front, he aims at its
  // predicted place rather than at the meeting point.
  if (p->ball_dist_sq < 0x40000 && gap(angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z), p->facing) <= 32)
    set_target_ahead();
  const Values v = values_of(p);
  const std::uint32_t q = p->ball_dist_sq;
  const bool both_fine = v.C > 79 && v.P > 79;
  std::int32_t D = 0;
  // Any one of these keeps him at full or raised pace: the ball more than 268 away (71824 is 268
  // squared), both abilities above 79, a recent touch, or a ball at least as fast as he is outside
  // the run loop.
  if (q > 71824 || both_fine || ball_free_frames() < static_cast<float>(st(24)) ||
      (g_ball.m.speed >= v.S && motion_of(p) != kRunLoop)) {
    if (p->ball_dist > 431 && g_ball.m.speed > v.S) push_level(p) = 1;
    D = both_fine || nobody_on_ball() || push_level(p) != 0 ? 3 * v.P + v.U - 425 : 12 * v.T / 10;
  } else {
    // He eases off by ability: C 60 gives 91 percent, so with U 7000 and P 60 the full 6755
    // becomes 6147.
    D = (v.C / 10 + 85) * (3 * v.P + v.U - 425) / 100;
  }
  MotionPlayer* mp = motion_player_of(*p);
  if (mp && pad_given() && mp->motion_id != kLongPush && (held(p, kDash) || nobody_on_ball())) {
    const int progress = motion_progress(mp);
    const bool stride_end = g_ball.m.speed < v.S && q < 73984 && v.S > pace_limit(p, 6912) && progress > 8999;
    if (stride_end || mp->motion_id == kSetUpTouch || (progress > 7500 && q < 0x4000) || progress <= 2000) {
      const std::uint16_t a = angle_to_point(p->x, p->z, pred_x(st(4)), pred_z(st(4)));
      const std::uint16_t ref = gap(a, p->facing) <= 3 ? p->ball_angle : a;
      // The unsigned difference picks the side even across the wrap: facing 0xF000 and ref 0x1000
      // differ by 0x2000, which gives mirror 1. When the ball is almost dead ahead, ball_angle
      // decides instead.
      mp->mirror = static_cast<std::uint16_t>(ref - p->facing) <= 0x8000 ? 1 : 0;
      restart_motion(p, kLongPush, 0, 4);
    }
  }
  approach_ball_step(p, D, 1, 0);
  if (p->action_state != kActRunAtSpeed) return;
  const MatchPlayer* o = opposing_active_player(p);
  const bool opponent_nearer = o && o->ball_dist_sq < p->ball_dist_sq;
  const MatchPlayer* owner = player_if_any(g_ball_play.ball_owner);
  const bool mate_on_ball = owner && owner != p && (owner->side & 1) == (p->side & 1);
  if ((opponent_nearer && ((nobody_on_ball() && p->ball_dist < 320) ||
                           (last_touch_not_own_side(p) && owner && owner != p))) ||
      mate_on_ball) {
    // Going back to the entry step makes the next update set the run up again, so he is sorted
    // anew into running onto the ball or pushing it.
    p->sub_state = kSubEntry;
    return;
  }
  if (p->controller_index < 8) {
    const std::uint16_t pd = pad_direction(p);
    // Holding the stick along his facing raises the level by one a frame up to 2. Otherwise
    // contact_frame serves as a flag that the stick has left, after which a fresh push toward his
    // facing adds one level.
    if (pad_given() && gap(pd, p->facing) <= 16) {
      if (push_level(p) < 2) ++push_level(p);
    } else if (push_level(p) > 1 || !note_stick_push_toward(p, p->facing)) {
      contact_frame(p) = 1;
    } else if (contact_frame(p) != 0) {
      ++push_level(p);
      g_match_pads.strongest_push = 4;
    }
    if (p->new_press_bits & static_cast<std::int32_t>(kDash)) {
      ++third_aim(p);
      // A second dash press since the last push gives the full level at once.
      if (third_aim(p) >= 2) push_level(p) = 2;
    }
    push_level(p) = std::min<std::uint8_t>(push_level(p), 2);
  }
  // Each level adds 1280. Where push() gives 8158 before n and C is 80, level 0 comes to 8609 and
  // level 2 to 11169.
  std::int32_t z = push(v, 611 + 1280 * push_level(p)) - 2 * v.C;
  if (motion_of(p) >= 39 && motion_of(p) <= 41) z = z * (105 + match_random_below(11)) / 100;
  if (held(p, kDash) && pad_given()) p->wait_timer = static_cast<std::uint8_t>(st(8));
  if (start_ball_action(p, kContextDribble)) {
    // The started action may have moved him to another state, and then this run must not kick the
    // ball as well.
    if (pushes(p) && p->action_state == kActRunAtSpeed) push_ball(p, z);
    return;
  }
  if (nobody_on_ball() && (pred_y(0) <= -160.0f || std::fabs(g_ball.m.vertical_speed) > 3759.0f) &&
      choose_ball_meeting_motion(p, p->ball_angle, 1))
    return;
  if ((pad_given() && held(p, kDash)) || p->wait_timer != 0 || motion_of(p) == kLongPush) {
    if (!pushes(p)) {
      if (motion_of(p) != kSetUpTouch) {
        try_start_turn_touch(p);
      } else if (!choose_on_ball_action(p) && held(p, kDash)) {
        try_start_turn_touch(p);
      }
      return;
    }
    push_ball(p, z);
    return;
  }
  if (choose_on_ball_action(p)) return;
  if (quick_push_delay(p) == 0 && dsq_to_pred(p, 8) < 0x24000 && g_ball.m.speed <= pace_limit(p, 6784)) {
    if (motion_of(p) == kStride) restart_motion(p, kStrideStop, 0, 4);
    // Asked before the state changes, so that the answer still belongs to the run he is leaving.
    const bool push = pushes(p);
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
    if (push) {
      // P and C cancel when equal: S 6000 and T 6400 then give 6200 + 3840 = 10040.
      kick_ball(p, push_direction(p), (v.S + v.T) / 2 + 2 * v.P - 2 * v.C + 3840, 0);
      g_ball.m.spin = kSpin;
      push_level(p) = 0;
      third_aim(p) = 0;
      after_push(p, 24, 8);
    }
    return;
  }
  if (quick_push_delay(p) != 0) --quick_push_delay(p);
}

}  // namespace

void player_state_3_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  // run() takes a further 200, so the steps with pushes ask for 500 an update and the run-on for
  // 300.
  change_player_stamina(p, -300);
  switch (p->sub_state) {
    case sub_code(RunAtSpeedStep::kRunOntoBall): run_onto_ball(p); break;
    case sub_code(RunAtSpeedStep::kStartRun):
      start_run(p);
      run(p);
      break;
    case sub_code(RunAtSpeedStep::kRun): run(p); break;
    default:
      set_up(p);
      if (p->action_state == kActRunAtSpeed && p->sub_state == sub_code(RunAtSpeedStep::kRunOntoBall)) run_onto_ball(p);
      break;
  }
  // Both corrections come after the step, so they act on the position it has left him in.
  pull_back_onto_pitch(p);
  keep_player_off_goal_frame(p);
}
