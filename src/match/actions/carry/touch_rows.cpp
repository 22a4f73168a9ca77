// Action state 2, the touches 64..241 (all but the first-touch control rows
// 210..212): fixed and speed-based pushes, soft touches that keep the ball
// at the feet, touches that hand over to a redirect, the turning touches,
// the flick-on, the hold-and-release touch and the redirect touches. They
// run inside the frame step of touch_state.cpp and use its parts.
#include <algorithm>
#include <cstdint>

#include "match/actions/carry/turn_starters.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/carry/on_ball_local.h"
#include "match/actions/carry/on_ball_run_services.h"
#include "match/actions/carry/on_ball_touches.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/carry/touch_state_local.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/touch_terms.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

using namespace on_ball_local;
using namespace touch_state_local;

namespace {

// Scales the power taken off for each unit of lift in row_68.
constexpr std::int32_t kLiftUnit = 188;

std::uint16_t angle_to_pred(const MatchPlayer* p, int k) { return angle_to_point(p->x, p->z, pred_x(k), pred_z(k)); }
bool aligned(const MatchPlayer* p) { return gap(p->facing, p->move_angle) <= 32; }
std::int32_t E(const MatchPlayer* p) { return touch_error_push(p); }
std::int32_t X(const MatchPlayer* p) { return touch_extra_push(p); }
std::int32_t L(const MatchPlayer* p) { return touch_lift_term(p); }
// Spreads the remaining turn over the motion, to be done two frames before its end: 0x4000 over 16
// frames gives 0x400 a frame. Near the end the span can be zero or negative, hence the guarded
// division.
std::uint16_t span_step(const Touch& t, std::uint16_t to) {
  return static_cast<std::uint16_t>(divide_if_positive(static_cast<std::int32_t>(angle_distance(t.p->facing, to)),
                                                       frames_for_motion_span(t.p, t.len - t.frame - 2)));
}
// Without a motion player this is false, which is why the rows use t.mp unchecked once it has
// returned true.
bool finished(const Touch& t) { return t.mp && motion_finished(t.mp); }
// The base of the turning touches and the flick-on.
std::int32_t turn_base(const Touch& t, std::int32_t add, bool half) {
  // The branches differ only in how T and S are mixed. With T 6000 and S 4000 the half form gives
  // 5000 and the other 5500; once S reaches T, the term is T alone. The half form does not look at
  // run_speed.
  if (t.S < t.T || (!half && t.p->run_speed < t.T))
    return 5 * t.P + (half ? (t.T + t.S) / 2 : (3 * t.T + t.S) / 4) - 5 * t.C + add;
  return 5 * t.P + t.T - 5 * t.C + add;
}

// The pattern most rows vary: turn and close in before contact, strike at the contact frame, and
// from then on check for a lost ball and a challenge. The exits come last, in order, and the first
// that returns true ends the frame, because the player may then be in another state. apply_marks
// runs only when play_touch reports a touch, so a miss leaves no marks.
void row_64(Touch& t) {
  MatchPlayer* p = t.p;
  if (t.count < t.contact) steer_to_ball_at_key_frame(p, static_cast<float>(2 * key_frame_of(t.m)));
  if (past_contact(t) && t.frame != 0) {
    motion_contact_kind(p);
    mark_lost(p);
    if (challenge(p)) return;
  }
  turn_facing(p);
  player_motion_step(p);
  if (at_contact(t)) {
    // The aim is copied only at contact, so it may still change while he closes in. Here the copy
    // is made even when the ball is then missed.
    p->wanted_angle = aim_field(p);
    // t.D adds power only for the player on the ball: with t.D at 2, motion 54 gives t.K + 2048 +
    // 512.
    const std::int32_t power = t.K + (t.m == 54 ? 2048 : 3072) + (on_ball(p) ? 256 * t.D : 0);
    if (play_touch(t, 1, p->wanted_angle, power, L(p), Adjust::kSpeed, Height::kPredicted))
      apply_marks(p, {.rt = 16, .spin = spin_std(t), .fst = -st(4)});
  }
  // In the last ten frames the motion may be cut short: the owner goes on to a new action unless a
  // state is queued, and a player without the ball starts to chase it.
  if (exit_n(p) || exit_r(p)) return;
  if (on_ball(p) && !has_return(p) && t.mframe >= t.len - 10 && choose_on_ball_action(p)) return;
  if (!on_ball(p) && t.mframe >= t.len - 10 && start_ball_chase(p)) return;
  if (finished(t)) {
    // Motion 54 ends at a standstill, so the speed is dropped before the common end of the touch.
    if (t.m == 54) p->speed = 0;
    end_touch_motion(p);
  }
}

void row_68(Touch& t) {
  MatchPlayer* p = t.p;
  turn_facing(p);
  if (past_contact(t) && t.frame != 0) {
    mark_lost(p);
    if (challenge(p)) return;
  }
  touch_body_contact_check(p);
  player_motion_step(p);
  if (at_contact(t)) {
    std::int32_t power = (t.S + 4 * t.T) / 5 + t.K + 256 * t.D - 3 * t.C + 1833;
    // Has to come before the height test, which reads the bone position this call works out for
    // the contact.
    motion_contact_point(p, t.m, 0, p->facing, static_cast<std::uint8_t>(t.f < 0));
    std::int32_t lt;
    // Smaller y is higher, so this is a ball more than 16 above the contact bone. It gets a lift
    // of 6 to 9 and pays for it with speed: a lift of 8 takes off 188 * 8 / 4 = 376.
    if (pred_y(0) < g_bone_world_position.y - 16.0f) {
      lt = 6 + match_random_below(4);
      power -= kLiftUnit * lt / 4;
    } else {
      lt = L(p);
    }
    if (play_touch(t, 1, aim_field(p), power, lt, Adjust::kSpeed, Height::kPredicted)) {
      p->wanted_angle = aim_field(p);
      apply_marks(p, {.rt = 16, .spin = -3072 - match_random_below(1024), .fst = -st(2)});
    }
  }
  if (exit_n(p) || exit_r(p)) return;
  exit_f(t);
}

void row_69(Touch& t) {
  MatchPlayer* p = t.p;
  turn_facing(p);
  if (past_contact(t) && t.frame != 0) {
    player_motion_step(p);
    mark_lost(p);
    // Over the last 16 frames he turns toward where the ball will be, to leave the motion heading
    // for it.
    if (t.frame >= t.len - 16) p->wanted_angle = angle_to_pred(p, fr(16));
    if (challenge(p)) return;
  }
  if (at_contact(t)) {
    // The ball is sent 2048 to the side given by t.f, while wanted_angle stays on the plain aim,
    // so ball and runner leave on slightly different lines.
    const std::uint16_t d = a16(aim_field(p) + 2048 * t.f);
    if (play_touch(t, 1, d, t.K + 256 * t.D + 3072, 0, Adjust::kSpeed, Height::kGround)) {
      p->wanted_angle = aim_field(p);
      apply_marks(p, {.rt = 16, .spin = -7 * t.C - 2048, .fst = -st(4)});
    }
  }
  if (exit_n(p)) return;
  // The chase is tried only without the ball and from frame 22. If it starts, the exits below are
  // skipped, as they would act on a player already in another state.
  if (on_ball(p) || t.mframe < 22.0f || !start_ball_chase(p)) {
    if (exit_f(t)) return;
    // From frame 39 he need not wait for the end of the motion: pressure on the carrier lets him
    // break into the run, or into the queued state if there is one.
    if (!finished(t) && t.frame > 38 && carrier_speed_under_pressure(p, p->facing, pace_limit(p, 6400))) {
      if (!has_return(p)) enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRun));
      else enter_return_state(p);
    }
  }
}

