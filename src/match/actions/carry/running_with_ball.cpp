/*
 * Runs a player who is going for the ball or running with it, one step per call of
 * player_state_1_update, which picks the step from sub_state. A step takes a snapshot of speeds,
 * abilities and ball distance, turns the player, sets his speed and motion, may push the ball, and
 * then tries the actions that could replace the run. Control moves on by writing sub_state, which
 * the next update reads, or by enter_state, which leaves the run. The steps share the ball, its
 * owner and touch count, and the player's timers and counters, so a kick or a change of owner
 * early in a step alters the tests after it.
 */
#include "match/actions/carry/running_with_ball.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/actions/carry/carry_states.h"
#include "match/actions/carry/turn_starters.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/carry/on_ball_local.h"
#include "match/actions/carry/on_ball_run_services.h"
#include "match/actions/shared/touch_terms.h"
#include "match/actions/carry/on_ball_touches.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/carry/turn_moves.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/off_ball/walking.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/rule_event.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_step.h"
#include "match/keeper/keeper_contacts.h"

using namespace on_ball_local;

namespace {

constexpr std::uint16_t kRun = 554;
constexpr std::uint16_t kSlowingRun = 20;
constexpr std::uint16_t kRunOn = 38;
constexpr std::uint16_t kBraking = 50;
constexpr std::uint16_t kSlowToStop = 51;
constexpr std::uint16_t kSlowToStopLate = 52;
constexpr std::uint16_t kStopOnLooseBall = 706;
constexpr std::uint16_t kStartToRun = 106;
constexpr std::uint16_t kQuickStart = 104;
// 288 squared. Distances to the ball are compared squared, which saves the root; outside_turn_step
// gives the ball up beyond this one.
constexpr std::uint32_t kBallAtFeetSq = 82944;
// 512 squared. Beyond it running_step takes the ball from its owner, unless the active pair still
// names him.
constexpr std::uint32_t kLostTouchSq = 0x40000;
constexpr std::uint32_t kTouchReachSq = 2304;  // 48 squared
constexpr std::int32_t kStopPushPower = 512;

// The values every step of the run reads: S, T, U, h, O, H0, the rescaled
// abilities a1, a2, b1 (his acceleration) and the speed needed to reach the
// ball.
struct Run {
  // S, O and H0 are taken once by run_of and do not follow later changes: after accelerate has
  // altered p->speed, S still holds the speed the step began with. The helpers below read the
  // player afresh at each call.
  MatchPlayer* p;
  std::int32_t S, T, U;
  std::uint32_t O;
  float H0;
  std::int32_t a1, a2, b1;
  std::int32_t cap(std::int32_t n) const { return pace_limit(p, n); }
  std::int32_t h() const { return p->speed_cap; }
  std::int32_t need() const { return speed_needed_to_reach_ball(p); }
  void accelerate(std::int32_t w, std::int32_t s) { accelerate_toward_speed(p, w, s); }
};

// The braces fill the fields in their declared order, so a field added to Run or moved there must
// be matched here. O, a1, a2 and b1 start at 0 and are set below.
Run run_of(MatchPlayer* p) {
  Run r{p, p->speed, target_speed(p), p->top_speed, 0, pred_y(0), 0, 0, 0};
  // A squared distance to where the ball will be st(4) ahead, not to where it is now, so a ball
  // rolling away counts as further off than ball_dist says.
  r.O = dist_sq_int(p->x, p->z, pred_x(st(4)), pred_z(st(4)));
  r.a1 = static_cast<std::int32_t>(rescale_percent(ab(p, 2, 14), 40));
  r.a2 = static_cast<std::int32_t>(rescale_percent(ab(p, 2, 21), 40));
  r.b1 = acceleration_rating(*p);
  return r;
}

float vertical() { return std::fabs(g_ball.m.vertical_speed); }
bool someone_on_ball() { return g_ball_play.ball_owner != 0; }
// Swaps the motion but keeps the frame, so one running motion goes over into another in
// mid-stride. restart_motion is used instead where the new motion has to play from its start.
void motion_at_current_frame(MatchPlayer* p, std::uint16_t m) {
  if (MotionPlayer* mp = mp_of(p)) set_motion_at_frame(mp, m, mp->frame);
}
float loop_start_twice(std::uint16_t m) { return 2.0f * record_window_start_half(motion_record(m)); }
std::uint16_t safe_pad_direction(MatchPlayer* p) { return steer_away_from_line(pad_direction(p), p); }


// The push after a touch: the player on the ball, the carry event, the spin
// and the path of the ball.
void after_push(MatchPlayer* p, std::int32_t spin, int retouch) {
  g_ball_play.ball_owner = p->id;
  post_carry_event(p);
  g_ball.m.spin = spin;
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(retouch));
}

// The stop on a loose ball: a soft touch, the stop motion, then sub-state 24.
void stop_on_loose_ball(MatchPlayer* p) {
  kick_ball(p, p->facing, kStopPushPower, 0);
  g_ball_play.ball_owner = p->id;
  set_run_state_if_clear(p, 6);
  restart_motion(p, kStopOnLooseBall, 5, 4);
  reduce_player_speed(p, 1024);
  action_kind(p) = 0;
  p->wait_timer = static_cast<std::uint8_t>(st(4));
  p->sub_state = sub_code(RunWithBallStep::kStopping);
}

// ---------------------------------------------------------------- entries

void go_for_ball_step(MatchPlayer* p);

// Reached for a sub-state that has no case of its own, kSubEntry being the one the steps here
// write to start over. It clears what an earlier run left behind and goes for the ball in the same
// update.
void entry_step(MatchPlayer* p) {
  p->y = 0.0f;
  if (motion_of(p) == kStartToRun) last_ball_angle(p) = p->facing;
  // Below a speed of 1024 both counters start at 0. A faster player gets st(16) in run_on_counter,
  // during which a wanted direction far from his exit angle is replaced by the way to the landing
  // point.
  const bool slow = p->speed < 1024;
  run_on_counter(p) = slow ? 0 : static_cast<std::uint8_t>(st(16));
  pass_run_frames(p) = slow ? 0 : st(32);
  if (is_ball_owner(p)) reset_kick_gauge(p);
  clear_player_ball_view(p);
  wanted_facing(p) = p->move_angle;
  p->return_state = kNoActionState;
  power_gauge(p) = 0;
  run_flags(p) = 0;
  run_to_ball_entry(p) = 0;
  third_aim(p) = 0;
  turn_request(p) = 0;
  p->wait_timer = 0;
  // Set before the call, because go_for_ball_step may choose another sub-state or leave the run;
  // set afterwards, this would wipe out that choice.
  p->sub_state = sub_code(RunWithBallStep::kGoForBall);
  go_for_ball_step(p);
}

// ------------------------------------------------------ going for the ball

