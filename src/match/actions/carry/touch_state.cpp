// Action state 2, the timed touch. The frame step:
//   1. head-look mode 1;
//   2. the late-touch test (a touch of sub-state 208 may come early);
//   3. stamina;
//   4. the dash count: frames with the dash held from the contact frame on,
//      at most 8;
//   5. the row of the sub-state (the touches 0..60 here, 64..241 in
//      touch_rows.cpp, the first-touch control 210..212 with the receiving
//      code): its steering before the contact, the touch at the contact
//      frame, the step after the contact and its exits;
//   6. the common end: the action kind of a player who lost the ball, the
//      power gauge, the active player's ball check, the dribble touch, the
//      target point and the goal frame.
// A row plays the ball at most once: after the touch the frame count has
// passed the contact frame, and a motion change sets the contact frame to
// 255, which the frame count never reaches.
#include "match/actions/carry/touch_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/carry/on_ball_local.h"
#include "match/actions/carry/on_ball_run_services.h"
#include "match/actions/carry/on_ball_touches.h"
#include "match/actions/carry/touch_state_local.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/touch_terms.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/rule_event.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

using namespace on_ball_local;

namespace touch_state_local {

namespace {
}  // namespace

// Takes one snapshot per frame, so a row computes its power from the speeds as they stood before
// its own steering or motion step changed them. With no motion player the count is 0 and the side
// sign is 1.
Touch read_touch(MatchPlayer* p) {
  Touch t{};
  t.p = p;
  t.mp = motion_player_of(*p);
  t.m = motion_of(p);
  t.mframe = motion_frame_of(p);
  t.frame = static_cast<int>(t.mframe);
  t.count = t.mp ? t.mp->played : 0;
  t.contact = contact_frame(p);
  t.len = motion_length(t.m);
  // The side sign flips angle offsets for mirrored motions: an offset written as + 512 * t.f
  // becomes -512 when the motion is mirrored, so each row needs only one formula for both feet.
  t.f = (t.mp && t.mp->mirror) ? -1 : 1;
  t.S = p->speed;
  t.T = target_speed(p);
  t.U = p->top_speed;
  t.K = p->action_param_d;
  t.D = dash_count(p);
  t.h = p->speed_cap;
  t.P = static_cast<std::int32_t>(rescale_percent(ab(p, 2, 21), 40));
  t.C = static_cast<std::int32_t>(rescale_percent(ab(p, 2, 14), 40));
  return t;
}

// The contact tests compare the played count, whereas most exit windows compare t.frame or
// t.mframe, the motion's own frame. The two are read from different sources, so a limit written
// for one should not be moved to the other.
bool at_contact(const Touch& t) { return t.count == t.contact; }
bool past_contact(const Touch& t) { return t.count > t.contact; }
bool on_ball(const MatchPlayer* p) { return g_ball_play.ball_owner == p->id; }
bool has_return(const MatchPlayer* p) { return has_return_state(p); }
void turn_facing(MatchPlayer* p) { turn_facing_to_wanted(p, p->turn_step); }
// Within a gap of 96 the player turns toward the wanted angle. Beyond it the facing goes round by
// turn_step on the motion's side, whatever the direction of the wanted angle, so the body follows
// the animated swing.
void turn_facing_or_swing(const Touch& t) {
  if (gap(t.p->facing, t.p->wanted_angle) <= 96) turn_facing(t.p);
  else t.p->facing = a16(t.p->facing + t.f * t.p->turn_step);
}

// Plays the ball without testing contact; the caller must have done that. Unless direct_lift is
// set, power and lift term are first converted together, and the resulting speed is picked up from
// g_touch_kick_speed, so that read has to follow the conversion directly.
void kick_touch(const Touch& t, std::uint16_t direction, std::int32_t power, std::int32_t lift_term, Adjust adjust,
                Height height, bool direct_lift) {
  MatchPlayer* p = t.p;
  if (height == Height::kPredicted) g_ball.m.y = pred_y(0);
  else if (height == Height::kGround) g_ball.m.y = kBallRestHeight;
  std::int32_t lift = lift_term;
  std::int32_t speed = power;
  if (!direct_lift) {
    lift = touch_speed_and_lift(power, p, lift_term);
    speed = g_touch_kick_speed.value;
  }
  // Adjust::kSpeed corrects the converted speed. Rows that already passed their power through
  // adjust_kick_power use Adjust::kNone, otherwise the correction would be applied twice.
  if (adjust == Adjust::kSpeed) speed = adjust_kick_power(p, direction, speed);
  kick_ball(p, direction, speed, lift);
  g_ball_play.ball_owner = p->id;
  post_carry_event(p);
  // kAfter lets kick_ball work from the ball's old height and sets the predicted height only
  // afterwards; kPredicted and kGround move the ball before the kick.
  if (height == Height::kAfter) g_ball.m.y = pred_y(0);
}

// The frame test comes first, so ball contact is queried only on the contact frame. False means
// that nothing was kicked and the owner is unchanged, and callers then leave out the marks that
// belong to a played touch.
bool play_touch(const Touch& t, int mode, std::uint16_t direction, std::int32_t power, std::int32_t lift_term,
                Adjust adjust, Height height, bool direct_lift) {
  if (!at_contact(t) || !ball_contact_this_frame(t.p, mode)) return false;
  kick_touch(t, direction, power, lift_term, adjust, height, direct_lift);
  return true;
}

// Writes the after-effects of a touch. A negative rt keeps the present retouch lock and kKeepSpin
// keeps the spin, while frames_since_touch is overwritten on each call.
void apply_marks(MatchPlayer* p, const Marks& k) {
  if (k.cp) set_ball_contact_part(p);
  if (k.f4) g_ball.m.flight_state = 4;
  if (k.rt >= 0) g_ball.retouch_lock = static_cast<std::uint8_t>(st(k.rt));
  if (k.spin != kKeepSpin) g_ball.m.spin = k.spin;
  g_loose_ball.frames_since_touch = static_cast<float>(k.fst);
  if (k.ak0) action_kind(p) = 0;
  // The turn rate is derived from wanted_angle, so a row that changes the angle after the kick
  // must do so before calling apply_marks, or pass tr = false and set turn_step itself.
  if (k.tr) set_turn_rate_for_motion(p, p->wanted_angle);
}

// The spin grows more negative with t.C: at 40 it is -7 * 40 - 1536 = -1816.
std::int32_t spin_std(const Touch& t) { return -7 * t.C - 1536; }

void mark_lost(MatchPlayer* p) {
  if (!on_ball(p)) action_kind(p) = 3;
}
bool challenge(MatchPlayer* p) { return try_body_challenge(p) != 0; }

// True means that a body challenge has taken over and the row must return at once. False covers
// both the frames up to the contact and a later frame without a challenge. It already steps the
// motion, so the caller must not step it again after the contact.
bool after_contact(const Touch& t) {
  if (!past_contact(t)) return false;
  player_motion_step(t.p);
  mark_lost(t.p);
  return challenge(t.p);
}

bool exit_n(MatchPlayer* p) { return start_ball_action(p, 3) != 0; }
// Two windows allow a new decision when nothing is queued: the first ten frames if the pad is
// idle, and the last ten with or without pad input. With a length of 40, the second opens at frame
// 31.
bool exit_q(const Touch& t) {
  if (has_return(t.p)) return false;
  if (!((t.frame <= 10 && !pad_given()) || t.frame > t.len - 10)) return false;
  return choose_on_ball_action(t.p);
}
bool exit_f(const Touch& t) {
  if (!t.mp || !motion_finished(t.mp)) return false;
  end_touch_motion(t.p);
  return true;
}
bool exit_r(MatchPlayer* p) { return resume_interrupted_action(p) != 0; }
// Drops the touch for standing only before the contact and with an idle pad; a queued return state
// blocks it.
bool exit_w(const Touch& t) {
  if (has_return(t.p) || t.count >= t.contact || pad_given()) return false;
  enter_state(t.p, kActStand, kSubEntry);
  return true;
}
// After frame n, a carrier under pressure leaves the touch early. The facing is aligned with the
// movement first, because the state entered next starts from it; a queued return state goes before
// a fresh run.
bool exit_p(const Touch& t, int n) {
  MatchPlayer* p = t.p;
  if (t.frame <= n || !carrier_speed_under_pressure(p, p->facing, pace_limit(p, 6400))) return false;
  p->facing = p->move_angle;
  if (!has_return(p)) enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRun));
  else enter_return_state(p);
  return true;
}
// Ends a touch straight into running. The next motion is started before the state change, and
// without a queued state the running sub-state depends on whether the player still owns the ball.
void run_on(const Touch& t) {
  MatchPlayer* p = t.p;
  if (t.mp) play_next_motion_blended(t.mp);
  p->move_angle = p->facing;
  last_ball_angle(p) = p->wanted_angle;
  if (has_return(p)) enter_return_state(p);
  else enter_state(p, kActRunWithBall, on_ball(p) ? sub_code(RunWithBallStep::kFreshRunClear) : kSubEntry);
}

}  // namespace touch_state_local