// Facing is handled by turn_facing up to contact and by turn_facing_or_swing after it. The motion
// ends with a nudge along his facing, unless the pad points 25 or more off the played line and a
// new action starts.
void row_80(Touch& t) {
  MatchPlayer* p = t.p;
  if (t.frame != 0 && past_contact(t)) {
    motion_contact_kind(p);
    turn_facing_or_swing(t);
    if (t.frame >= 26 && !on_ball(p) && start_ball_chase(p)) return;
    mark_lost(p);
    if (challenge(p)) return;
  } else {
    turn_facing(p);
  }
  player_motion_step(p);
  if (at_contact(t)) {
    const std::uint16_t d = aim_field(p);
    // The terms of t.K and t.D are added after adjust_kick_power, so the adjustment works on the
    // 1536 alone. The touch is then played with Adjust::kNone to keep it from being adjusted
    // twice.
    const std::int32_t speed = adjust_kick_power(p, d, 1536) + t.K + (on_ball(p) ? 256 * t.D : 0);
    if (play_touch(t, 1, d, speed, L(p), Adjust::kNone, Height::kPredicted, true)) {
      p->wanted_angle = aim_field(p);
      apply_marks(p, {.rt = 8, .fst = -st(4)});
    }
  }
  if (exit_n(p)) return;
  if (finished(t)) {
    if (on_ball(p) && !has_return(p) && pad_given() && gap(pad_direction(p), p->wanted_angle) >= 25 &&
        t.frame >= t.len - 10 && choose_on_ball_action(p))
      return;
    nudge_ball(p, p->facing);
    end_touch_motion(p);
  }
}