void go_for_ball_step(MatchPlayer* p) {
  Run r = run_of(p);
  set_head_look_mode(p, 1);
  change_player_stamina(p, -200);
  if (run_on_counter(p) != 0) --run_on_counter(p);
  action_kind(p) = someone_on_ball() && g_ball_play.out_of_possession[p->side & 1] == 1 &&
                           ball_free_frames() <= static_cast<float>(st(3))
                       ? 3
                       : 1;
  // The player on the ball never walks off it, whatever his control level.
  if (player_control_level(p) == 0 && !is_ball_owner(p)) {
    // The call itself may start the chase; a false answer sends him to his target instead. Either
    // way the step is over for a player of control level 0.
    if (!active_player_goes_for_ball(p)) enter_state(p, kActMoveToTarget, kSubEntry);
    return;
  }
  const bool stopped = get_game_state(1) != kSituationOpenPlay || keeper_possession();
  if (p->control_kind == 0 && !is_ball_controller(p) && stopped && is_pad_controlled_live(p)) {
    p->sub_state = sub_code(RunWithBallStep::kPadWalk);
    return;
  }
  // Until the meeting states take a loose ball in hand, his side's active
  // player off the ball goes for it through the chase (a person's player
  // too while his pad gives no direction).
  if (!is_ball_owner(p) && !is_ball_controller(p) && !(pad_given() && is_pad_controlled(p)) && active_player_goes_for_ball(p))
    return;
  if (control_switch_allowed(p)) {
    const std::uint16_t d = pad_given() ? safe_pad_direction(p) : wanted_facing(p);
    wanted_facing(p) = d;
    // update_locomotion is the fallback for when carrier_speed_under_pressure answers false, so
    // the speed is set by one of the two and not by both. The same pairing returns further down.
    if (!carrier_speed_under_pressure(p, d, r.cap(6400))) update_locomotion(p, d, p->ball_angle, r.cap(6400), 2048);
    start_ball_action(p, kContextOnBall);
    return;
  }
  // The approach.
  const std::int32_t contact_height = static_cast<std::int32_t>(reach(p, 384));
  const std::uint32_t G = gap(p->move_angle, ball_dir());
  // The view of the ball is worked out when none is stored; entry_step clears it, so a new run
  // does not start from an old one.
  if (!load_player_ball_view(p, p)) {
    std::int32_t turn_rate = turn_rate_for_angle_gap(p, G);
    // The speed handed on is 95% of top speed, or 90% with a ball owner or a ball moving well off
    // his course. A slower player gets the mean of his own speed and that figure: with top speed
    // 6000, speed 5000 and a ball owner it is (5000 + 5400) / 2 = 5200.
    std::int32_t c = r.U * 95 / 100;
    if (someone_on_ball() || (G > 16 && r.U * 90 / 100 >= r.S)) {
      c = r.U * 90 / 100;
      turn_rate = 64;
    }
    receiver_local::player_ball_touch(p, r.S < c ? (r.S + c) / 2 : c, 0, turn_rate, contact_height);
    refresh_player_ball_view(p);
  }
  float lx = 0.0f, lz = 0.0f;
  landing_point(lx, lz);
  std::uint16_t z = angle_to_point(p->x, p->z, lx, lz);
  const std::int32_t dl = tdist(p->x, p->z, lx, lz);
  if (start_loose_ball_run(p)) {
    ball_meeting_choice(p);
    return;
  }
  std::int32_t reach_distance = 2048;
  // With a good claim he heads for the landing point and his reach is the distance to it.
  // update_ball_claim is skipped while someone owns the ball. Without a claim the pad or the last
  // wanted direction decides.
  if (ball_claim_check(p, z) && (someone_on_ball() || update_ball_claim(p))) {
    reach_distance = dl;
  } else {
    z = pad_given() ? safe_pad_direction(p) : wanted_facing(p);
    if (run_on_counter(p) != 0 && gap(z, exit_angle(p)) > 79) z = angle_to_point(p->x, p->z, lx, lz);
  }
  // Counts up to 33 and stops there. The larger values 40 and 48 written further down therefore
  // stay as they are until a branch sets the counter again.
  if (pass_run_frames(p) <= 32) ++pass_run_frames(p);
  wanted_facing(p) = z;
  aim_field(p) = z;
  if (start_ball_action(p, is_ball_owner(p) ? 16 : kContextOnBall) || ball_meeting_choice(p)) return;
  if (!is_ball_owner(p)) {
    // A ball above 384 (heights are negative upwards), or one at 8193 or faster whose course lies
    // 96 or more from his line to it, is not run at once it is within motion reach. He turns on
    // the spot if he can carry it, and the step ends.
    const bool low_and_easy =
        r.H0 >= -384.0f && (ball_speed() < 8193 || gap(p->ball_angle, ball_dir()) < 96);
    if (!low_and_easy && ball_within_motion_reach(p, reach_distance, 80)) {
      if (receiver_local::can_carry_ball(p)) turn_on_spot(p, p->ball_angle, 1);
      return;
    }
  }
  // The owner already facing the ball goes over to the carry here, so the approach below is for
  // players who still have to reach it or turn to it.
  if (is_ball_owner(p) && gap(p->facing, p->ball_angle) <= 16) {
    start_ball_carry(p, 1);
    r.accelerate(r.T, r.h() - r.b1 / 10 + 28);
    target_predicted_position(p);
    challenge_pressure_step(p);
    return;
  }
  const std::int32_t g = dl;
  // A reference, so the writes below change the player's own counter and last into the next
  // update.
  std::int32_t& counter = pass_run_frames(p);
  if (dribble_close_mode(p) == 255) {
    if ((gap(z, exit_angle(p)) > 71 && counter >= st(16)) || held(p, kRunAtBallBit)) {
      counter = 0;
      run_mode(p) = 4;
    }
    const std::int32_t v = cap_to_ball_speed(p, r.cap(6400));
    // Two limits keep him from flickering between modes 4 and 2. If pace_limit leaves its numbers
    // as they are, a speed of 4600 does not start mode 4 once the counter has passed st(16), but a
    // player already in it stays there until 4864.
    if (v < r.cap(4352) || (run_mode(p) == 4 && (counter <= st(16) || v < r.cap(4864)))) {
      dribble_locomotion(p, z, p->ball_angle, r.cap(6400), g);
      run_mode(p) = 4;
    } else {
      if (!carrier_speed_under_pressure(p, z, v)) update_locomotion(p, z, p->ball_angle, v, g);
      run_mode(p) = 2;
    }
    return;
  }
  counter = held(p, kRunAtBallBit) ? 0 : st(16);
  const std::uint32_t q = gap(p->ball_angle, p->own_goal_angle);
  std::int32_t free_reach = 4096;
  if (gap(z, p->ball_angle) <= 32) {
    // The squared distance is unsigned, and the limit keeps a very large one from turning negative
    // in the cast.
    free_reach = static_cast<std::int32_t>(std::min<std::uint32_t>(p->ball_dist_sq, 0x7fffffff));
    counter = 40;
  }
  // 409600 is 640 squared: at a set-piece kick with the ball that far away or further, the close
  // dribble below is not considered.
  if (!(g_ball.state == kBallSetPieceKick && p->ball_dist_sq >= 409600)) {
    const bool near_turn =
        counter <= st(8) || (gap(z, p->ball_angle) > 48 && tdist(p->x, p->z, pred_x(st(4)), pred_z(st(4))) < 512);
    // The angle between the ball and his own goal must pass 79 when the ball is nearer than 1024
    // (0x100000 is its square) and 95 when it is not. With a gap of 85 the dribble is possible at
    // a distance of 900 but not at 1100.
    if (r.S < r.cap(6400) && (q > 95 || p->ball_dist_sq < 0x100000) && q > 79 && counter <= st(16) && near_turn) {
      dribble_locomotion(p, z, p->ball_angle, r.cap(6400), free_reach);
      run_mode(p) = 4;
      return;
    }
  }
  if (!carrier_speed_under_pressure(p, z, r.U)) update_locomotion(p, z, p->ball_angle, r.cap(6400), free_reach);
  counter = 48;
  run_mode(p) = 2;
}

