// Action state 2, the first touch that controls an arriving ball (a pass,
// a clearance, a rebound): 210 sends the ball ahead in the new direction,
// 211 turns it back and away (the player falls when he misses it), 212
// plays it with the sole or the body, or for the claim motions takes it at
// the motion's key frame without a kick. The ball's new speed and lift come
// from the speed and height at which it arrives; a touch that cannot absorb
// it (speed over 0x3000, lift over 24, or in 210 a lift of 33 or more)
// leaves a loose ball (state 11) with nobody on it. The frame step and the
// shared parts are those of the other touches (touch_state.cpp).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "match/actions/carry/on_ball_local.h"
#include "match/actions/carry/on_ball_touches.h"
#include "match/actions/carry/touch_state_local.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/touch_terms.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/offside.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"

using namespace on_ball_local;
using namespace touch_state_local;

namespace {

// One step of lift is worth this much ball speed, so power and lift can be traded against each
// other. The thresholds 752, 1504 and 3008 further down are 4, 8 and 16 of these steps.
constexpr std::int32_t kLiftUnit = 188;
constexpr std::int32_t kOverHitSpeed = 0x3000;
constexpr std::int32_t kOverHitLift = 24;

struct Arrival {
  std::int32_t A;  // touch ability, rescaled
  float V;         // the ball's vertical speed
  std::int32_t B;  // the ball speed
};

Arrival arrival(const MatchPlayer* p) {
  return {static_cast<std::int32_t>(rescale_percent(ab(p, 6, 0), 40)), g_ball.m.vertical_speed, g_ball.m.speed};
}
std::int32_t abs_i(float v) { return std::abs(static_cast<std::int32_t>(v)); }
std::uint16_t angle_to_pred(const MatchPlayer* p, int k) { return angle_to_point(p->x, p->z, pred_x(k), pred_z(k)); }
// A larger y counts as lower here, and a ball exactly at the reach height already passes.
bool below_reach(const MatchPlayer* p, std::int32_t k) { return pred_y(0) >= reach(p, k); }
// The lift of a ball the touch does not control: from its fall alone.
std::int32_t wild_lift(const Arrival& a) {
  // The two factors are 1/188 and -1/280, so the result has the opposite sign to a.V. With a draw
  // of 20 and V = 3008 this is 100 * 16 / -280, cut to -5.
  return static_cast<std::int32_t>(static_cast<double>(match_random_below(99 - a.A) + 80) * a.V * 0.005319149 *
                                   -0.0035714286);
}
// The lift of a skilled touch on a ball that comes in high.
std::int32_t lifted_touch(const MatchPlayer* p, const Arrival& a) {
  // The step asked for grows with both speeds: V = -3008 and B = 6016 ask for 9024 / 1504 = 6. The
  // height term is then subtracted, and a higher A can make its divisor smaller and so its effect
  // larger.
  const std::int32_t step = limited_turn_step(p, (abs_i(a.V) + a.B) / 1504);
  return static_cast<std::int32_t>(static_cast<float>(step) - pred_y(0) / static_cast<float>(40 - match_random_below(a.A / 8)));
}
// The ball released as controlled (5) or loose (11) by its new speed and lift.
void release_by_speed(MatchPlayer* p, std::int32_t lift) {
  // Reads the ball's current speed, so it has to be called after kick_ball. It also has to follow
  // the caller's write of ball_owner, because the loose case clears the owner again. Exactly
  // 0x3000 and exactly 24 still count as controlled.
  if (g_ball.m.speed > kOverHitSpeed || lift > kOverHitLift) {
    g_ball_play.ball_owner = 0;
    set_ball_state(kBallDeflected);
  } else {
    set_ball_state(kBallTouched);
  }
  (void)p;
}

void touch_210(Touch& t) {
  MatchPlayer* p = t.p;
  const Arrival a = arrival(p);
  p->wanted_angle = turn(p->aim_angle_c, p->facing, 0x4800);
  std::uint16_t d = p->wanted_angle;
  if (t.m == 450) {
    d = turn(d, p->facing, 0x4200);
    p->wanted_angle = d;
  } else if (t.m == 849) {
    // Unlike motion 450, this changes only the kick direction; wanted_angle keeps the first
    // result.
    d = turn(d, p->facing, 0x3A00);
  }
  std::int32_t U;
  switch (t.m) {
    case 450: U = 6912 - 12 * t.h + (abs_i(a.V) >= 3008 ? 2048 : 0); break;
    case 475: case 482: case 484: case 485: U = 5 * a.A + 512; break;
    case 744: case 745: case 785: case 789: U = 6912 - 12 * t.h; break;
    case 787: U = 5376 - 12 * t.h; break;
    case 848: U = 5120; break;
    case 849: U = 6400 - 12 * t.h; break;
    default: U = 4864 - 12 * t.h; break;
  }
  U += ability_random_delay(p, std::abs(static_cast<std::int32_t>(a.V / 2.0f))) + 512 * t.D + ball_touch_power(p, d);
  // Except for these three motions, the touch cannot send the ball off much faster than it came: B
  // = 4000 and V = -1000 cap U at 3800 + 500 = 4300.
  if (t.m != 450 && t.m != 848 && t.m != 849) U = std::min(U, a.B * 95 / 100 + abs_i(a.V) / 2);
  std::int32_t o;
  // The controlled case: the more speed the touch takes off, the more lift it asks for. B = 8000
  // and U = 5000 give 3000 / 188 = 15, divided by 3 is 5, plus 4 is 9. The cap of 32 keeps o under
  // the failure limit of 33 unless the error below adds to it.
  if (match_random_chance(a.A - 20) || (below_reach(p, 64) && abs_i(a.V) < 3008)) {
    const std::int32_t m =
        U < a.B ? std::abs((a.B - U) / kLiftUnit / (match_random_below(a.A / 20) + 3)) : match_random_below(4);
    o = std::min(limited_turn_step(p, m + 4), 32);
  } else if (match_random_chance(a.A)) {
    o = lifted_touch(p, a);
  } else {
    o = wild_lift(a);
  }
  if (t.m == 789) {
    // Motion 789 lifts the ball more and pays for it in power: o = 10 becomes 16 and U loses 6 *
    // 94 = 564, but never drops under 1024.
    const std::int32_t o2 = std::max(o * 12 / 10 + 4, 8);
    U = std::max(U + (o - o2) * kLiftUnit / 2, 1024);
    o = o2;
  }
  // Arriving speed that neither the new power nor the lift accounts for. B = 12000, U = 5000, o =
  // 10 and V = 0 leave 5120, which passes 27 lift steps to the error. For a ball free long enough,
  // A = 60 takes off another 6496, so e turns negative and no error is added.
  std::int32_t e = a.B - U - (kLiftUnit * o + static_cast<std::int32_t>(a.V));
  if (ball_free_frames() >= static_cast<float>(fr(40)) && a.B <= 0x3FFF) e -= 40 * a.A + 4096;
  if (e > 0) o += touch_error_amount(p, e / kLiftUnit, (99 - a.A) / 20 + 6);
  std::int32_t lift;
  bool failed = false;
  if (o < 33) {
    // Has to run before the test below, which compares the ball's height with
    // g_bone_world_position. When the ball's y is more than 16 under the bone's, o = 10 turns into
    // a lift of -5 and 470 more power.
    motion_contact_point(p, t.m, 0, p->facing, static_cast<std::uint8_t>(t.f < 0));
    if (t.m == 789 || o < 1) {
      lift = o;
    } else if (pred_y(0) < g_bone_world_position.y - 16.0f) {
      U += kLiftUnit * o / 4;
      lift = -o / 2;
    } else {
      lift = o;
    }
  } else {
    // The touch fails: the lift is cut to a random share, half of what was cut goes into power,
    // and the direction scatters. At 50 percent o = 40 becomes 20 and U gains 20 * 94 = 1880. The
    // reduced lift, not o, is what release_by_speed tests.
    failed = true;
    lift = o * (40 + match_random_below(20)) / 100;
    U += (o - lift) * kLiftUnit / 2;
    d = a16(d + match_random_spread(10240));
  }
  // Saved before the kick because the spin below needs the angle between the arriving and the new
  // direction.
  const std::uint16_t before = ball_dir();
  kick_ball(p, d, U, lift);
  if (failed) g_ball.m.curl = static_cast<std::uint16_t>(50 + match_random_below(16));
  g_ball_play.ball_owner = p->id;
  post_carry_event(p);
  release_by_speed(p, lift);
  set_ball_contact_part(p);
  g_loose_ball.frames_since_touch = 0.0f;
  // The spin grows with the change of direction and the new speed: speed 6000 and a gap of 64 give
  // -5584 * 64 / 128 = -2792, and a gap of 0 gives none.
  g_ball.m.spin = (-g_ball.m.speed / 3 - 3584) * static_cast<std::int32_t>(gap(d, before)) / 128;
  g_ball.m.y = pred_y(0);
  g_ball.m.flight_state = 4;
  set_turn_rate_for_motion(p, p->wanted_angle);
  // Scales the turn step set by the call above, so it must stay after it.
  if (t.m == 848) p->turn_step = static_cast<std::uint16_t>(static_cast<float>(p->turn_step) * 1.4f);
  action_kind(p) = 0;
}

// One frame of 210. The facing turns before the contact test, so the touch works from this frame's
// facing. A missed contact has no branch of its own: the motion plays on, and from frame 20 a
// player who is not on the ball may leave for a chase.
void row_210(Touch& t) {
  MatchPlayer* p = t.p;
  change_player_stamina(p, -200);
  if (t.frame >= t.len - 8) p->wanted_angle = angle_to_pred(p, st(16));
  turn_facing(p);
  if (at_contact(t) && ball_contact_this_frame(p, 1)) touch_210(t);
  start_ball_action(p, 3);
  // start_ball_action may have moved the player to another state; going on would step the motion
  // and write the exit values over it.
  if (p->action_state != kActTouch) return;
  if (t.mp && !motion_finished(t.mp)) {
    if (!on_ball(p) && t.mframe >= 20.0f && start_ball_chase(p)) return;
    if (past_contact(t)) {
      player_motion_step(p);
      if (t.mframe >= 20.0f) nudge_ball(p, ball_dir());
      mark_lost(p);
      if (challenge(p)) return;
    }
  } else if (t.mp) {
    nudge_ball(p, ball_dir());
    end_touch_motion(p);
  }
  exit_angle(p) = p->move_angle;
  motion_contact_kind(p);
  exit_r(p);
}

void row_211(Touch& t) {
  MatchPlayer* p = t.p;
  change_player_stamina(p, -200);
  if (t.mframe > 12.0f && on_ball(p)) p->wanted_angle = angle_to_pred(p, st(16));
  turn_facing(p);
  if (at_contact(t)) {
    if (ball_contact_this_frame(p, 1)) {
      const Arrival a = arrival(p);
      std::uint16_t d = turn(p->aim_angle_c, a16(p->facing + 0x8000), 0x3800);
      d = turn(d, a16(ball_dir() + 24576 * t.f + 0x8000), 6144);
      p->wanted_angle = a16(d + 1024 * t.f);
      // The random delay is added outside the cap, so here U can end above 95 percent of B plus
      // half of V.
      std::int32_t U = std::min((44800 - 84 * t.h) / 10 + 512 * t.D + ball_touch_power(p, d) / 2 + 1024,
                                a.B * 95 / 100 + abs_i(a.V) / 2) +
                       ability_random_delay(p, std::abs(static_cast<std::int32_t>(a.V / 2.0f)));
      std::int32_t speed, lift;
      if (pred_y(0) < reach(p, 48) && a.V > 3008.0f) {
        // This case keeps at least 65 percent of the arriving speed and gives a negative lift: V =
        // 3760 with a draw of 0 gives 4 * 3760 / -1880 = -8.
        speed = std::max(U, a.B * 65 / 100);
        lift = static_cast<std::int32_t>(static_cast<double>(4 + match_random_below(3)) * a.V * -0.0005319149);
      } else {
        const std::int32_t u = U < a.B ? std::abs((a.B - U) / 752) : match_random_below(6);
        lift = limited_turn_step(p, u);
        // Here the error goes into power instead of lift, so e is passed on in speed units, not
        // divided by 188. With A = 60 the first 9392 are forgiven.
        const std::int32_t e =
            static_cast<std::int32_t>(static_cast<float>(a.B - U) - (static_cast<float>(kLiftUnit * lift) + a.V)) -
            20 * a.A - 8192;
        if (e > 0) U += touch_error_amount(p, e, 4);
        speed = std::max(U, 5888 - 12 * t.h);
      }
      kick_ball(p, d, speed, lift);
      g_ball_play.ball_owner = p->id;
      post_carry_event(p);
      set_ball_contact_part(p);
      // Set whatever the speed and lift; 211 does not go through release_by_speed.
      set_ball_state(kBallTouched);
      g_ball.m.y = pred_y(0);
      g_loose_ball.frames_since_touch = 0.0f;
      g_ball.m.spin = -(3072 + match_random_below(1024)) / 2;
      g_ball.m.flight_state = 4;
      set_turn_rate_for_motion(p, p->wanted_angle);
    } else {
      start_contact_fall(p);
      if (t.mp) {
        // The mirror is flipped first and its new value picks the side: 0 becomes 1 and turns the
        // facing by +10240, 1 becomes 0 and turns it by -10240.
        t.mp->mirror = static_cast<std::uint8_t>(t.mp->mirror ^ 1);
        p->facing = a16(p->facing + (t.mp->mirror ? 10240 : -10240));
      }
      return;
    }
  }
  start_ball_action(p, 3);
  if (p->action_state != kActTouch) return;
  if (past_contact(t)) {
    mark_lost(p);
    player_motion_step(p);
    if (challenge(p)) return;
    if (t.mp && motion_finished(t.mp)) end_touch_motion(p);
  }
  exit_angle(p) = p->move_angle;
  exit_r(p);
}

bool claim_motion(std::uint16_t m) { return is(m, {374, 375, 394, 463, 464}); }

// Takes the ball without kick_ball. The offside watch and the turn are handled even when the claim
// then fails. The claim needs the ball low enough and the player strictly nearer to its predicted
// point than the opposing active player; a tie fails, and having no such opponent passes.
void claim_212(Touch& t) {
  MatchPlayer* p = t.p;
  if (offside_watch_receive(p) == 0) {
    g_offside_watch.watched_side = 255;
    g_offside_watch.mask = 0;
  }
  p->wanted_angle = angle_to_pred(p, st(20));
  set_turn_rate_for_motion(p, p->wanted_angle);
  const MatchPlayer* o = player_if_any(opposing_active_id(p));
  const int k = fr(10);
  const std::uint32_t mine = dist_sq_int(p->x, p->z, pred_x(k), pred_z(k));
  const bool nearer = !o || mine < dist_sq_int(o->x, o->z, pred_x(k), pred_z(k));
  if (!below_reach(p, 248) || !nearer) return;
  set_ball_state(kBallTouched);
  // Skipped when he is already the newest toucher, so one claim does not enter him twice in a row.
  if (newest_toucher() != p->id) record_ball_touch(p->id);
  update_controlled_players(p, 5);
  g_ball_play.out_of_possession[p->side & 1] = 0;
  g_ball_play.out_of_possession[(p->side & 1) ^ 1] = 1;
  g_ball_play.ball_owner = p->id;
  g_loose_ball.frames_since_touch = 0.0f;
}

void touch_212(Touch& t) {
  MatchPlayer* p = t.p;
  const Arrival a = arrival(p);
  std::uint16_t d;
  std::int32_t w;
  switch (t.m) {
    case 476: case 483: case 490:
      d = turn(p->wanted_angle, p->facing, 0x5800);
      w = 1280 + match_random_below(1502 - 10 * a.A);
      break;
    case 783:
      d = turn(p->wanted_angle, a16(p->facing - 12288 * t.f), 0x2C00);
      w = 6400 - 12 * t.h + match_random_below(990 - 10 * a.A);
      break;
    case 784:
      d = turn(a16(p->facing - 24576 * t.f), p->facing, 0x5400);
      w = 4608 + match_random_below(495 - 5 * a.A);
      break;
    default:
      d = turn(p->wanted_angle, p->facing, 0x5800);
      w = 4608 + match_random_below(990 - 10 * a.A);
      break;
  }
  // With B = 8000 and V = -1000 the power is capped at 7200 + 500 = 7700.
  std::int32_t U = std::min(w + ability_random_delay(p, abs_i(a.V / 3.0f)) + ball_touch_power(p, d) / 4,
                            a.B * 90 / 100 + abs_i(a.V) / 2);
  std::int32_t r;
  if (below_reach(p, 64) && abs_i(a.V) < 1504) {
    const std::int32_t q = U < a.B ? std::abs((a.B - U) / 752) : match_random_below(4);
    r = (std::min(limited_turn_step(p, q), 32) + limited_turn_step(p, abs_i(a.V) / kLiftUnit)) / 2;
    // Adds up to nearly r again at random, plus a part that shrinks with ability: r = 6 and A = 59
    // end between 10 and 15.
    r += (99 - a.A) / 10 + match_random_below(r);
  } else {
    if (match_random_chance(a.A)) {
      r = lifted_touch(p, a);
      U += ability_random_delay(p, abs_i(a.V) / 2);
    } else {
      r = wild_lift(a);
    }
    // Reached by a low ball only when its vertical speed is 1504 or more; such a ball keeps 40 to
    // 60 percent of the lift.
    if (below_reach(p, 64)) r = r * (4 + match_random_below(3)) / 10;
    // Caps again without the vertical share, since the skilled branch may have added power after
    // the first cap.
    U = std::min(U, a.B * 90 / 100);
  }
  const std::int32_t e = a.B + std::abs(static_cast<std::int32_t>(static_cast<float>(kLiftUnit * r) + a.V)) - U -
                         20 * a.A - 8192;
  if (e > 0) r += touch_error_amount(p, e / kLiftUnit, (99 - a.A) / 20 + 5);
  kick_ball(p, d, U, r);
  g_ball_play.ball_owner = p->id;
  post_carry_event(p);
  release_by_speed(p, r);
  set_ball_contact_part(p);
  g_loose_ball.frames_since_touch = 0.0f;
  g_ball.m.spin = -3072 - match_random_below(1024);
  g_ball.m.flight_state = 4;
  g_ball.m.y = pred_y(0);
  // The 16-bit difference wraps, so it tells the side: facing 0x1000 with d 0x0800 gives 0x0800
  // and side 1, with d 0x2000 it gives 0xF000 and side 0.
  g_ball.m.curl_side = static_cast<std::uint8_t>(((p->facing - d) & 0xffffu) <= 32768u ? 1 : 0);
  g_ball.m.curl = static_cast<std::uint16_t>(128 + match_random_below(128));
  set_turn_rate_for_motion(p, d);
}

void row_212(Touch& t) {
  MatchPlayer* p = t.p;
  change_player_stamina(p, -200);
  if (t.m != 782 && t.m != 783 && on_ball(p) && t.mframe > 18.0f) p->wanted_angle = angle_to_pred(p, st(8));
  // From the contact count up to frame 18 the facing is driven straight by turn_step, without
  // turn_facing.
  if (t.count < t.contact || t.mframe > 18.0f) turn_facing(p);
  else p->facing = a16(p->facing - t.f * p->turn_step);
  if (t.mp && motion_at_key_frame(t.mp)) {
    if (claim_motion(t.m)) {
      claim_212(t);
    } else {
      // Must precede touch_212, which takes its kick direction from wanted_angle for all motions
      // but 784.
      p->wanted_angle = p->aim_angle_c;
      if (ball_contact_this_frame(p, 1)) touch_212(t);
    }
  }
  if (past_contact(t)) {
    mark_lost(p);
    if (challenge(p)) return;
  }
  start_ball_action(p, 3);
  if (p->action_state != kActTouch) return;
  // A motion that does not move the player holds him in place until contact is past.
  if (t.mp && motion_finished(t.mp)) end_touch_motion(p);
  else if (motion_is_moving(t.m) || past_contact(t)) player_motion_step(p);
  exit_angle(p) = p->move_angle;
  exit_r(p);
}

}  // namespace

// True means the sub-state belongs here, even if its row ended early or changed the action state;
// false leaves the frame to the caller.
bool run_control_touch_row(MatchPlayer* p, Touch& t) {
  switch (p->sub_state) {
    case 210: row_210(t); return true;
    case 211: row_211(t); return true;
    case 212: row_212(t); return true;
    default: return false;
  }
}