void row_81(Touch& t) {
  MatchPlayer* p = t.p;
  if (past_contact(t)) {
    turn_facing_toward_aim(p, p->turn_step, 1);
    if (after_contact(t)) return;
  }
  if (at_contact(t) && ball_contact_this_frame(p, 1)) {
    const std::uint16_t d = a16(p->wanted_angle + 4608 * t.f);
    const std::int32_t power = adjust_kick_power(p, d, (t.S + 4 * t.T) / 5 - 3 * t.C - 1751);
    // One call gives two results: the lift is returned and the speed is left in
    // g_touch_kick_speed, which the kick on the next line reads. Another call in between would
    // replace that speed.
    const std::int32_t lift = touch_speed_and_lift(power + 2560, p, match_random_spread(4) + 40);
    kick_touch(t, d, g_touch_kick_speed.value, lift, Adjust::kNone, Height::kPredicted, true);
    p->wanted_angle = d;
    apply_marks(p, {.rt = 8, .fst = st(4), .tr = false});
    // Turns him the long way round, by a half turn plus the distance from his back to d. With d
    // straight behind and 16 frames left that is 0x8000 / 16 = 0x800 a frame. The floor of 2
    // frames keeps a full turn at 0x8000; over one frame 0x10000 would be cut to 0 in 16 bits.
    p->turn_step = static_cast<std::uint16_t>(divide_if_positive(
        static_cast<std::int32_t>(angle_distance(a16(p->facing - 0x8000), d)) + 0x8000,
        std::max(frames_for_motion_span(p, t.len - t.frame - 2), 2)));
  }
  if (exit_n(p)) return;
  exit_f(t);
}

// The touch is tried on every frame here, without the at_contact test of the other rows. Past
// contact the body swings by turn_step to the side of t.f while the motion carries him.
void row_82(Touch& t) {
  MatchPlayer* p = t.p;
  if (past_contact(t)) {
    p->facing = a16(p->facing + t.f * p->turn_step);
    player_motion_step(p);
  } else {
    turn_facing(p);
  }
  if (play_touch(t, 1, aim_field(p), 256, L(p), Adjust::kNone, Height::kPredicted)) {
    p->wanted_angle = aim_field(p);
    apply_marks(p, {.rt = 8, .fst = -st(4)});
  }
  if (exit_n(p) || exit_r(p)) return;
  exit_f(t);
}

void row_88(Touch& t) {
  MatchPlayer* p = t.p;
  // Up to frame 10, a player without a pad direction may still drop this touch for another action,
  // before anything has been played.
  if (t.frame <= 10 && !pad_given() && choose_on_ball_action(p)) return;
  turn_facing_or_swing(t);
  if (at_contact(t)) {
    p->wanted_angle = aim_field(p);
    // The extra push comes in only for the owner with t.D at 0, where the 384 * t.D term gives
    // nothing. Motion 566 adds 512 on top.
    std::int32_t power = E(p) + 384 * t.D + 3072 + (t.m == 566 ? 512 : 0);
    if (on_ball(p) && t.D == 0) power += X(p);
    if (play_touch(t, 1, p->wanted_angle, power, std::max(L(p), 2), Adjust::kSpeed, Height::kGround))
      apply_marks(p, {.rt = 8, .spin = spin_std(t), .fst = -st(4), .tr = false});
    // Set on the contact frame whether or not the ball was reached, so the body turns to the aim
    // after a miss too.
    set_turn_rate_for_motion(p, p->wanted_angle);
  }
  if (past_contact(t)) {
    motion_contact_kind(p);
    mark_lost(p);
    if (challenge(p)) return;
  }
  player_motion_step(p);
  if (exit_n(p)) return;
  if (!on_ball(p) && t.frame >= t.len - 10 && start_ball_chase(p)) return;
  if (exit_r(p)) return;
  exit_f(t);
}

void row_89(Touch& t) {
  MatchPlayer* p = t.p;
  // For the first 24 frames the body swings at a fixed rate. After that wanted_angle is replaced
  // each frame by the direction to the predicted ball, so the aim set at contact does not last
  // beyond frame 23.
  if (t.frame < 24) {
    p->facing = a16(p->facing + t.f * p->turn_step);
  } else {
    p->wanted_angle = angle_to_pred(p, st(8));
    turn_facing(p);
  }
  if (at_contact(t) && ball_contact_this_frame(p, 1)) {
    p->wanted_angle = aim_field(p);
    std::int32_t power = 384 * t.D + t.T + E(p) - 3 * t.C - 215;
    if (t.D == 0) power += X(p);
    power = adjust_kick_power(p, p->wanted_angle, power);
    const float vz = g_ball.m.vertical_speed;
    // A ball rising faster than 752 keeps part of its rise as lift instead of the usual term: a
    // vertical speed of -1504 gives 5.6, cut to 5.
    if (vz < -752.0f) {
      kick_touch(t, p->wanted_angle, power, static_cast<std::int32_t>(-vz * 0.0037234044f), Adjust::kNone,
                 Height::kPredicted, true);
    } else {
      kick_touch(t, p->wanted_angle, power, L(p), Adjust::kNone, Height::kPredicted);
    }
    apply_marks(p, {.rt = 3, .spin = -7 * t.C - 2048});
  }
  if (past_contact(t)) {
    player_motion_step(p);
    mark_lost(p);
    // Both of the last touches are his, a deflection followed by control, so they count as one
    // possession and he is made the owner.
    if (g_ball_play.touch_ids[0] == p->id && g_ball_play.touch_ids[1] == p->id &&
        g_ball.state_history[1] == kBallDeflected && g_ball.state_history[0] == kBallControlled)
      g_ball_play.ball_owner = p->id;
    if (challenge(p)) return;
  }
  if (exit_n(p) || exit_r(p)) return;
  // A queued state can replace the touch only in its first four frames and when body and movement
  // agree; motion 106 then leads into it.
  if (on_ball(p) && aligned(p) && has_return(p) && t.mframe <= 4.0f) {
    if (t.mp) set_motion(t.mp, 106, 2);
    p->move_angle = p->facing;
    enter_return_state(p);
    return;
  }
  if (exit_f(t)) {
    exit_r(p);
    return;
  }
  exit_r(p);
}