// ------------------------------------------------------ running with it

void running_step(MatchPlayer* p);

// Resets the timers of the run and goes straight into running_step. With clear set, the power
// gauge and the state to return to are dropped as well; kFreshRun keeps them. sub_state is written
// before the call because running_step may change it.
void fresh_run_step(MatchPlayer* p, bool clear) {
  if (clear) {
    power_gauge(p) = 0;
    p->return_state = kNoActionState;
  }
  contact_frame(p) = 0;
  run_to_ball_entry(p) = 0;
  follow_up_delay(p) = static_cast<std::uint8_t>(st(6));
  p->wait_timer = static_cast<std::uint8_t>(motion_of(p) == kSlowToStop ? g_sim_rate.sim_fps : st(6));
  p->sub_state = sub_code(RunWithBallStep::kRunning);
  reset_kick_gauge(p);
  turn_request(p) = 0;
  running_step(p);
}

// The wanted direction of the run: toward the ball's point 16 frames on,
// drawn toward the ball's direction or the pad.
std::uint16_t run_direction(MatchPlayer* p, float H0) {
  std::uint16_t t = angle_to_point(p->x, p->z, pred_x(st(16)), pred_z(st(16)));
  const std::uint32_t m = angle_distance(t, ball_dir());
  // A touched ball that is high, or moving fast up or down, is run at directly; neither its course
  // nor the pad bends his line.
  if (g_ball.state == kBallTouched && (H0 <= -72.0f || vertical() >= 3008.0f)) return t;
  // The differences wrap in 16 bits, so half a circle splits left from right even across zero:
  // 0x0100 - 0xff00 gives 0x0200, a small turn to one side.
  const bool same_side = (static_cast<std::uint16_t>(t - p->move_angle) <= 0x8000) ==
                         (static_cast<std::uint16_t>(ball_dir() - p->move_angle) <= 0x8000);
  if (m > 0xe00 || (angle_distance(p->move_angle, ball_dir()) > 0xc00 && same_side)) {
    // The pull toward the ball's course is at most 0x400: for m = 0x1000 it is min(0x1000, 0x800)
    // / 2. Above 0x1800 the two directions are too far apart to blend and the aim stays on the
    // ball.
    if (m <= 0x1800) t = turn(ball_dir(), t, std::min<std::uint32_t>(m, 0x800) / 2);
  } else if (pad_given()) {
    // The pad bends the aim by no more than half of m. As m is at most 0xe00 here, that is 0x700
    // at the widest, and a ball rolling exactly along his aim leaves the pad no say.
    const std::uint16_t first = turn(pad_direction(p), t, 0x800);
    t = turn(first, t, m / 2);
  }
  return t;
}

void turn_for_motion(MatchPlayer* p, const Run& r, std::uint16_t t) {
  const std::uint16_t m = motion_of(p);
  // In these motions he runs where he faces, so both angles turn together. A slow player gets a
  // larger step: with the limit at 4352 and a speed of 2304 it is 2048 / 8 + 384 = 640, against
  // 384 at full pace.
  if (is(m, {20, 21, 22, 23, 38, 39, 40, 42, 366})) {
    const std::int32_t step = r.S < r.cap(4352) ? (r.cap(4352) - r.S) / 8 + 384 : 384;
    p->facing = a16(turn_angle_toward_scaled(t, p->facing, static_cast<std::uint32_t>(step)));
    p->move_angle = p->facing;
  } else if (!is(m, {43, 45, 194, 195, 196, 197, 707})) {
    // His course turns at twice the rate of his body. The motions in the list above get no turn
    // here at all.
    p->facing = turn(t, p->facing, 384);
    p->move_angle = turn(t, p->move_angle, 768);
  }
}

// Row "any other motion" of the speed table; returns the speed aimed at.
std::int32_t other_motion_speed(MatchPlayer* p, Run& r) {
  // Bit 1 is set when motion 38 runs out into slowing to a stop. From then on he matches the
  // ball's speed rather than his target speed, as long as he is the ball's controller.
  if ((run_flags(p) & 1) && is_ball_controller(p)) {
    action_kind(p) = 4;
    const std::int32_t w = ball_speed();
    if (w < r.cap(5888) && r.T >= r.S) restart_motion(p, kBraking, 0, 4);
    return w;
  }
  std::int32_t w = r.T;
  const bool turnable = room_to_turn(p);
  if ((!pad_given() && !held(p, kRunAtBallBit)) || turnable) {
    w = std::min(r.need(), r.T);
    if (pad_given()) {
      // The distance allowed grows with the ball's speed: at 2560 it is 2560 / 128 + 160 = 180. A
      // slow player this close goes into motion 0 instead of running up to the ball.
      if (r.S < 2048 && w < r.cap(3840) && static_cast<std::int32_t>(p->ball_dist) < ball_speed() / 128 + 160) {
        restart_motion(p, 0, 0, 4);
        return w;
      }
    } else if (r.T >= r.S && !held(p, kRunAtBallBit) && ball_speed() < r.T && r.O < 73985) {
      restart_motion(p, kBraking, 0, 4);
      return w;
    }
    if (w < r.T * 9 / 10) {
      restart_motion(p, kBraking, 0, 4);
      return w;
    }
  }
  const bool off = gap(p->facing, p->move_angle) >= 80;
  // While he faces his course and still has time or speed, the motion stays. Otherwise he starts
  // afresh and sets up the long push, and if body and course had parted his speed is cleared
  // first.
  if (!off && (p->wait_timer != 0 || r.S >= 1024)) return w;
  restart_motion(p, kRun, 5, 4);
  last_ball_angle(p) = p->facing;
  if (off) p->speed = 0;
  p->sub_state = sub_code(RunWithBallStep::kLongPushSetUp);
  return w;
}