using namespace touch_state_local;

namespace {

constexpr std::int32_t kLiftUnit = 188;
constexpr std::uint32_t kPlayOn = 0x200;
constexpr std::uint32_t kDash = 0x800;

std::uint16_t angle_to_pred(const MatchPlayer* p, int k) { return angle_to_point(p->x, p->z, pred_x(k), pred_z(k)); }
bool aligned(const MatchPlayer* p) { return gap(p->facing, p->move_angle) <= 32; }
std::uint32_t pad_gap(const MatchPlayer* p) { return gap(pad_direction(p), p->facing); }
// The ball at the current frame lies above the contact point by more than n.
bool ball_above_contact_point(const MatchPlayer* p, std::uint16_t m, int n) {
  // The contact point comes back through g_bone_world_position, so this call must come directly
  // before the comparison. Smaller y is higher, hence the subtraction of n.
  motion_contact_point(p, m, 0, p->facing, static_cast<std::uint8_t>(motion_player_of(*p) ? motion_player_of(*p)->mirror : 0));
  return pred_y(0) < g_bone_world_position.y - static_cast<float>(n);
}
bool ball_above_reach(const MatchPlayer* p) { return pred_y(0) < reach(p, 64); }

// The dash bonus of the sub-states 48, 49, 50 and 60.
void dash_bonus_rule(MatchPlayer* p) {
  std::int32_t& k = p->action_param_d;
  if (!held(p, kDash) || k >= 2048) return;
  k += 256;
  if (k < 1536) k += 1536;
}

// B: back to the queued action early.
template <typename Change>
bool exit_b(const Touch& t, int limit, Change change) {
  MatchPlayer* p = t.p;
  if (!on_ball(p) || !aligned(p) || !has_return(p) || t.frame > limit) return false;
  change();
  enter_return_state(p);
  return true;
}

void row_0_4(Touch& t) {
  MatchPlayer* p = t.p;
  // From frame 16 on the wanted angle follows the predicted ball instead of the touch direction.
  // Motion 742 also ties its turn step to the playback rate, so that turning keeps pace with a
  // faster or slower motion.
  if (t.frame > 15) {
    p->wanted_angle = angle_to_pred(p, st(8));
    if (t.m == 742 && t.mp) p->turn_step = static_cast<std::uint16_t>(t.mp->rate * 640.0f);
  }
  turn_facing(p);
  if (past_contact(t)) {
    player_motion_step(p);
    mark_lost(p);
  }
  // With P 20, C 20, S 3000, T 5000 and K 0 this gives 100 + 4000 - 100 + 1408 = 5408. A motion
  // other than 743 with a dash count of 2 then adds 512 + 384, making 6304.
  std::int32_t power = 5 * t.P + (t.S + t.T) / 2 + t.K - 5 * t.C + 1408;
  if (t.m == 743 && ball_above_reach(p)) power -= 1024;
  std::uint16_t d;
  // Motion 743 sends the ball to the opposite side of the wanted angle from the others. Its extra
  // 1024 is cancelled by the deduction above when the ball is above reach, leaving only the dash
  // part.
  if (t.m == 743) {
    d = a16(p->wanted_angle - 768 * t.f);
    power += 1024 + 192 * t.D;
  } else {
    d = a16(p->wanted_angle + 512 * t.f);
    power += 512 + 192 * t.D;
  }
  // The touch age starts at minus the dash count, so a touch with a count of 3 begins at -3 and
  // takes three more frames to reach zero.
  if (play_touch(t, 2, d, power, touch_lift_term(p), Adjust::kSpeed, Height::kPredicted))
    apply_marks(p, {.rt = 8, .spin = spin_std(t), .fst = -t.D});
  if (exit_n(p)) {
    exit_r(p);
    return;
  }
  if (exit_b(t, 4, [&] {
        start_motion(p, 0, 0);
        reduce_player_speed(p, 1024);
      }))
    return;
  if (t.mp && motion_finished(t.mp)) {
    end_touch_motion(p);
    p->move_angle = p->facing;
  }
  exit_r(p);
}

// The row first offers a switch to a side touch, which must happen at least st(2) counts before
// the contact, since a new motion brings its own contact frame. The kick, the motion step and the
// exits follow in that order.
void row_8(Touch& t) {
  MatchPlayer* p = t.p;
  turn_facing(p);
  note_turn_request(p);
  if (t.count <= t.contact - st(2) && try_side_touch_switch(p)) return;
  if (at_contact(t)) {
    p->wanted_angle = aim_field(p);
    // Below run speed only the target speed counts. At or above it a quarter of the current speed
    // is mixed in: T 6000 and S 4000 give 5500.
    std::int32_t base = t.T < p->run_speed ? 5 * t.P + t.T - 5 * t.C + 2432
                                           : 5 * t.P + (3 * t.T + t.S) / 4 - 5 * t.C + 2432;
    // A requested turn and the motions 69 and 70 shorten the touch and get neither the error push
    // nor the dash bonus. Motion 70 is reduced twice: 5000 becomes 4500 here and 3915 below.
    if (turn_request(p) || t.m == 69 || t.m == 70) base = base * 9 / 10;
    else base += touch_error_push(p) + (t.m == 61 ? 512 : 256) * t.D;
    if (t.m == 62) base = base * 95 / 100;
    else if (t.m == 70) base = base * 87 / 100;
    else if (t.m == 553) base = base * 120 / 100 + 1024;
    std::int32_t power = base + touch_extra_push(p) + t.K;
    std::int32_t lift;
    // A fast player meeting a slow ball well above the contact point plays a random lift starting
    // at 8, at full power. Otherwise a positive lift is paid for out of the power: a term of 3
    // costs 376.
    if (t.S > pace_limit(p, 4352) && ball_above_contact_point(p, t.m, 32) && ball_speed() < 4096) {
      lift = 8 + match_random_below(4);
    } else {
      lift = touch_lift_term(p);
      if (lift > 0) power -= 376 * lift / 3;
    }
    if (play_touch(t, 2, p->wanted_angle, power, lift, Adjust::kSpeed, Height::kPredicted)) {
      apply_marks(p, {.spin = -7 * t.C - 2048, .tr = false});
      // The spin is stored before the simulation so that the simulated path includes it. The
      // retouch lock and the turn step are written after it and replace whatever was set earlier.
      simulate_ball_frames(st(24));
      g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
      p->turn_step = static_cast<std::uint16_t>(turn_rate_to_motion_end(p, p->wanted_angle));
    }
  }
  // After the contact the motion step always runs; up to it, only a motion that moves the player
  // is stepped, so a standing motion does not shift him before the kick.
  if (past_contact(t)) {
    player_motion_step(p);
    mark_lost(p);
  } else if (motion_is_moving(t.m)) {
    player_motion_step(p);
  }
  if (exit_n(p)) return;
  // In the first four frames a pad direction far from the facing may still cancel the touch. After
  // frame 16 the same choice is open only to a player whose ability value is at least 90.
  if (!has_return(p) && t.frame <= 4 && pad_gap(p) > 48 && choose_on_ball_action(p)) return;
  if (exit_p(t, 14)) return;
  if (on_ball(p) && !has_return(p) && pad_given() && pad_gap(p) >= 32 && ab(p, 12, 14) >= 90 && t.frame > 16 &&
      choose_on_ball_action(p))
    return;
  // A ball that was deflected and has been free for only a few frames makes the planned touch
  // pointless, so within the first four frames the player goes back to chasing it.
  if (t.frame <= 4 && ball_free_frames() <= static_cast<float>(st(4)) && g_ball.state == kBallDeflected) {
    start_ball_chase(p);
    return;
  }
  if (t.mp && motion_finished(t.mp)) {
    p->move_angle = p->facing;
    end_touch_motion(p);
    return;
  }
  exit_r(p);
}

// Follows the same course as row_8, but with the back-side switch up to two counts before the
// contact, its own power formula and a narrower band for the early pad cancel.
void row_16(Touch& t) {
  MatchPlayer* p = t.p;
  turn_facing(p);
  if (t.count <= t.contact - 2 && try_back_side_touch_switch(p)) return;
  if (at_contact(t)) {
    p->wanted_angle = aim_field(p);
    const std::int32_t power = touch_error_push(p) + t.T + 5 * t.P + touch_extra_push(p) + t.K +
                               (t.m == 65 ? 512 : 256) * t.D - 5 * t.C + 2048;
    if (play_touch(t, 2, p->wanted_angle, power, touch_lift_term(p), Adjust::kSpeed, Height::kPredicted)) {
      apply_marks(p, {.rt = 8, .spin = -7 * t.C - 2048, .tr = false});
      simulate_ball_frames(st(24));
    }
    // The turn rate is set on the contact frame even when the ball was missed, which is why the
    // marks pass tr = false. It is then raised by an eighth: 160 becomes 180.
    set_turn_rate_for_motion(p, p->wanted_angle);
    p->turn_step = static_cast<std::uint16_t>(p->turn_step * 18 / 16);
  }
  if (past_contact(t)) {
    if (after_contact(t)) return;
  } else if (motion_is_moving(t.m)) {
    player_motion_step(p);
  }
  if (exit_n(p)) return;
  const std::uint32_t pg = pad_gap(p);
  if (!has_return(p) && t.frame <= 4 && pad_given() && pg >= 49 && pg <= 79 && choose_on_ball_action(p)) return;
  if (on_ball(p) && !has_return(p) && pad_given() && pg >= 32 && ab(p, 12, 14) >= 90 && t.mframe > 18.0f &&
      choose_on_ball_action(p)) {
    // The blend is changed after choose_on_ball_action has succeeded, so it applies to the motion
    // playing at that point.
    if (t.mp) reblend_motion(t.mp, 8);
    return;
  }
  if (t.frame <= 4 && ball_free_frames() <= static_cast<float>(st(4)) && g_ball.state == kBallDeflected) {
    start_ball_chase(p);
    return;
  }
  if (exit_p(t, 14) || exit_f(t)) return;
  exit_r(p);
}

void row_24_25(Touch& t, bool first) {
  MatchPlayer* p = t.p;
  // This comes on top of the 300 taken by the frame step, so the long touches cost 500 per frame.
  change_player_stamina(p, -200);
  if (on_ball(p) && past_contact(t)) p->wanted_angle = angle_to_pred(p, st(8));
  // Until the contact the player is steered to meet the ball at key frame 12. Holding play-on with
  // an idle pad gives up the touch for a new decision.
  if (!past_contact(t) && t.count < t.contact) {
    steer_to_ball_at_key_frame(p, 12.0f);
    if (!pad_given() && held(p, kPlayOn) && choose_on_ball_action(p)) return;
  }
  turn_facing(p);
  // Power follows top speed far more than current speed: S 4000 and U 8000 give 7600, and with C
  // 20 sub-state 24 ends at 10190. Pad and play-on together add another 5120.
  std::int32_t power = (t.S + 9 * t.U) / 10 - 2 * t.C + (first ? 2630 : 2502);
  if (pad_given() && held(p, kPlayOn)) power += 5120;
  if (play_touch(t, 2, p->aim_angle_c, power, touch_lift_term(p) + 4, Adjust::kSpeed, Height::kPredicted)) {
    p->wanted_angle = p->aim_angle_c;
    apply_marks(p, {.rt = 8, .spin = spin_std(t), .tr = false});
  }
  if (past_contact(t)) {
    player_motion_step(p);
    if (challenge(p)) return;
  }
  if (exit_n(p)) return;
  // After losing the ball the player finishes the motion up to frame 30 before chasing. With the
  // ball and a queued state he leaves once the contact is past, either by frame 14 or late in the
  // motion, after frame 58 or 48.
  if (!on_ball(p)) {
    if (t.mframe >= 30.0f && start_ball_chase(p)) return;
  } else if (has_return(p) && (t.mframe > (first ? 58.0f : 48.0f) || t.mframe <= 14.0f) && past_contact(t)) {
    if (t.mp) {
      play_next_motion(t.mp);
      reblend_motion(t.mp, 6);
    }
    enter_return_state(p);
    return;
  }
  if (t.mp && motion_finished(t.mp)) {
    play_next_motion_blended(t.mp);
    // A queued run at speed is entered through its start step, like no queue at all; other queued
    // states are resumed through enter_return_state.
    if (!has_return(p) || p->return_state == kActRunAtSpeed) enter_state(p, kActRunAtSpeed, sub_code(RunAtSpeedStep::kStartRun));
    else enter_return_state(p);
  }
}

// The trap variant works in two stages: the ball is caught at motion frame 6 and pushed on at
// frame 13. The other variant plays a single touch at frame 12. Both test motion frames rather
// than the contact count, so they call kick_touch directly.
void row_36_37(Touch& t, bool trap) {
  MatchPlayer* p = t.p;
  if (trap || t.mframe > 15.0f) turn_facing(p);
  const int touch_frame = trap ? 13 : 12;
  if (trap) {
    if (t.mp && motion_at_frame(t.mp, 6)) {
      if (ball_contact_this_frame(p, 1)) {
        ball_caught(p);
        g_ball.hold_frames = static_cast<std::uint8_t>(st(6));
      } else {
        action_kind(p) = 3;
      }
    }
    // A pad direction more than 95 away from the wanted angle is latched as a turn request during
    // the first 13 frames, and the latch keeps the test from running again.
    if (t.mframe <= 13.0f && !turn_request(p) && pad_given() && !has_return(p) &&
        gap(p->wanted_angle, pad_direction(p)) > 95)
      turn_request(p) = 1;
  }
  // The trap does not test contact again for the push; it requires that the player still controls
  // the ball from the catch. A missed catch therefore never leads to a push by itself.
  const bool strike = t.mp && motion_at_frame(t.mp, touch_frame) &&
                      (trap ? g_ball_play.ball_controller == p->id : ball_contact_this_frame(p, 2));
  if (strike) {
    const std::uint16_t d = a16(p->wanted_angle + 1024 * t.f);
    const std::int32_t power = trap ? t.T + 512 * t.D + touch_error_push(p) - 3 * t.C + 2857
                                    : touch_error_push(p) + 384 * t.D + t.T - 3 * t.C + 3369;
    kick_touch(t, d, power, touch_lift_term(p), Adjust::kSpeed, Height::kPredicted);
    apply_marks(p, {.cp = !trap, .f4 = !trap, .rt = 8, .spin = spin_std(t), .tr = false});
    // Spreads the remaining turn over the rest of the motion less two frames: at frame 13 of 40
    // the span is 25. The division helper covers a span that is not positive.
    p->turn_step = static_cast<std::uint16_t>(divide_if_positive(
        static_cast<std::int32_t>(angle_distance(p->wanted_angle, p->facing)), frames_for_motion_span(p, t.len - t.frame - 2)));
  } else if (t.frame > (trap ? 6 : 12)) {
    mark_lost(p);
    // The player brakes for two frames, 7 and 8 in the trap or 13 and 14 otherwise, and then
    // speeds up again toward the target speed. The strike frame itself skips this branch.
    if (t.frame < (trap ? 9 : 15)) {
      reduce_player_speed(p, 1024);
    } else {
      if (on_ball(p)) p->move_angle = p->ball_angle;
      if (!trap && t.mframe < 20.0f) p->speed += 192;
      accelerate_toward_speed(p, t.T, t.h + 16);
    }
    if (challenge(p)) return;
  }
  if (t.mp && !(t.mp && motion_finished(t.mp))) player_motion_step(p);
  if (exit_n(p)) return;
  // Early exits need the ball, an aligned body and control kind 0. The queued state may resume up
  // to frame 4; an idle pad stops a trap into standing only before its contact count.
  if (on_ball(p) && aligned(p) && p->control_kind == 0) {
    if (has_return(p) && t.mframe <= 4.0f) {
      if (t.mp) set_motion_at_ratio(t.mp, 554, 1428);
      enter_return_state(p);
      return;
    }
    if (trap && !has_return(p) && t.count < t.contact && !pad_given()) {
      start_motion(p, 0, 0);
      if (t.mp) reblend_motion(t.mp, 8);
      enter_state(p, kActStand, kSubEntry);
      return;
    }
  }
  if (t.mp && motion_finished(t.mp)) {
    set_motion_at_ratio(t.mp, 554, 1428);
    if (!has_return(p)) {
      p->wait_timer = static_cast<std::uint8_t>(st(3));
      enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
    } else {
      enter_return_state(p);
    }
  }
}

void row_40(Touch& t) {
  MatchPlayer* p = t.p;
  turn_facing(p);
  const std::uint16_t d = a16(aim_field(p) + 4096 * t.f);
  if (at_contact(t)) {
    const std::int32_t power = adjust_kick_power(p, d, 3840) + 256 * t.D + touch_error_push(p) + touch_extra_push(p);
    if (play_touch(t, 1, d, power, touch_lift_term(p), Adjust::kNone, Height::kPredicted)) {
      // For motion 77 the kick goes out 4096 to the side, but the body then turns to only 4096 -
      // 3584 = 512 off the aim. Other motions turn fully to the kick direction.
      p->wanted_angle = t.m == 77 ? a16(d - 3584 * t.f) : d;
      apply_marks(p, {.spin = spin_std(t), .ak0 = true});
    }
  }
  player_motion_step(p);
  if (past_contact(t)) {
    mark_lost(p);
    if (challenge(p)) return;
  }
  if (exit_n(p) || exit_q(t) || exit_f(t)) return;
  // Motion 77 may not resume an interrupted action until its frame passes twice the key frame;
  // with a key frame of 10 that is from frame 21.
  if (t.m != 77 || t.frame <= 2 * key_frame_of(t.m)) exit_r(p);
}

// Three sub-states share one row: 41 ends by running on, while 44 and 52 can return early to a
// queued action and end normally. Only 44 kicks along aim_field and then turns the wanted angle to
// it.
void row_41_44_52(Touch& t) {
  MatchPlayer* p = t.p;
  const int s = p->sub_state;
  if (s == 44) p->facing = turn(p->wanted_angle, p->facing, p->turn_step);
  else turn_facing(p);
  if (s == 52 && t.frame <= 10 && !pad_given() && choose_on_ball_action(p)) return;
  if (at_contact(t)) {
    const std::uint16_t d = s == 44 ? aim_field(p) : p->wanted_angle;
    std::int32_t power = 0;
    // The constant inside adjust_kick_power is subject to its correction, while dash, pushes and
    // the last constant are added afterwards unchanged. Moving a term across the bracket changes
    // the touch.
    if (s == 41)
      power = adjust_kick_power(p, p->wanted_angle, (t.S + 3 * t.T) / 4 - 3 * t.C - 2775) + 512 * t.D +
              touch_error_push(p) + touch_extra_push(p) + 512;
    else if (s == 44)
      power = adjust_kick_power(p, p->wanted_angle, (t.S + 3 * t.T) / 4 - 3 * t.C + 2345) + 512 * t.D +
              touch_error_push(p) + touch_extra_push(p) + 1280;
    else
      power = adjust_kick_power(p, p->wanted_angle, (t.S + 4 * t.T) / 5 - 3 * t.C + 3241) + 256 * t.D +
              touch_error_push(p) + touch_extra_push(p);
    if (play_touch(t, 1, d, power, touch_lift_term(p), Adjust::kNone, Height::kPredicted)) {
      if (s == 44) p->wanted_angle = aim_field(p);
      apply_marks(p, {.spin = spin_std(t), .ak0 = true});
    }
  }
  // Sub-state 41 steps the motion only after the contact, inside after_contact; the other two step
  // it on every frame that gets this far.
  if (s == 41) {
    if (after_contact(t)) return;
  } else {
    player_motion_step(p);
    if (past_contact(t)) {
      mark_lost(p);
      if (challenge(p)) return;
    }
  }
  if (exit_n(p)) return;
  if (s == 41) {
    if (t.mp && motion_finished(t.mp)) {
      run_on(t);
      exit_r(p);
      return;
    }
    exit_r(p);
    return;
  }
  if (on_ball(p) && held(p, kPlayOn) && t.frame <= 6 && choose_on_ball_action(p)) return;
  // The limit leaves room before the second half of the motion: a key frame of 10 allows the early
  // return up to frame 16.
  if (exit_b(t, 2 * key_frame_of(t.m) - 4, [&] {
        if (t.mp) {
          play_next_motion(t.mp);
          reblend_motion(t.mp, 6);
        }
      }))
    return;
  if (exit_f(t)) return;
  if (s == 44) exit_r(p);
}

void row_48(Touch& t) {
  MatchPlayer* p = t.p;
  dash_bonus_rule(p);
  const bool pair = t.m == 71 || t.m == 74;
  // Once the paired motions 71 and 74 reach frame 38 with the ball kept, the body turns to the
  // predicted ball at a step scaled by playback rate.
  if (pair && on_ball(p) && t.frame >= 38) {
    p->wanted_angle = angle_to_pred(p, st(16));
    if (t.mp) p->turn_step = static_cast<std::uint16_t>(t.mp->rate * 512.0f);
  }
  turn_facing(p);
  if (at_contact(t)) {
    p->wanted_angle = p->aim_angle_c;
    std::uint16_t d = p->wanted_angle;
    std::int32_t power = (t.S + 4 * t.T) / 5 - 3 * t.C + 681;
    if (pair) {
      d = t.m == 71 ? a16(p->aim_angle_c - 4096 * t.f) : p->aim_angle_c;
      power -= 512;
      // A ball already moving fast along the kick direction adds to the touch: a speed of 6400
      // gives 200 + 256 = 456 more.
      if (gap(ball_dir(), d) <= 32 && ball_speed() >= 4096) power += ball_speed() / 32 + 256;
    }
    const std::int32_t L = touch_lift_term(p);
    // Each unit of positive lift costs 188 of power, so a term of 3 takes off 564; a zero or
    // negative term costs nothing.
    power = adjust_kick_power(p, d, power) + touch_error_push(p) + 256 * t.D - (L >= 1 ? kLiftUnit * L : 0);
    if (ball_contact_this_frame(p, 1)) {
      // The conversion is done here rather than in kick_touch because the lift may still be
      // raised: 5 becomes 21, and 10 stops at the cap of 24. Passing direct_lift = true keeps the
      // values from being converted again.
      std::int32_t lift = touch_speed_and_lift(power, p, L);
      if (gap(d, ball_dir()) <= 48 && g_ball.m.vertical_speed > 3008.0f) lift = std::min(lift + 16, 24);
      kick_touch(t, d, g_touch_kick_speed.value, lift, Adjust::kNone, Height::kAfter, true);
      apply_marks(p, {.spin = pair ? spin_std(t) : -(3072 + match_random_below(1024)) / 2, .ak0 = true});
    }
  }
  if (past_contact(t)) {
    mark_lost(p);
    player_motion_step(p);
  } else if (motion_is_moving(t.m)) {
    player_motion_step(p);
  }
  // Unlike most rows, this one tries a body challenge before the contact as well as after it.
  if (challenge(p)) return;
  if (exit_n(p) || exit_q(t)) return;
  if (!on_ball(p) && t.mframe >= 24.0f) {
    finish_touch_into_run(p, 20);
    return;
  }
  if (exit_f(t)) return;
  exit_r(p);
}

// A touch with no dash or error term in its power and two extra units of lift. It has no early
// return to a queued action; at the motion's end it runs on.
void row_49(Touch& t) {
  MatchPlayer* p = t.p;
  dash_bonus_rule(p);
  turn_facing(p);
  if (at_contact(t)) {
    const std::int32_t power = adjust_kick_power(p, p->wanted_angle, (t.S + 4 * t.T) / 5 - 3 * t.C - 1367);
    if (play_touch(t, 2, p->wanted_angle, power, touch_lift_term(p) + 2, Adjust::kNone, Height::kAfter))
      apply_marks(p, {.spin = -7 * t.C - 2048, .ak0 = true});
  }
  if (past_contact(t)) {
    mark_lost(p);
    if (challenge(p)) return;
  }
  player_motion_step(p);
  if (exit_n(p)) return;
  if (t.mp && motion_finished(t.mp)) run_on(t);
}

void row_50(Touch& t) {
  MatchPlayer* p = t.p;
  if (t.count < t.contact) steer_to_ball_at_key_frame(p, static_cast<float>(2 * key_frame_of(t.m)));
  dash_bonus_rule(p);
  turn_facing(p);
  if (at_contact(t)) {
    // The kick direction is measured from the facing, not the wanted angle, and depends on the
    // motion: 16384 to the motion's side for 31 and 75, 14336 for 564, and 8192 to the other side
    // for the rest, which also keep their wanted angle.
    std::uint16_t d;
    std::int32_t base = 2048, lt = 0;
    if (t.m == 31 || t.m == 75) {
      p->wanted_angle = p->aim_angle_c;
      d = a16(p->facing + 16384 * t.f);
      if (t.m == 75) base = 1536;
    } else if (t.m == 564) {
      p->wanted_angle = p->aim_angle_c;
      d = a16(p->facing + 14336 * t.f);
      lt = 4;
    } else {
      d = a16(p->facing - 8192 * t.f);
    }
    std::int32_t power = adjust_kick_power(p, d, base) + touch_error_push(p) + 256 * t.D;
    lt += touch_lift_term(p);
    // Lift is paid for only while it costs less than half the power. At 2400 a term of 4 costs 752
    // and leaves 1648, but a term of 7 would cost 1316, so nothing is taken.
    if (lt > 0 && kLiftUnit * lt < power / 2) power -= kLiftUnit * lt;
    if (play_touch(t, 1, d, power, lt, Adjust::kNone, Height::kAfter))
      apply_marks(p, {.spin = -3072 - match_random_below(1024), .ak0 = true});
  }
  // Here the challenge is tried up to and including the contact frame; afterwards the row only
  // checks for a lost ball.
  if (past_contact(t)) mark_lost(p);
  else if (challenge(p)) return;
  player_motion_step(p);
  if (exit_n(p)) return;
  if (on_ball(p)) {
    if (exit_b(t, 6, [&] {
          if (t.mp) set_motion_at_ratio(t.mp, 554, 4000);
          p->move_angle = p->facing;
        }))
      return;
    if (pad_given() && !has_return(p) && t.frame > t.len - 6 && choose_on_ball_action(p)) return;
  } else if (t.mframe >= 24.0f) {
    finish_touch_into_run(p, 20);
    return;
  }
  if (t.mp && motion_finished(t.mp)) {
    play_next_motion_blended(t.mp);
    // The motion id is read after the next motion has started, so speed is cleared only when that
    // new motion is 0.
    if (t.mp->motion_id == 0) p->speed = 0;
    if (has_return(p)) {
      enter_return_state(p);
      motion_contact_kind(p);
      exit_r(p);
      return;
    }
    enter_state(p, kActStand, kSubEntry);
  }
  motion_contact_kind(p);
  exit_r(p);
}

void row_57(Touch& t) {
  MatchPlayer* p = t.p;
  turn_facing(p);
  if (at_contact(t)) {
    // Saves the direction of the touch before wanted_angle is shifted by 1536 below; the end of
    // the motion restores the facing from it.
    aim_field(p) = p->wanted_angle;
    // Dash and error push sit inside the adjusted value here, so they are corrected along with the
    // base 5120; most other rows add them afterwards.
    const std::int32_t power =
        adjust_kick_power(p, p->wanted_angle, touch_error_push(p) + 256 * t.D + 5120);
    if (play_touch(t, 1, p->wanted_angle, power, touch_lift_term(p), Adjust::kNone, Height::kPredicted)) {
      p->wanted_angle = a16(p->wanted_angle + (t.m == 738 ? -1536 : 1536) * t.f);
      apply_marks(p, {.rt = 8, .spin = -7 * t.C - 2048});
    }
  }
  if (after_contact(t)) return;
  if (exit_n(p)) return;
  if (p->control_kind == 0 && exit_b(t, 2 * key_frame_of(t.m) - 4, [] {})) return;
  if (on_ball(p) && pad_given() && !has_return(p) && t.frame > t.len - 6 && choose_on_ball_action(p)) return;
  if (t.mp && motion_finished(t.mp)) {
    end_touch_motion(p);
    p->facing = aim_field(p);
  }
  exit_r(p);
}

void row_60(Touch& t) {
  MatchPlayer* p = t.p;
  dash_bonus_rule(p);
  turn_facing(p);
  if (at_contact(t)) {
    const std::int32_t power =
        adjust_kick_power(p, p->wanted_angle, (t.S + 4 * t.T) / 5 - 3 * t.C + 1193) + 512 * t.D + touch_error_push(p);
    if (play_touch(t, 1, p->wanted_angle, power, touch_lift_term(p), Adjust::kNone, Height::kPredicted)) {
      apply_marks(p, {.f4 = false, .spin = match_random_below(32) - 128, .ak0 = true, .tr = false});
      // The turn is spread over what is left of the motion less two frames, so the player faces
      // the wanted angle shortly before the end; tr = false keeps apply_marks from setting a
      // different rate.
      p->turn_step = static_cast<std::uint16_t>(
          divide_if_positive(static_cast<std::int32_t>(angle_distance(p->facing, p->wanted_angle)),
                             frames_for_motion_span(p, t.len - t.frame - 2)));
    }
  }
  if (after_contact(t)) return;
  if (exit_n(p)) return;
  exit_f(t);
}

// The rows 0..60; false when the sub-state is none of them.
bool run_early_touch_row(Touch& t) {
  switch (t.p->sub_state) {
    case 0: case 4: row_0_4(t); return true;
    case 8: row_8(t); return true;
    case 16: row_16(t); return true;
    case 24: row_24_25(t, true); return true;
    case 25: row_24_25(t, false); return true;
    case 36: row_36_37(t, true); return true;
    case 37: row_36_37(t, false); return true;
    case 40: row_40(t); return true;
    case 41: case 44: case 52: row_41_44_52(t); return true;
    case 48: row_48(t); return true;
    case 49: row_49(t); return true;
    case 50: row_50(t); return true;
    case 57: row_57(t); return true;
    case 60: row_60(t); return true;
    default: return false;
  }
}

// Runs after the row, even when the row has just entered another state, so these steps see the
// player as the row left him. Kind 3 is set for an unowned ball free for at most st(8) frames,
// except a set-piece kick last touched by his own side.
void common_end(MatchPlayer* p) {
  if (!on_ball(p) && ball_free_frames() <= static_cast<float>(st(8)) &&
      (last_touch_not_own_side(p) || g_ball.state != kBallSetPieceKick))
    action_kind(p) = 3;
  charge_power_gauge(p);
  show_kick_gauge(p, power_gauge(p));
  active_player_ball_check(p, 0);
  dribble_touch_unless_far(p);
  target_predicted_position(p);
  keep_player_off_goal_frame(p);
}

}  // namespace

void player_state_2_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  Touch t = read_touch(p);
  // The snapshot is taken before the stamina change, and the row works from that snapshot.
  change_player_stamina(p, -300);
  if (t.count >= t.contact && pad_given() && dash_held(p, kDash)) dash_count(p) = static_cast<std::uint8_t>(dash_count(p) + 1);
  if (dash_count(p) > 8) dash_count(p) = 8;
  // The snapshot was read before the count changed, so it must be refreshed here; otherwise the
  // contact frame would miss its own dash frame. At the cap of 8 a bonus of 192 per count is worth
  // 1536.
  t.D = dash_count(p);
  // The handlers are tried in order and the first that knows the sub-state ends the search; the
  // control touches are the last resort. The common end is skipped only when a row has set
  // end_frame.
  if (!run_early_touch_row(t) && !run_late_touch_row(p, t)) run_control_touch_row(p, t);
  if (!t.end_frame) common_end(p);
}