void row_96(Touch& t) {
  MatchPlayer* p = t.p;
  change_player_stamina(p, -100);
  if (t.count < t.contact) steer_to_ball_at_key_frame(p, static_cast<float>(2 * key_frame_of(t.m)));
  turn_facing_or_swing(t);
  if (past_contact(t)) {
    motion_contact_kind(p);
    mark_lost(p);
    if (challenge(p)) return;
  }
  player_motion_step(p);
  // Unlike row_69, the player follows the shifted line too: wanted_angle takes d, so ball and
  // runner stay together.
  const std::uint16_t d = a16(aim_field(p) + 1536 * t.f);
  if (at_contact(t) && ball_contact_this_frame(p, 1)) {
    kick_touch(t, d, adjust_kick_power(p, d, 2560), L(p), Adjust::kNone, Height::kPredicted, true);
    p->wanted_angle = d;
    apply_marks(p, {.cp = false, .f4 = false, .spin = spin_std(t), .fst = -st(2)});
  }
  if (exit_n(p)) return;
  // A pad pointing more than 31 away from the played line may start the next action in the last
  // six frames, sooner than the motion's own end.
  if (on_ball(p) && !has_return(p) && pad_given() && gap(pad_direction(p), p->wanted_angle) > 31 &&
      t.frame >= t.len - 6 && choose_on_ball_action(p))
    return;
  if (exit_f(t)) return;
  exit_r(p);
}

void row_104(Touch& t) {
  MatchPlayer* p = t.p;
  change_player_stamina(p, -100);
  turn_facing(p);
  // From here the ball is nudged along his facing each frame while he turns toward its predicted
  // spot, so the two stay together through the rest of the motion.
  if (t.mframe > 29.0f && on_ball(p)) {
    p->wanted_angle = angle_to_pred(p, st(8));
    nudge_ball(p, p->facing);
  }
  // The challenge is tested on every frame, not just after contact as in most rows, so he can be
  // tackled while winding up.
  if (challenge(p)) return;
  if (past_contact(t)) {
    player_motion_step(p);
    mark_lost(p);
  }
  if (at_contact(t) && ball_contact_this_frame(p, 1)) {
    kick_touch(t, aim_field(p), adjust_kick_power(p, aim_field(p), 2048), L(p), Adjust::kNone, Height::kPredicted,
               true);
    p->wanted_angle = aim_field(p);
    // This row does not call apply_marks, so the count of frames since the touch is set back by
    // hand.
    g_loose_ball.frames_since_touch = 0.0f;
    p->turn_step = span_step(t, p->wanted_angle);
  }
  exit_n(p);
  if (on_ball(p) && !has_return(p) && pad_given() && gap(pad_direction(p), p->facing) > 32 && t.mframe >= 44.0f &&
      choose_on_ball_action(p)) {
    if (MotionPlayer* mp = motion_player_of(*p)) reblend_motion(mp, 8);
    return;
  }
  if (finished(t)) {
    action_kind(p) = 2;
    set_motion_at_ratio(t.mp, 554, 5712);
    reblend_motion(t.mp, 4);
    if (!has_return(p)) enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
    else enter_return_state(p);
  }
}