// The speed and motion table of the run; returns w, the speed aimed at
// (0: no common acceleration).
std::int32_t speed_by_motion(MatchPlayer* p, Run& r) {
  std::uint16_t m = motion_of(p);
  const bool away = ball_running_away(p) || room_to_turn(p);
  // The plain run is replaced by a variant chosen by ability. m is changed too, so the test below
  // already treats this step as the variant's.
  if (m == kRun) {
    const std::uint32_t style = ab(p, 0, 8, 2);
    if (style != 0) {
      m = style == 1 ? 692 : (style == 2 ? 562 : 555);
      motion_at_current_frame(p, m);
    }
  }
  if (is(m, {555, 562, 692})) {
    set_motion_rate_from_ability(p, g_motion_table.base_rate * 1.1f);
    if (MotionPlayer* mp = mp_of(p)) wrap_motion_end(mp);
    return other_motion_speed(p, r);
  }
  switch (m) {
    case 0: {
      reduce_player_speed(p, 512);
      if (!pad_given() || room_to_turn(p)) {
        std::int32_t w = std::min(r.need(), r.T);
        if (w < r.cap(3840)) return 0;
        restart_motion(p, kRun, 0, 4);
        p->move_angle = p->facing;
        return w;
      }
      return r.need();
    }
    case kSlowingRun: {
      if (away) {
        const std::int32_t w = r.need();
        if (w < r.T * 9 / 10 && r.T >= r.S) restart_motion(p, kBraking, 0, 4);
        else if (w < r.cap(6400)) motion_at_current_frame(p, kRun);
      }
      set_motion_rate_from_ability(p, g_motion_table.base_rate);
      // Accelerates here with a target and a rate of its own, hence the 0 returned below. With a2
      // = 340 and a top speed of 6000 the target is 1020 + 6000 - 937 = 6083.
      r.accelerate(3 * r.a2 + r.U - 937, p->run_up_frame - r.b1 / 10 + 48);
      if (r.O < 0x10000 && !held(p, kRunAtBallBit) && (!pad_given() || gap(pad_direction(p), p->facing) <= 14))
        motion_at_current_frame(p, kRun);
      return 0;
    }
    case 24: {
      if (motion_done(p)) restart_motion(p, kRun, 0, 4);
      else motion_busy(p) = 1;
      std::int32_t w = r.T;
      // 102400 is 320 squared and 0x1e400 is 352 squared. Nearer than 320 with no pad direction he
      // keeps to the ball's speed, beyond 352 he aims at 110% of it, and between the two at his
      // target speed, which caps the result in all three cases.
      if (r.O <= 102399 && !pad_given()) w = std::min(ball_speed(), r.T);
      if (r.O > 0x1e400) w = ball_speed() * 110 / 100;
      return std::min(w, r.T);
    }
    case kRunOn: {
      const std::int32_t w = away ? std::min(r.need(), r.T) : r.T;
      // With no pad direction, the delay run out and the ball at 4095 or slower, he gives up the
      // pace. The flag set below tells other_motion_speed to follow the ball from then on.
      if (pad_given() || follow_up_delay(p) != 0 || ball_speed() > 4095) {
        if (w >= r.T - 256 && r.S >= r.T - 256) motion_at_current_frame(p, kRun);
      } else {
        p->wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps);
        follow_up_delay(p) = static_cast<std::uint8_t>(st(8));
        restart_motion(p, kSlowToStop, 0, 4);
        run_flags(p) |= 1;
      }
      return w;
    }
    case kBraking: {
      if (std::abs(r.S - ball_speed()) <= 1024) action_kind(p) = 4;
      const bool need_rule = ball_running_away(p) || (pad_given() && room_to_turn(p));
      const std::int32_t n = need_rule ? r.need() : std::max(r.S * 90 / 100, r.cap(4352));
      // Braking has a floor and a ceiling. With a target of 6000, n = 3000 and the ball at 4000,
      // the largest of 3000, 3600 and 2048 is 3600, which lies under the ceiling of 4800 and goes
      // on to cap_near_ball_speed.
      const std::int32_t w =
          cap_near_ball_speed(p, std::min(std::max({n, ball_speed() * 9 / 10, 2048}), r.T * 8 / 10));
      const float f = motion_frame_of(p);
      if (!(r.H0 < reach(p, 64)) && (f > 16.0f || f <= 4.0f) && (pad_given() || held(p, kRunAtBallBit)) &&
          r.H0 > -160.0f && vertical() < 3760.0f) {
        restart_motion(p, kRunOn, 0, 4);
        follow_up_delay(p) = static_cast<std::uint8_t>(st(8));
      } else if (motion_done(p)) {
        restart_motion(p, kSlowToStop, 0, 4);
        p->wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps);
        follow_up_delay(p) = static_cast<std::uint8_t>(st(8));
      }
      return w;
    }
    case kSlowToStop: {
      std::int32_t w = r.T * 70 / 100;
      // 0x8fff is one less than 192 squared. That close to a moving ball he falls to 95% of its
      // speed, so it is not overrun, and below 3072 he changes to the later slowing motion.
      if (r.O <= 0x8fff && ball_speed() > 1024) {
        w = std::min(w, ball_speed() * 95 / 100);
        if (r.S < 3072) motion_at_current_frame(p, kSlowToStopLate);
      }
      return w;
    }
    case kSlowToStopLate: {
      std::int32_t w = r.T * 5 / 10;
      if (r.O <= 0x8fff) w = ball_speed() > 2047 ? std::min(w, ball_speed() * 102 / 100) : std::min(w, 1044);
      return w;
    }
    case 39: case 40: case 41: case 42:
      // These four motions aim at top speed and then share the rest with the next cases. The test
      // after the fallthrough keeps their speed from being set a second time.
      approach_move_speed(p, r.U, r.S < r.cap(6400) ? r.h() + 32 : p->run_up_frame - r.b1 / 10 + 40);
      [[fallthrough]];
    case 366: case 378: case 379:
      if (!is(m, {39, 40, 41, 42})) approach_move_speed(p, r.cap(5376), r.h() + 32);
      if (motion_done(p)) {
        restart_motion(p, kRun, 0, 4);
      } else {
        motion_busy(p) = 1;
        player_motion_step(p);
      }
      challenge_pressure_step(p);
      return 0;
    case 43: case 45: case 194: case 195: case 196: case 197: {
      if (turn_can_resume_run(p, p->wanted_angle, r.T)) {
        if (MotionPlayer* mp = mp_of(p)) {
          // Progress runs to 10000 for a whole motion, so the limit of 9999 keeps the jump inside
          // the run: from 9000, adding 1500 gives 9999 and not 10500.
          set_motion_at_ratio(mp, kRun, std::min(motion_progress(mp) + 1500, 9999));
          reblend_motion(mp, 4);
        }
      }
      if (!pad_given() || away) {
        const std::int32_t w = std::min(r.need(), r.T);
        if (pad_given() && r.S < 2048 && w < r.cap(3840) &&
            static_cast<std::int32_t>(p->ball_dist) < ball_speed() / 128 + 160)
          restart_motion(p, 0, 0, 4);
        else if (w < r.T * 9 / 10 && r.T >= r.S)
          restart_motion(p, kBraking, 0, 4);
      }
      return 0;
    }
    case 478: case 634: {
      set_motion_rate_from_ability(p, g_motion_table.base_rate * 1.1f);
      if (MotionPlayer* mp = mp_of(p); mp && motion_finished(mp)) {
        play_next_motion_blended(mp);
        if (mp->mirror != turn_moves::foot_bit(p)) {
          // Flipping the mirror swaps the legs, so the run is entered half a cycle on to keep the
          // stride in step: progress 7000 becomes 12000 % 10000 = 2000.
          const int progress = motion_progress(mp);
          mp->mirror ^= 1;
          set_motion_at_ratio(mp, kRun, (progress + 5000) % 10000);
        }
      }
      return r.T;
    }
    case 923: {
      if (motion_frame_of(p) >= 2.0f * record_break_frame_half(motion_record(923))) {
        if (MotionPlayer* mp = mp_of(p)) set_motion_at_ratio(mp, kRun, 714);
      } else {
        motion_busy(p) = 1;
      }
      return held(p, kRunAtBallBit) ? 3 * r.a2 + r.U - 937 : r.T;
    }
    default: return other_motion_speed(p, r);
  }
}