// 112 and 116: the touches that hand over to a redirect. The 116 touch goes
// a little short of a quarter turn to the side of the wanted direction: the
// start mirrors motion 79 when the wanted direction lies on the falling side
// of his facing (plain when on the rising side) and aims him a quarter turn
// toward it, so the touch turns with the mirror, the way the start's second
// aim points (the other sign sent the ball a quarter turn the other way,
// away from where he goes).
void row_112_116(Touch& t, bool first) {
  MatchPlayer* p = t.p;
  // The 112 touch turns only up to contact and again from frame 28; in between the body keeps its
  // facing. The 116 touch does not turn here at all.
  if (first && !finished(t) && (t.count < t.contact || t.frame >= 28)) turn_facing(p);
  if (at_contact(t)) {
    // 15360 is 1024 short of the quarter turn of 16384. From a facing of 0 with t.f at 1, the 116
    // ball leaves at 15360; the 112 ball simply takes the wanted direction.
    const std::uint16_t d = first ? p->wanted_angle : a16(p->facing + 15360 * t.f);
    const std::int32_t base = first ? (t.S + 3 * t.T) / 4 - 3 * t.C + 1065 : (3 * t.T + t.S) / 4 - 3 * t.C + 809;
    if (play_touch(t, 1, d, adjust_kick_power(p, d, base) + E(p), L(p), Adjust::kNone, Height::kPredicted))
      apply_marks(p, {.spin = spin_std(t), .ak0 = true, .tr = false});
  }
  if (past_contact(t)) {
    mark_lost(p);
    if (challenge(p)) return;
  }
  player_motion_step(p);
  if (exit_n(p)) return;
  if (first && exit_r(p)) return;
  if (t.frame > 27 && start_button_turn(p)) return;
  if (first && !on_ball(p) && t.frame > 24 && start_ball_chase(p)) return;
  if (!finished(t)) return;
  play_next_motion_blended(t.mp);
  // Kept for the outside turn that follows, which would otherwise have no record of the direction
  // he left the touch in.
  exit_angle(p) = p->move_angle;
  if (!first) t.mp->mirror = static_cast<std::uint8_t>(t.mp->mirror ^ 1);
  // The 112 touch has already offered the queued state through exit_r, so it goes straight to the
  // outside turn. The 116 touch looks for a queued state here and, if there is one, first lines
  // the body up with the movement.
  if (first || !has_return(p)) {
    p->wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps);
    reset_kick_gauge(p);
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kOutsideTurn));
  } else {
    p->facing = p->move_angle;
    enter_return_state(p);
  }
}

// 128 and 144: touches followed by nudges.
void row_128_144(Touch& t, bool first) {
  MatchPlayer* p = t.p;
  turn_facing(p);
  if (past_contact(t)) {
    player_motion_step(p);
    mark_lost(p);
    // After the strike the ball is guided frame by frame, along his facing for 128 and along its
    // own direction for 144. The later start of 144 leaves its touch alone a little longer.
    if (t.mframe > (first ? 10.0f : 14.0f)) nudge_ball(p, first ? p->facing : ball_dir());
    if (challenge(p)) return;
  }
  if (at_contact(t)) {
    // The two differ only in the fixed part, which makes the 128 touch 1280 stronger.
    const std::int32_t power = 512 * t.D + 5 * t.P + E(p) + X(p) - 5 * t.C + (first ? 4992 : 3712);
    if (play_touch(t, 2, p->wanted_angle, power, L(p), Adjust::kSpeed, Height::kPredicted)) {
      apply_marks(p, {.rt = 4, .tr = false});
      // Turns a fifth faster than needed, so a step of 1000 becomes 1200 and the body is round
      // before the motion ends.
      if (!first) p->turn_step = static_cast<std::uint16_t>(span_step(t, p->wanted_angle) * 12 / 10);
    }
    if (first) {
      // The ball has already left along the old angle; only the player's own line is moved, 1024
      // against the side of t.f.
      p->wanted_angle = a16(p->wanted_angle - 1024 * t.f);
      set_turn_rate_for_motion(p, p->wanted_angle);
    }
  }
  if (exit_n(p)) return;
  if (first) {
    // The 128 touch has no early way out from here on; it plays to its end and then goes to the
    // queued state or a fresh run.
    if (!finished(t)) return;
    nudge_ball(p, p->facing);
    play_next_motion(t.mp);
    follow_up_delay(p) = static_cast<std::uint8_t>(st(8));
    if (!enter_return_state_if_queued(p)) enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
    return;
  }
  if (on_ball(p) && aligned(p) && has_return(p) && t.count < t.contact) {
    set_motion_at_ratio(t.mp, 51, 9282);
    enter_return_state(p);
    return;
  }
  if (!has_return(p) && t.mframe > 16.0f && choose_on_ball_action(p)) return;
  if (finished(t)) {
    nudge_ball(p, ball_dir());
    end_touch_motion(p);
  }
}

// 136 and 152: the turning touches; 160 the flick-on.
void row_136_152_160(Touch& t, int s) {
  MatchPlayer* p = t.p;
  if (s == 136 && on_ball(p) && t.mframe > 34.0f) p->wanted_angle = angle_to_pred(p, st(8));
  // In the 160 motion the facing is held for frames 17 to 19, right after the strike at frame 16.
  if (s != 160 || t.frame < 17 || t.frame > 19) turn_facing(p);
  // The flick-on strikes at a fixed motion frame and the turning touches at their contact frame.
  // Either way the ball must really be within contact, or no kick is made.
  const bool strike = s == 160 ? t.mp && motion_at_frame(t.mp, 16) && ball_contact_this_frame(p, 2)
                               : at_contact(t) && ball_contact_this_frame(p, 2);
  if (strike) {
    std::uint16_t d;
    std::int32_t power;
    if (s == 160) {
      const std::int32_t base = turn_base(t, 2432, false);
      power = (base + E(p) + 512 * t.D + 512) * 9 / 10;
      d = a16(p->wanted_angle + 4096 * t.f);
    } else {
      // The turn is limited to a quarter from his facing: an aim 0x6000 away is played at 0x4000.
      p->wanted_angle = turn(aim_field(p), p->facing, 0x4000);
      const std::uint32_t g = gap(p->facing, p->wanted_angle);
      // From here on aim_field holds the size of the turn and no longer a direction, so the aim
      // must not be read from it after the strike.
      aim_field(p) = static_cast<std::uint16_t>(g);
      d = p->wanted_angle;
      // A wide turn costs power. At a gap of 32 or more the 136 touch loses its whole 2560, and
      // the 152 touch goes from 1536 above the base to 512 below it.
      if (s == 136) power = 512 * t.D + turn_base(t, 2432, false) + E(p) + 2560 - (g >= 32 ? 2560 : 0);
      else power = E(p) + 512 * t.D + turn_base(t, 2048, true) + 1536 - (g >= 32 ? 2048 : 0);
    }
    kick_touch(t, d, power, L(p), Adjust::kSpeed, Height::kPredicted);
    if (s == 160) {
      p->wanted_angle = d;
      apply_marks(p, {.rt = 8, .spin = spin_std(t), .tr = false});
      p->turn_step = static_cast<std::uint16_t>(turn_rate_to_motion_end(p, d));
    } else {
      apply_marks(p, {.rt = 8, .spin = -7 * t.C - 2048});
      if (s == 136) simulate_ball_frames(st(24));
    }
  }
  const bool past = s == 160 ? t.mframe > 16.0f : past_contact(t);
  if (past) {
    if (s == 160) mark_lost(p);
    player_motion_step(p);
    if (s != 160) mark_lost(p);
    if (challenge(p)) return;
    // From frame 21 a turning touch may break into the run. The facing is set to the movement
    // first, as the turn may not be complete.
    if (s != 160 && t.frame > 20 && carrier_speed_under_pressure(p, p->facing, pace_limit(p, 6400))) {
      p->facing = p->move_angle;
      if (!has_return(p)) enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRun));
      else enter_return_state(p);
      return;
    }
  }
  if (exit_n(p)) return;
  exit_f(t);
}

// A touch in two parts: at contact the ball is caught and held, and at motion frame 9 it is played
// on. After a miss action_kind becomes 3 and, as he does not control the ball, the second part is
// left out.
void row_176(Touch& t) {
  MatchPlayer* p = t.p;
  turn_facing(p);
  if (after_contact(t)) return;
  if (at_contact(t)) {
    if (ball_contact_this_frame(p, 1)) {
      ball_caught(p);
      g_ball.hold_frames = static_cast<std::uint8_t>(st(6));
      p->wanted_angle = aim_field(p);
    } else {
      action_kind(p) = 3;
    }
  }
  if (t.mp && motion_at_frame(t.mp, 9) && g_ball_play.ball_controller == p->id) {
    // The kick goes 1536 against the side of t.f, while he himself keeps to the aim.
    const std::uint16_t d = a16(p->wanted_angle - 1536 * t.f);
    kick_touch(t, d, t.T + 512 * t.D + E(p) - 3 * t.C - 727, L(p), Adjust::kSpeed, Height::kPredicted);
    p->wanted_angle = aim_field(p);
    apply_marks(p, {.cp = false, .f4 = false, .rt = 8, .spin = spin_std(t)});
  }
  if (exit_n(p)) return;
  // From frame 36 he already moves along the wanted line, and a queued state need not wait for the
  // motion to end.
  if (t.mframe >= 36.0f) {
    p->move_angle = p->wanted_angle;
    if (has_return(p)) {
      enter_return_state(p);
      return;
    }
  }
  if (exit_r(p)) return;
  exit_f(t);
}