// Step 6 of the run: the changes of the running motion.
void run_motion_changes(MatchPlayer* p, Run& r, std::uint16_t t, std::int32_t w) {
  const std::uint16_t m = motion_of(p);
  // True when the ball has run well ahead. The three distances are 368, 336 and 256 squared: the
  // middle one needs a fast ball as well, the shortest needs the run button with no pad direction.
  const bool f = (g_ball_play.touch_run != 0 || ball_free_frames() >= static_cast<float>(st(16))) && m != kSlowingRun &&
                 (r.O > 0x21100 || (r.O > 0x1b900 && ball_speed() > r.cap(8192)) ||
                  (r.O > 0x10000 && !pad_given() && held(p, kRunAtBallBit)));
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  if (m == 0 && w < r.cap(4352) && p->ball_dist < 320) return;
  if (is(m, {20, 38, 554, 555, 562, 692})) {
    const int progress = motion_progress(mp);
    // The feint can start near the two ends of the stride, where the cycle closes. Between 7000
    // and 8000 it also needs speed above 2048 and the ball within 224, as 50176 is its square.
    const bool feint_phase = progress >= 8000 || progress <= 1999 ||
                             (progress > 7000 && progress < 8000 && r.S > 2048 && r.O < 50176);
    if (pad_given() && ball_speed() < r.S && r.O < 73984 && feint_phase) {
      const std::uint16_t feint = m == 555 ? 634 : 478;
      const std::uint16_t ahead = angle_to_point(p->x, p->z, pred_x(st(4)), pred_z(st(4)));
      set_motion(mp, feint, 0);
      if (gap(ahead, p->facing) > 3) mp->mirror = static_cast<std::uint16_t>(ahead - p->facing) <= 0x8000 ? 0 : 1;
      set_motion_rate_from_ability(p, g_motion_table.base_rate * 1.1f);
      reblend_motion(mp, 4);
      return;
    }
    // Before the loop begins the motion is still leading in, and neither a sharp turn nor a change
    // of run may cut it short.
    if (mp->frame <= loop_start_twice(m)) return;
    if (needs_sharp_turn(p, angle_distance(p->facing, t), t)) {
      start_sharp_turn(p, t);
      return;
    }
    if (g_ball.retouch_lock == 0 && f && follow_up_delay(p) == 0 && r.S > r.T - 256) {
      if (r.O > kLostTouchSq && r.H0 > -160.0f && vertical() < 3760.0f) pad_bits() = angle_to_pad_bits(p->facing);
      set_motion_at_ratio(mp, kSlowingRun, std::min(motion_progress(mp) + 200, 9999));
    }
    return;
  }
  if (is(m, {39, 41, 42, 366, 378, 379, 40})) {
    const MatchPlayer* o = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
    // With no opposing active player the distance is the largest possible, so far holds and the
    // motion may run on into the next one after frame 10.
    const std::uint32_t d_sq = o ? p->dist_sq[player_slot(o->id)] : 0xffffffffu;
    const bool far = d_sq > 73984;
    const bool aside = o && gap(p->bearings[player_slot(o->id)], p->facing) > 39;
    if (mp->frame > 10.0f && (far || (m == 40 && aside))) play_next_motion_blended(mp);
    return;
  }
  if (m == kSlowToStop || m == kSlowToStopLate) {
    if ((!someone_on_ball() && r.T < r.need()) || pad_given() || (held(p, kRunAtBallBit) && !held(p, kDashCommand))) {
      follow_up_delay(p) = static_cast<std::uint8_t>(st(8));
      motion_at_current_frame(p, kRunOn);
    }
    return;
  }
  if (is(m, {24, 43, 45, 50, 194, 195, 196, 197, 478, 634, 923})) return;
  motion_at_current_frame(p, r.T < r.S ? kSlowingRun : kRun);
  p->move_angle = p->facing;
}