// 208 and 213: the play-back touches.
void row_208_213(Touch& t, bool first) {
  MatchPlayer* p = t.p;
  turn_facing(p);
  // Lets the 208 touch be played ahead of its contact frame when he does not own the ball and it
  // was played no more than st(16) frames ago.
  const bool late = !on_ball(p) && t.count < t.contact && static_cast<float>(st(16)) >= ball_free_frames();
  if ((first && late) || at_contact(t)) {
    if (ball_contact_this_frame(p, 1)) {
      std::uint16_t d = a16(p->wanted_angle + (first && t.m == 507 ? 1024 * t.f : 0));
      std::int32_t power = first ? adjust_kick_power(p, d, 768 * t.D + t.T + E(p) - 3 * t.C - 215)
                                 : adjust_kick_power(p, p->wanted_angle, E(p) + 768 * t.D + t.T - 3 * t.C - 215);
      std::int32_t lt = L(p);
      // A touch ahead of its frame is rougher: the direction scatters, and lift and power each
      // grow by 0 to 19 percent with separate draws. A lift of 40 with a draw of 10 becomes 44.
      if (first && late && !at_contact(t)) {
        d = a16(d + match_random_spread(2048));
        lt = lt * (100 + match_random_below(20)) / 100;
        power = power * (100 + match_random_below(20)) / 100;
      }
      std::int32_t lift = touch_speed_and_lift(power, p, lt);
      if (first && t.m == 507) {
        motion_contact_point(p, t.m, 0, p->facing, static_cast<std::uint8_t>(t.f < 0));
        // The ball is more than 8 below the contact bone, so it is pressed down: 20 below gives -2
        // - 5 = -7.
        if (pred_y(0) > g_bone_world_position.y + 8.0f)
          lift = static_cast<std::int32_t>(-2.0f - (pred_y(0) - g_bone_world_position.y) / 4.0f);
      }
      kick_touch(t, d, g_touch_kick_speed.value, lift, Adjust::kNone, first ? Height::kPredicted : Height::kAfter, true);
      apply_marks(p, {.rt = 8, .spin = first ? spin_std(t) : -2048 - match_random_below(1024), .tr = false});
      // With t.D above 0 the motion changes to its follow-on. The contact frame goes to 255, out
      // of reach of the frame count, so the new motion does not strike a second time.
      if (t.D > 0 && t.mp) {
        if (first && t.m == 744) {
          set_motion(t.mp, 474, 0);
          contact_frame(p) = 255;
        } else if (!first) {
          set_motion(t.mp, 473, 2);
          contact_frame(p) = 255;
          p->wanted_angle = a16(p->wanted_angle + 3072 * t.f);
        }
      }
      set_turn_rate_for_motion(p, p->wanted_angle);
    }
  }
  const std::uint16_t now = motion_of(p);
  // The motion is read again because it may have changed a moment ago, while t.m still holds the
  // old one. With the contact frame at 255 past_contact no longer tells that the ball was played,
  // so motions 473 and 474 are tested by number.
  if (past_contact(t) || now == 474 || now == 473) {
    player_motion_step(p);
    if (!first && t.mframe > 21.0f) nudge_ball(p, ball_dir());
    mark_lost(p);
    if (challenge(p)) return;
  }
  if (!exit_n(p)) {
    if (first) {
      if (on_ball(p) && aligned(p) && p->control_kind == 0) {
        if (has_return(p) && t.frame <= 4) {
          enter_return_state(p);
          return;
        }
        if (exit_w(t) || exit_f(t)) return;
      }
    } else if (exit_w(t)) {
      return;
    }
  }
  if (exit_r(p)) return;
  // A played-out play-back touch ends its motion for anybody: a computer
  // player or one off the ball has no other way out of it, and would stand
  // on its last frame beside a loose ball.
  exit_f(t);
}

void row_216(Touch& t) {
  MatchPlayer* p = t.p;
  // Motion 737 turns at the fixed turn_step set at its strike, the others by the usual turn.
  if (t.m == 737) turn_facing_toward_aim(p, p->turn_step, 0);
  else turn_facing(p);
  if (at_contact(t)) {
    p->wanted_angle = aim_field(p);
    // With t.D at 0 the extra push takes the place of the 384 * t.D term; motion 737 then gives up
    // 512.
    std::int32_t power = 384 * t.D + t.T + E(p) - 3 * t.C - 215;
    if (t.D == 0) power += X(p);
    if (t.m == 737) power -= 512;
    if (play_touch(t, 1, p->wanted_angle, power, L(p), Adjust::kSpeed, Height::kPredicted)) {
      apply_marks(p, {.rt = 8, .spin = spin_std(t), .tr = t.m != 737});
      // 40960 is five eighths of a full turn, spread over what is left of the motion: 20 frames
      // give 2048 a frame.
      if (t.m == 737)
        p->turn_step = static_cast<std::uint16_t>(
            divide_if_positive(40960, frames_for_motion_span(p, motion_length(737) - t.frame - 2)));
    }
  }
  if (after_contact(t)) return;
  if (exit_n(p)) return;
  // Within the first four motion frames a queued state takes over at once, with motion 554 as the
  // bridge and his movement set to the way he faces.
  if (on_ball(p) && has_return(p) && t.mframe <= 4.0f) {
    set_motion_at_ratio(t.mp, 554, 714);
    p->move_angle = p->facing;
    enter_return_state(p);
    return;
  }
  exit_f(t);
}