// Step 9 of the run: the push of the player whose touch is due.
void run_push(MatchPlayer* p, Run& r) {
  const std::uint16_t d = snap_eighth(p->facing);
  // Read before the motion is changed below, so the scaling further down goes by the motion he
  // pushed from.
  const std::uint16_t m = motion_of(p);
  const bool one_button = held(p, kRunAtBallBit) != held(p, kDashCommand);
  std::int32_t power = 0;
  if (!(r.H0 < reach(p, 64)) && p->speed > r.T - 128 && pad_given() && one_button) {
    // The long push needs near full speed, a pad direction and one of the two buttons, not both.
    // With a1 = a2 = 100, top speed 6000, speed 5725 and target 5800 it gives 5800 * 316 / 256 +
    // 1280 = 8439; the ordinary push below gives 5762 + 2048 = 7810.
    power = (3 * r.a2 + r.U + p->speed - 425) / 2 * (366 - r.a1 / 2) / 256 + 1280;
    motion_at_current_frame(p, kSlowingRun);
  } else {
    power = (p->speed + r.T) / 2 + (1024 - r.a1 + r.a2) * 2;
    if (m == kSlowingRun) motion_at_current_frame(p, kRun);
  }
  follow_up_delay(p) = static_cast<std::uint8_t>(st(8));
  power = adjust_kick_power(p, d, power);
  std::int32_t spin = (-512 - r.a1) * 4;
  if (is(m, {39, 40, 41, 42, 366})) {
    power = power * 110 / 100;
  } else if (m == kBraking) {
    power = power * 85 / 100;
    spin = -512 - r.a1;
  } else if (m == kSlowToStop || m == kSlowToStopLate) {
    // Replaces the power worked out above instead of scaling it: a player slowing to a stop pushes
    // at 140% of his own speed.
    power = p->speed * 140 / 100;
    spin = -256 - r.a1;
  } else if (pad_given() && gap(pad_direction(p), p->facing) >= 32) {
    power = power * 95 / 100;
  }
  std::int32_t lift = 2;
  if (r.H0 < reach(p, 48)) {
    const std::int32_t k = static_cast<std::int32_t>(
        match_random_below(static_cast<std::int32_t>(rescale_percent(ab(p, 6, 0), 40)) / 12));
    // Height is negative upwards, so a ball in the air gets a negative lift, and a larger random k
    // makes it stronger: from -96, k = 0 gives -6 - 4 = -10 and k = 4 gives -8 - 4 = -12.
    lift = static_cast<std::int32_t>(r.H0 / static_cast<float>(16 - k)) - 4;
  }
  kick_ball(p, d, power, lift + 1);
  after_push(p, spin, 8);
  simulate_ball_frames(st(24));
  // What the touch costs him depends on a1: with 40 he keeps 40 / 20 + 95 = 97%, so 6000 falls to
  // 5820.
  p->speed = p->speed * (r.a1 / 20 + 95) / 100;
}

// The order is turn, speed, motion, then touch. The speed table reads the motion as it was at the
// start of the step, and the push below sees the motion chosen by the changes and the dodge.
void running_step(MatchPlayer* p) {
  Run r = run_of(p);
  set_head_look_mode(p, 1);
  set_head_look_weight(p, 128);
  latch_command_0x200(p);
  change_player_stamina(p, -200);
  action_kind(p) = pad_given() ? 6 : 2;
  dribble_touch_unless_far(p);
  const std::uint16_t t = run_direction(p, r.H0);
  // Does not end the step: he still runs and may push in this update, and an exit further down can
  // put another sub-state in its place.
  if (gap(p->facing, t) >= 32) p->sub_state = sub_code(RunWithBallStep::kGoForBall);
  turn_for_motion(p, r, t);
  const std::int32_t w = speed_by_motion(p, r);
  if (w != 0) r.accelerate(w, r.h() - r.b1 / 10 + 28);
  run_motion_changes(p, r, t, w);
  // Losing the ball.
  if (r.O > kLostTouchSq && g_ball_play.touch_run < 2 && is_ball_owner(p)) {
    // Ownership is cleared before the active pair is chosen again. If he is still active or in
    // control he takes the ball back and the run goes on; if not, the step stops here.
    g_ball_play.ball_owner = 0;
    if (update_active_pair(p) && is_active_or_controlled(p)) g_ball_play.ball_owner = p->id;
    else return;
  }
  // The dodge past the opposing active player.
  MatchPlayer* o = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
  if (o && is_running_motion(motion_of(p)) && p->dist_sq[player_slot(o->id)] < 57600) {
    const std::uint16_t e = p->bearings[player_slot(o->id)];
    const std::uint32_t off = gap(e, p->facing);
    const std::uint8_t oc = motion_class_of(o);
    // The opponent must be to the side of his path, within 240 (57600 is its square), and either
    // moving fast or in motion 359. One straight ahead or behind sets off no dodge.
    if (off >= 33 && off <= 95 && (o->speed > r.cap(4352) || motion_of(o) == 359) && oc != 32 && oc != 33) {
      if (MotionPlayer* mp = mp_of(p)) {
        // A gap below 64 gives 42. From 64 on it is 39 for a fast player or a gap below 72,
        // otherwise 379: a gap of 80 at speed 3000 gives 379. The choice also reaches the push
        // below, where 39 and 42 add 10% to the power and 379 does not.
        const std::uint16_t dodge = off < 64 ? 42 : (p->speed > 3840 || off < 72 ? 39 : 379);
        set_motion(mp, dodge, 0);
        mp->mirror = static_cast<std::uint16_t>(e - p->facing) <= 0x8000 ? 1 : 0;
        reblend_motion(mp, 4);
        mp->rate *= 1.3f;
        p->run_speed = p->speed;
        p->target_id = o->id;
      }
    }
  }
  if (is_ball_controller(p)) run_push(p, r);
  exit_angle(p) = p->move_angle;
  receiver_local::active_player_ball_check(p, 0);
  charge_power_gauge(p);
  receiver_local::show_kick_gauge(p, power_gauge(p));
  // Exits.
  if (someone_on_ball() && !is_ball_owner(p)) {
    p->sub_state = kSubEntry;
    return;
  }
  if (start_ball_action(p, 16)) return;
  const bool opponent_nearer = o && o->ball_dist_sq < p->ball_dist_sq;
  // He stays in the run while the ball has an owner or no opposing active player is nearer to it.
  // Otherwise he drops to the end of the step and goes for the ball again.
  if (someone_on_ball() || !opponent_nearer) {
    if (try_run_touch_action(p)) return;
    if ((g_ball.m.vertical_speed > 4512.0f || r.H0 < reach(p, 96)) && choose_ball_meeting_motion(p, p->facing, 1))
      return;
    if (is_ball_owner(p)) return;
    dribble_followup_step(p, turn_moves::foot_bit(p), p->facing, 0);
    return;
  }
  p->sub_state = sub_code(RunWithBallStep::kGoForBall);
}

// ------------------------------------------------- the short moves