// 240 and 241: the redirect touches.
bool row_240_241(Touch& t, bool hold) {
  // Returns true on every path. The 240 form redirects the ball at contact, the 241 form holds it
  // and lets it go later. If he loses the ball during the hold, he stumbles or eases off.
  MatchPlayer* p = t.p;
  turn_facing(p);
  if (past_contact(t) && t.frame != 0) {
    player_motion_step(p);
    mark_lost(p);
    if (challenge(p)) return true;
  }
  // Motions 96 and 97 have no strike of their own; the ball is only nudged along the way it
  // already rolls.
  if (!hold && (t.m == 96 || t.m == 97)) {
    nudge_ball(p, ball_dir());
  } else if (!hold && at_contact(t) && ball_contact_this_frame(p, 1)) {
    // Taken before the switch, because motions 93 and 95 then change wanted_angle. That moves only
    // the player's line, and the ball still goes along d.
    const std::uint16_t d = p->wanted_angle;
    const std::int32_t run = t.K + (t.S + 4 * t.T) / 5 - 3 * t.C;
    std::int32_t power;
    // The motion sets the strength: 90 adds 2345 to the running part while 92 takes 727 off.
    // Motion 93 leaves the running part out and plays a fixed 3072.
    switch (t.m) {
      case 90: power = run + 2345; break;
      case 91: power = run + 1321; break;
      case 92: power = run - 727; break;
      case 93: power = 3072; p->wanted_angle = p->facing; break;
      case 95: power = run + 809; p->wanted_angle = a16(p->wanted_angle - 4608 * t.f); break;
      default: power = run + 3881; break;
    }
    kick_touch(t, d, power + 256 * t.D, L(p), Adjust::kSpeed, Height::kPredicted);
    apply_marks(p, {.rt = 16, .spin = -2048 - match_random_below(1024), .fst = st(2)});
    set_motion_rate_from_ability(p, t.mp ? t.mp->rate * 1.1f : 1.1f);
  } else if (hold) {
    if (at_contact(t) && ball_contact_this_frame(p, 1)) {
      g_ball_play.ball_controller = p->id;
      ball_caught(p);
      g_ball.hold_frames = static_cast<std::uint8_t>(st(6));
    }
    // The release needs him to be still in control at frame 30. It uses kick_ball directly, so the
    // ownership and the carry event are set here by hand.
    if (t.mp && motion_at_frame(t.mp, 30) && g_ball_play.ball_controller == p->id) {
      kick_ball(p, p->facing, adjust_kick_power(p, p->facing, 1024), 2);
      g_ball_play.ball_owner = p->id;
      post_carry_event(p);
      apply_marks(p, {.rt = 16, .spin = -2048 - match_random_below(1024), .fst = -st(2), .tr = false});
    }
  }
  exit_n(p);
  if (exit_r(p)) return true;
  if (hold) {
    if (past_contact(t) && t.frame != 0 && !on_ball(p)) {
      // A rescaled value of 70 leaves 30 for the chance to ease off; at 40 or below nothing is
      // left and he stumbles.
      if (!match_random_chance(static_cast<std::int32_t>(rescale_percent(ab(p, 1, 0), 50)) - 40)) {
        start_touch_stumble(p);
        if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(mp->mirror ^ 1);
        t.end_frame = true;  // the frame ends without the common end
        return true;
      }
      enter_state(p, kActEaseOff, kSubEntry);
      return true;
    }
    if (t.frame >= 24 && !has_return(p) && choose_on_ball_action(p)) return true;
    exit_f(t);
    return true;
  }
  if (t.m == 93) {
    if (!on_ball(p)) {
      // The same draw as in the hold, but failing it leads to the contact reaction instead of the
      // stumble.
      const bool easy = match_random_chance(static_cast<std::int32_t>(rescale_percent(ab(p, 1, 0), 50)) - 40);
      enter_state(p, easy ? kActEaseOff : kActContactReaction, kSubEntry);
      return true;
    }
    if (!has_return(p) && t.mframe >= 2.0f * static_cast<float>(record_window_end_half(motion_record(t.m))) && choose_on_ball_action(p))
      return true;
  } else if (t.m == 96 || t.m == 97) {
    if (carrier_speed_under_pressure(p, p->move_angle, pace_limit(p, 6400))) {
      p->facing = p->move_angle;
      if (!has_return(p)) enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRun));
      else enter_return_state(p);
      return true;
    }
    // A pad direction more than 31 off the played line can start a button turn up to frame 10 and
    // a new action from frame 28; between the two the motion goes on.
    if (pad_given() && gap(pad_direction(p), p->wanted_angle) > 31) {
      if (t.frame >= 28 && choose_on_ball_action(p)) return true;
      if (t.frame <= 10 && start_button_turn(p)) return true;
    }
  }
  exit_f(t);
  return true;
}

}  // namespace

// Picks the row by sub_state. True means the row has handled this frame, even if it moved the
// player to another state; false tells the caller that the sub-state is not one of these. A new
// row needs its own case here, or its touch is never run.
bool run_late_touch_row(MatchPlayer* p, Touch& t) {
  switch (p->sub_state) {
    case 64: row_64(t); return true;
    case 68: row_68(t); return true;
    case 69: row_69(t); return true;
    case 80: row_80(t); return true;
    case 81: row_81(t); return true;
    case 82: row_82(t); return true;
    case 88: row_88(t); return true;
    case 89: row_89(t); return true;
    case 96: row_96(t); return true;
    case 104: row_104(t); return true;
    case 112: row_112_116(t, true); return true;
    case 116: row_112_116(t, false); return true;
    case 128: row_128_144(t, true); return true;
    case 144: row_128_144(t, false); return true;
    case 136: case 152: case 160: row_136_152_160(t, p->sub_state); return true;
    case 176: row_176(t); return true;
    case 208: row_208_213(t, true); return true;
    case 213: row_208_213(t, false); return true;
    case 216: row_216(t); return true;
    case 240: return row_240_241(t, false);
    case 241: return row_240_241(t, true);
    default: return false;
  }
}