void outside_turn_step(MatchPlayer* p) {
  Run r = run_of(p);
  action_kind(p) = 0;
  change_player_stamina(p, -200);
  MotionPlayer* mp = mp_of(p);
  const std::uint16_t side = a16(ball_dir() + (mp && mp->mirror ? 0x4000 : 0) - 0x4000);
  p->facing = a16(turn_angle_toward_scaled(side, p->facing, 1024));
  r.accelerate(r.T * 85 / 100, r.h() - r.b1 / 10 + 28);
  charge_power_gauge(p);
  receiver_local::show_kick_gauge(p, power_gauge(p));
  if (is_ball_owner(p)) {
    const std::uint16_t ahead = angle_to_point(p->x, p->z, pred_x(st(16)), pred_z(st(16)));
    p->move_angle = a16(turn_angle_toward_scaled(ahead, wanted_facing(p), 0x800));
  }
  if (start_ball_action(p, 16)) return;
  if ((!pad_given() && held(p, kRunAtBallBit)) || p->ball_dist > 240) pad_bits() = angle_to_pad_bits(wanted_facing(p));
  if (start_button_turn(p)) return;
  if (!pad_given() && held(p, kDashCommand)) p->wait_timer = 0;
  if (p->wait_timer == 0 && start_receive_motion(p, p->facing)) return;
  // The ball has got away: further than 288, no longer his, or too far round from where he faces.
  // The tests above come first, so an action or a turn can still save the touch.
  if (p->ball_dist_sq > kBallAtFeetSq || !is_ball_owner(p) || gap(p->facing, p->ball_angle) >= 80) {
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  // Three waits before the push: the lock of the last touch, a pad direction that still differs
  // from his course, and a ball 48 or more away that lies near the wanted direction but not yet in
  // front of him.
  if (g_ball.retouch_lock != 0) return;
  if (pad_given() && gap(p->facing, p->ball_angle) <= 48 && gap(pad_direction(p), p->move_angle) > 32) return;
  if (gap(wanted_facing(p), p->ball_angle) <= 56 && gap(p->facing, p->ball_angle) > 16 &&
      p->ball_dist_sq >= kTouchReachSq)
    return;
  // With speed 4000, target 6000 and equal abilities this is (5000 + 2560) * 85 / 100 = 6426.
  const std::int32_t power = ((r.S + r.T) / 2 + (1280 - r.a1 + r.a2) * 2) * 85 / 100;
  kick_ball(p, wanted_facing(p), power, static_cast<std::int32_t>(g_ball.m.y / 48.0f));
  after_push(p, -1536 - 7 * r.a1, 4);
  // Rounded after the kick, so the ball leaves along the exact direction and the eighth applies
  // from the next step.
  wanted_facing(p) = snap_eighth(wanted_facing(p));
}

void stopping_step(MatchPlayer* p) {
  Run r = run_of(p);
  set_head_look_mode(p, 1);
  change_player_stamina(p, -200);
  if (receiver_local::can_carry_ball(p)) {
    turn_on_spot(p, p->facing, 1);
    if (p->speed < 3072) {
      enter_state(p, kActStand, kSubEntry);
      return;
    }
  }
  // If reaching the ball needs little speed, the pad bits are cleared before the actions are
  // tried, so those that read the bits find no direction.
  if (is_ball_owner(p) && room_to_turn(p) && std::min(r.need(), r.T) < r.cap(4352)) pad_bits() = 0;
  if (start_ball_action(p, 8) || try_run_touch_action(p) || someone_on_ball()) return;
  dribble_touch_unless_far(p);
  if (!start_loose_ball_run(p)) update_active_pair(p);
}

// One push out of the run, then a chase at a limited speed until the motion's loop has begun and
// the carry can take over. g is the limit: it starts at the target speed and may be lowered to
// what the ball requires.
void long_push_step(MatchPlayer* p) {
  Run r = run_of(p);
  change_player_stamina(p, -200);
  action_kind(p) = 0;
  dribble_touch_unless_far(p);
  // While another player owns the ball he holds his facing; otherwise he turns to where the ball
  // will be st(4) ahead.
  const std::uint16_t k = someone_on_ball() && !is_ball_owner(p)
                              ? p->facing
                              : angle_to_point(p->x, p->z, pred_x(st(4)), pred_z(st(4)));
  last_ball_angle(p) = k;
  p->facing = turn(k, p->facing, 2048);
  p->move_angle = k;
  if (motion_frame_of(p) < 8.0f && is_ball_controller(p)) g_ball.m.flight_state = 0;
  if (may_push(p)) {
    // The first term keeps a slow player from hitting the ball out of his own reach. With target
    // 6000 and equal abilities, speed 1000 gives min(2012, 6060) = 2012, while speed 6000 gives
    // min(9512, 8560) = 8560.
    const std::int32_t power = std::min(r.S * 15 / 10 + 512, (r.S + r.T) / 2 + (r.a2 - r.a1 + 1280) * 2);
    kick_ball(p, p->facing, power, static_cast<std::int32_t>(r.H0 / 32.0f));
    g_ball_play.ball_owner = p->id;
    post_carry_event(p);
    // A ball in the air starts the count of touches again; one on the ground adds to it.
    // running_step reads the count, and from 2 on it does not take a distant ball from its owner.
    if (g_ball.m.y < reach(p, 48)) {
      g_ball_play.touch_run = 0;
      g_loose_ball.frames_since_touch = 0.0f;
    } else {
      ++g_ball_play.touch_run;
    }
    g_ball.m.spin = -1536 - 7 * r.a1;
    simulate_ball_frames(st(24));
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(2));
  }
  std::int32_t g = r.T;
  if (!start_ball_action(p, kContextAfterMotion) && !has_return_state(p)) {
    if (choose_on_ball_action(p)) return;
    // The speed needed to reach the ball caps the chase only while he has
    // room to turn or the ball is up: a ball resting within his reach
    // needs no speed, and capping by it would hold him on the spot.
    if (room_to_turn(p) || r.H0 < reach(p, 192)) {
      g = std::min(r.need(), r.T);
      if (r.S > r.cap(4352) && g < r.T * 7 / 10 && r.T >= r.S) {
        restart_motion(p, kBraking, 0, 4);
        p->sub_state = sub_code(RunWithBallStep::kFreshRunClear);
        return;
      }
    }
    if (!pad_given() && is_ball_controller(p)) {
      stop_on_loose_ball(p);
      return;
    }
    if (ball_speed() < 1025 && !pad_given() && !held(p, kRunAtBallBit)) p->sub_state = sub_code(RunWithBallStep::kStopping);
  }
  player_motion_step(p);
  // Limited after the motion step, so speed gained from the motion cannot pass g.
  p->speed = std::min(p->speed, g);
  if (!is_ball_owner(p)) {
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  if (has_return_state(p)) {
    enter_state(p, static_cast<std::uint8_t>(p->return_state), 0);
    return;
  }
  if ((g_ball.m.vertical_speed > 3008.0f || pred_y(st(6)) < reach(p, 96)) && choose_ball_meeting_motion(p, p->facing, 1))
    return;
  if (!is_ball_owner(p)) return;
  if (motion_frame_of(p) > loop_start_twice(motion_of(p))) start_ball_carry(p, 1);
}

// The start of a run, from a stand or from another motion. It pushes like long_push_step but
// steers for the landing point, and it leaves for the run to the ball if the ball is too high to
// play.
void start_run_step(MatchPlayer* p) {
  Run r = run_of(p);
  change_player_stamina(p, -200);
  action_kind(p) = 0;
  dribble_touch_unless_far(p);
  float lx = 0.0f, lz = 0.0f;
  landing_point(lx, lz);
  const std::uint16_t a = angle_to_point(p->x, p->z, lx, lz);
  last_ball_angle(p) = a;
  // The quick start turns him twice as fast as the others, 0x1000 a step against 0x800.
  p->facing = turn(a, p->facing, motion_of(p) == kQuickStart ? 0x1000 : 0x800);
  p->move_angle = a;
  if (motion_frame_of(p) < 8.0f && is_ball_controller(p)) g_ball.m.flight_state = 0;
  if (may_push(p)) {
    const std::int32_t power = std::min(r.S * 15 / 10 + 512, (r.S + r.T) / 2 + (r.a2 - r.a1 + 1280) * 2);
    kick_ball(p, p->facing, power, static_cast<std::int32_t>(r.H0 / 32.0f));
    g_ball_play.ball_owner = p->id;
    post_carry_event(p);
    ++g_ball_play.touch_run;
    g_ball.m.spin = -3072 - static_cast<std::int32_t>(match_random_below(1024));
    simulate_ball_frames(st(24));
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(2));
  }
  if (!start_ball_action(p, kContextAfterMotion) && !has_return_state(p)) {
    if (choose_on_ball_action(p)) return;
    if (!pad_given() && is_ball_controller(p)) {
      stop_on_loose_ball(p);
      return;
    }
    if (ball_speed() < 1025 && !pad_given()) p->sub_state = sub_code(RunWithBallStep::kStopping);
  }
  // The ball is too high to carry. A waiting return state goes first; otherwise he lets go of the
  // ball, takes its present place as his target and runs to it.
  if (r.H0 < reach(p, 384)) {
    r.accelerate(ball_speed(), r.h() + 16);
    if (has_return_state(p)) {
      enter_state(p, static_cast<std::uint8_t>(p->return_state), 0);
      return;
    }
    if (is_ball_owner(p)) g_ball_play.ball_owner = 0;
    set_target_clamped(p, pred_x(0), pred_z(0));
    enter_state(p, kActRunToBall, kSubEntry);
    return;
  }
  if (motion_of(p) == kRun && motion_frame_of(p) < loop_start_twice(kRun)) {
    player_motion_step(p);
  } else if (p->ball_dist < 320 && room_to_turn(p)) {
    r.accelerate(std::min(r.need(), r.T), r.h() + 16);
    p->sub_state = sub_code(RunWithBallStep::kFreshRunClear);
  } else {
    r.accelerate(r.T, r.h() + 16);
  }
  const float f = motion_frame_of(p);
  // The first strides get an extra 128 at each update between frames 2 and 5, on top of the
  // acceleration above.
  if (f >= 2.0f && f <= 5.0f) p->speed += 128;
  if (has_return_state(p)) {
    enter_state(p, static_cast<std::uint8_t>(p->return_state), 0);
    return;
  }
  if (motion_of(p) == kStartToRun && motion_done(p)) {
    restart_motion(p, kRun, 0, 8);
    start_ball_carry(p, 1);
    return;
  }
  if (!is_ball_owner(p)) return;
  // In the run the carry waits until the loop has begun; in other motions it waits for the speed
  // to reach the limit for 4352.
  if (motion_of(p) == kRun ? motion_frame_of(p) > loop_start_twice(kRun) : p->speed >= r.cap(4352))
    start_ball_carry(p, 1);
}

// A person's player whose pad gives no direction in open play: until the
// meeting states take a loose ball in hand, he plays as the computer's
// least play would have him (a headless match has no person at the pad):
// off the ball his side's active player goes for a ball his side does not
// hold and the others give up the run; on it or claiming it he runs at a
// ball beyond his feet, takes it on in the carry, and owns one at his feet
// while standing, so the computer's challengers can win it from him.
constexpr std::uint32_t kFeetReach = 160;
void person_without_direction_step(MatchPlayer* p) {
  if (!is_ball_owner(p) && !is_ball_controller(p)) {
    // The owner counts first, and the controller stands in when there is no owner. With neither,
    // ours is false and the ball is free to be chased.
    const std::uint8_t holder = g_ball_play.ball_owner != 0 ? g_ball_play.ball_owner : g_ball_play.ball_controller;
    const bool ours = holder != 0 && side_of_id(holder) == p->side;
    // start_ball_chase stands last because it acts as well as answers: the tests before it must
    // hold before he sets off. If it refuses, he gives up the run.
    if (p->sub_state <= sub_code(RunWithBallStep::kGoForBall) && !ours && is_active_or_controlled(p) && start_ball_chase(p)) return;
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  if (p->ball_dist >= kFeetReach) {
    update_locomotion(p, p->ball_angle, p->ball_angle, p->top_speed, static_cast<std::int32_t>(p->ball_dist));
    return;
  }
  if (!is_ball_owner(p)) {
    start_ball_carry(p, 1);
    // The carry may not have made him the owner. A standing player then takes the ball directly; a
    // moving one is left to try again at the next update.
    if (!is_ball_owner(p) && p->speed == 0) g_ball_play.ball_owner = p->id;
    return;
  }
  action_kind(p) = 1;
  start_ball_action(p, kContextOnBall);
}

}  // namespace

// A person's player without pad direction in open play bypasses the sub-states entirely. Both ways
// out pull him back onto the pitch and off the goal frame, after the step has moved him and even
// if it has entered another state.
void player_state_1_update(MatchPlayer* p) {
  change_player_stamina(p, -100);
  if (ball_in_play() && is_pad_controlled(p) && !pad_given()) {
    person_without_direction_step(p);
    pull_back_onto_pitch(p);
    keep_player_off_goal_frame(p);
    return;
  }
  switch (p->sub_state) {
    case sub_code(RunWithBallStep::kGoForBall): go_for_ball_step(p); break;
    case sub_code(RunWithBallStep::kRunning): running_step(p); break;
    case sub_code(RunWithBallStep::kFreshRunClear): fresh_run_step(p, true); break;
    case sub_code(RunWithBallStep::kFreshRun): fresh_run_step(p, false); break;
    case sub_code(RunWithBallStep::kOutsideTurn): outside_turn_step(p); break;
    case sub_code(RunWithBallStep::kStopping): stopping_step(p); break;
    case sub_code(RunWithBallStep::kLandingSetUp): landing_run_setup_step(p); break;
    case sub_code(RunWithBallStep::kLandingRun): landing_run_step(p); break;
    case sub_code(RunWithBallStep::kPadWalk): pad_walk_step(p); break;
    // Set-up and push share one update. sub_state is moved on before long_push_step runs, since
    // that step may choose a sub-state of its own.
    case sub_code(RunWithBallStep::kLongPushSetUp):
      p->return_state = kNoActionState;
      reset_kick_gauge(p);
      run_to_ball_entry(p) = 0;
      p->sub_state = sub_code(RunWithBallStep::kLongPush);
      long_push_step(p);
      break;
    case sub_code(RunWithBallStep::kLongPush): long_push_step(p); break;
    case sub_code(RunWithBallStep::kStartRun): case sub_code(RunWithBallStep::kStartRunFromStand): start_run_step(p); break;
    default: entry_step(p); break;
  }
  pull_back_onto_pitch(p);
  keep_player_off_goal_frame(p);
}
