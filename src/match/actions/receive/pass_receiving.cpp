// Action state 11: receiving a pass, a throw-in or a keeper's distribution.
//
// The receiver goes to the aim point of the pass, moves it while the ball
// travels, decides whether to wait, run onto the ball, come toward it or let
// it run alongside, and hands over to a ball-meeting motion, the first-touch
// state 14, the on-ball states 1 and 3, or gives up to state 24. Steps:
//   0    receiver of a pass: set up, then 1
//   1    first aim: re-aim along the ball's path; run onto it (3) or wait (2)
//   2    stand or step to the aim point
//   3    run to the aim point
//   4    come to the ball
//   16   throw-in receiver who runs; 17 waits; 18 runs in
//   20   approach along the ball's line; 21 close in; 22 last steps
//   24   after the turn-and-control motion
//   32   stand and receive
//   128  turn and run along a ball that passes him
// After the step, however it ended: the dribble touch, the power gauge and
// its display, the first-time action (context 7) and the body challenge.
//
// dodge_opponent_step keeps the receiver between the ball and an opponent
// who comes to press him (also used by the close approach of state 27).
#include "match/core/match_shorthands.h"
#include "match/actions/receive/pass_receiving.h"

#include "match/actions/carry/carry_states.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/team_relations.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/controlled_players.h"
#include "match/core/pitch.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"

using namespace receiver_local;

namespace {

// Started by sub_32 when a receiver holding the dash command lets the ball run past him.
constexpr std::uint16_t kRunTurnTouchMotion = 895;
using match_shorthands::kDashCommand;
using match_shorthands::side_of;
// sub_2 sets this bit in new_press_bits in receive mode 3. The step runs before start_ball_action
// in the state's tail, so the request is already there when the tail looks for a ball action.
constexpr std::int32_t kFirstTimeRequest = 0x1000;
// Heights are negative upward: the tests below call a ball high at -384 and low at -160. So -28
// puts the cursor just above the ground.
constexpr std::int32_t kAimRestHeight = -28;

// The frame's common values.
struct Frame {
  std::uint16_t ba;  // his ball angle
  // Taken before the step runs and not refreshed when a step moves the aim point. Steps that need
  // the distance or direction to the new aim measure again, as sub_16, sub_17 and sub_21 do.
  std::uint16_t aa;  // direction to the aim point
  std::int32_t da;   // distance to the aim point
  std::int32_t db;   // distance to the ball's frame-0 point
};

// True when b lies on the left of a (the 16-bit side flag).

float aim_x() { return static_cast<float>(g_pass_aim_point.aim_point_x); }
float aim_z() { return static_cast<float>(g_pass_aim_point.aim_point_z); }
void set_aim(float x, float z) {
  g_pass_aim_point.aim_point_x = static_cast<std::int32_t>(x);
  g_pass_aim_point.aim_point_z = static_cast<std::int32_t>(z);
}
// Makes the shared cursor g_ball.sim the new aim point. In sub_1, sub_4 and sub_16 it follows a
// ball simulation directly; another cursor write in between would become the aim instead.
void aim_from_cursor() { set_aim(g_ball.sim.x, g_ball.sim.z); }
// A negative length moves the aim against dir. sub_1 and sub_17 use this to pull the aim back
// along the run.
void move_aim(std::uint16_t dir, std::int32_t length) {
  g_pass_aim_point.aim_point_x += dir_step_x(dir, length);
  g_pass_aim_point.aim_point_z += dir_step_z(dir, length);
}
// The cursor is shared with the ball searches and the opponent dodge, which move it. Steps call
// this to put it back on the aim point before code that reads the cursor.
void cursor_to_aim() { set_cursor(aim_x(), aim_z(), static_cast<float>(kAimRestHeight), flight_frames()); }

// In receive modes 2, 3 and 4 the first aim leads straight to standing at the aim point, and sub_2
// does not look for a ball-meeting motion.
bool passing_mode(const MatchPlayer* p) {
  const std::int32_t m = receive_mode(p);
  return m == 2 || m == 3 || m == 4;
}
// A missing view and a view with a non-zero state both count as invalid; the state's tail then
// plays the default dribble touch.
bool view_valid(const MatchPlayer* p) {
  const PlayerBallView* v = player_ball_view(p);
  return v && v->state == 0;
}
// The speed that covers the distance to the aim point in n - r frames.
std::int32_t need(const Frame& f, std::int32_t n, std::int32_t r) {
  // The distance is scaled and cut to a whole number before it is spread. A larger r leaves fewer
  // frames and so asks for more speed: a scaled 3000 with n = 32 gives 100 for r = 2 and 120 for r
  // = 7.
  return spread_over_frames(static_cast<std::int32_t>(static_cast<float>(f.da) * sim_rate_factor()), n, r);
}
// His distance from the ball's line, seen along the look direction.
std::int32_t lateral(const Frame& f, std::uint16_t look) {
  // Compares the look direction with the reverse of the ball's course halfway through its flight,
  // then takes the z part of a step of length db at that angle. Dropping the sign makes both sides
  // of the line read alike.
  const std::uint16_t back = static_cast<std::uint16_t>(pred_dir(flight_frames() / 2) + 0x8000);
  const std::int32_t s = dir_step_z(adist(look, back), f.db);
  return s < 0 ? -s : s;
}
// Carries his present velocity forward unchanged. With x = 100 and vx = 2.5, five frames ahead is
// 112 after the cast.
std::int32_t ahead_x(const MatchPlayer* p, std::int32_t frames) {
  return static_cast<std::int32_t>(p->x + static_cast<float>(frames) * p->vx);
}
std::int32_t ahead_z(const MatchPlayer* p, std::int32_t frames) {
  return static_cast<std::int32_t>(p->z + static_cast<float>(frames) * p->vz);
}
// Simulates from the ball's present direction, speed and vertical speed with 0 as the last
// argument. sub_16 calls simulate_ball_to_point itself because it needs another value there.
void simulate_from(std::uint16_t reference, float x, float z, std::uint8_t id) {
  simulate_ball_to_point(ball_dir(), reference, ball_speed(), x, z, ball_vspeed(), id, 0);
}
// Not the opposite of the next test: a ball at height -200 with little vertical speed is neither
// low and slow nor high or rising. Code that uses both must allow for this middle band.
bool ball_low_slow() { return pred_y(0) > -160.0f && std::abs(ball_vspeed()) < 3760.0f; }
bool ball_high_or_rising() { return pred_y(0) <= -384.0f || std::abs(ball_vspeed()) >= 6016.0f; }
// Changes the action state, so callers end their step right after it and write no further
// sub-state. The tail in player_state_11_update still runs.
void ease_off(MatchPlayer* p) { enter_state(p, kActEaseOff, kSubEntry); }
std::int32_t at_least(std::int32_t v, std::int32_t m) { return v < m ? m : v; }

// Runs the chosen locomotion mode toward direction d (modes 0 and 9 go to
// the cursor).
void run_mode(MatchPlayer* p, std::int32_t mode, std::uint16_t d, std::uint16_t look, std::int32_t v,
              std::int32_t distance) {
  // A true result means the movement for this frame is dealt with, so no locomotion call follows.
  // Modes 0 and 5 skip the question.
  if (mode != 0 && mode != 5 && carrier_speed_under_pressure(p, d, v)) return;
  switch (mode) {
    // Takes neither direction nor look; the target is the cursor. Callers therefore put the cursor
    // in place first, as sub_2 and sub_3 do with cursor_to_aim for mode 0.
    case 0: approach_ball_step(p, v, 1, 4); break;
    case 1: update_locomotion_turning(p, d, look, v, distance); break;
    case 3: sprint_toward_angle(p, d, look, v, distance); break;
    case 4: steer_player_motion(p, d, look, v, distance); break;
    case 5: dribble_locomotion(p, d, look, v, distance); break;
    case 7: approach_motion_step(p, d, look, v, distance); break;
    case 9: {
      // Like mode 0 but held to the speed for the ball's drop: a wanted 6000 with a drop speed of
      // 5200 runs at 5200.
      const std::int32_t drop = speed_to_ball_drop(p);
      approach_ball_step(p, v < drop ? v : drop, 1, 4);
      break;
    }
    // Mode 2, the common choice of the steps, lands here along with values that have no case of
    // their own.
    default: update_locomotion(p, d, look, v, distance); break;
  }
}

// Clears what an earlier action may have left (pending ball action, gauge, return state, timers)
// and starts him toward the predicted position. The aim is not touched; sub_1 does that from the
// next update on.
void sub_0(MatchPlayer* p, const Frame& f) {
  clear_pending_ball_action(p);
  p->y = 0.0f;
  power_gauge(p) = 0;
  p->return_state = kNoActionState;
  target_predicted_position(p);
  move_toward_target_point(p);
  move_frames(p) = 0;
  pad_controlled_at_entry(p) = is_pad_controlled(p) ? 1 : 0;
  approach_timer(p) = 0;
  p->collision_class = 5;
  set_receiver_wait(p, f.ba);
  p->sub_state = sub_code(ReceivePassStep::kFirstAim);
}

void sub_1(MatchPlayer* p, const Frame& f) {
  // dodge_opponent_step reads and moves the cursor, so it has to stand on the aim point before the
  // call.
  g_ball.sim.x = aim_x();
  g_ball.sim.z = aim_z();
  // A nearly standing receiver under pressure does not run for the ball. The aim becomes the point
  // of the ball's path found for the place he will have reached in st(16) frames, and run-on mode
  // 1 falls back to 0.
  if (p->speed <= 1024 && dodge_opponent_step(p, f.ba)) {
    if (receive_mode(p) == 1) receive_mode(p) = 0;
    simulate_from(static_cast<std::uint16_t>(ball_dir() + 0x8000), static_cast<float>(ahead_x(p, st(16))),
                  static_cast<float>(ahead_z(p, st(16))), p->id);
    aim_from_cursor();
    p->sub_state = sub_code(ReceivePassStep::kStandAtAim);
    return;
  }
  move_toward_target_point(p);
  // Until the wait runs out he just keeps moving toward his target; the re-aim and the choice
  // between running and standing come afterwards.
  if (p->wait_timer) return;
  // The point handed to the simulation is normally his own place st(4) frames ahead. In receive
  // mode 1 it is the present aim, which keeps a planned run-on near the spot it was planned for.
  float qx = static_cast<float>(ahead_x(p, st(4))), qz = static_cast<float>(ahead_z(p, st(4)));
  if (receive_mode(p) == 1) {
    qx = aim_x();
    qz = aim_z();
  }
  const std::uint16_t a1 =
      angle_to_point(static_cast<float>(ahead_x(p, st(8))), static_cast<float>(ahead_z(p, st(8))), aim_x(), aim_z());
  simulate_from(a1, qx, qz, p->id);
  aim_from_cursor();
  p->wanted_angle = angle_to_point(static_cast<float>(ahead_x(p, 1)), static_cast<float>(ahead_z(p, 1)), aim_x(), aim_z());
  if (passing_mode(p)) {
    p->sub_state = sub_code(ReceivePassStep::kStandAtAim);
    return;
  }
  // Squared distances are compared with squares: 65536 is 256, 262144 is 512, 331776 is 576 and
  // 589824 is 768 units.
  const std::uint32_t s = dist_sq_int(p->x, p->z, aim_x(), aim_z());
  // The speed needed to arrive in time, raised by 4 for each unit of angle between his movement
  // and the aim, so that a receiver who must first turn counts as having farther to go.
  const std::int32_t v = need(f, flight_frames(), st(6)) + 4 * static_cast<std::int32_t>(gap(p->move_angle, f.aa));
  const std::int32_t gb = static_cast<std::int32_t>(gap(f.aa, pred_dir(flight_frames())));
  // An aim close to the touchline, more than 128 farther out than g_ball.m.z and reachable at low
  // speed, rules out running onto the ball.
  const bool touchline_aim = v < pace_limit(p, 5376) && std::abs(g_pass_aim_point.aim_point_z) > 8217 &&
                             static_cast<float>(std::abs(g_pass_aim_point.aim_point_z)) > std::abs(g_ball.m.z) + 128.0f;
  // Running on needs real speed, more so when his course crosses the ball's: with gb = 20 the bar
  // is 80 above the pace limit. Nearly parallel courses (gb up to 7) fail. After that one of three
  // grounds is enough: a long fast run, an existing run-on toward the attack, or a run that agrees
  // with both ball and attack.
  const bool run_onto =
      !touchline_aim && v >= pace_limit(p, 3840) + 4 * gb && gb > 7 && (s > 262144 || gb > 16) &&
      ((s > 331776 && v > pace_limit(p, 5888)) ||
       (s > 65536 && receive_mode(p) == 1 && gap(f.aa, p->attack_angle) <= 32) ||
       (gap(p->wanted_angle, ball_dir()) <= 96 && gap(p->wanted_angle, p->attack_angle) <= 36 && s > 65535));
  if (run_onto) {
    const std::uint32_t d = adist(p->wanted_angle, ball_dir());
    // The aim is pulled back toward him by 96 to 192 before ability scaling, more when his run and
    // the ball's course agree. For d = 0x800 the sum is 4096 / 64 + 96 = 160; from 0x1800 on it
    // stays 96. The test also keeps the unsigned subtraction from wrapping.
    std::int32_t l = d < 0x1800 ? static_cast<std::int32_t>(0x1800 - d) / 64 + 96 : 96;
    l = scale_by_ability(p, l);
    move_aim(p->wanted_angle, -l);
    receive_mode(p) = 1;
    p->aim_angle_b = p->wanted_angle;
    approach_timer(p) = 0;
    p->sub_state = sub_code(ReceivePassStep::kRunToAim);
    return;
  }
  receive_mode(p) = 0;
  // Beyond 768 units he runs even without a reason to run on, but in receive mode 0, so sub_3 ties
  // his wanted angle to his facing.
  if (s > 589824) {
    p->aim_angle_b = p->wanted_angle;
    approach_timer(p) = 0;
    p->sub_state = sub_code(ReceivePassStep::kRunToAim);
    return;
  }
  p->sub_state = sub_code(ReceivePassStep::kStandAtAim);
}

void sub_2(MatchPlayer* p, const Frame& f) {
  change_player_stamina(p, -200);
  ball_passing_check(p);
  // ball_passing_check can move him to another step. Going on would let this step overwrite that
  // change, so it stops here; sub_3, sub_4, sub_20 and sub_21 do the same.
  if (p->sub_state != sub_code(ReceivePassStep::kStandAtAim)) return;
  // With the ball in reach he goes to meet it if its course agrees with his wanted angle and he
  // sees it that way now or in st(8) frames. Otherwise he stands and receives.
  if (ball_within_motion_reach(p, f.da, motion_control_factor(p))) {
    const std::uint16_t to_f8 = angle_to_point(p->x, p->z, pred_x(st(8)), pred_z(st(8)));
    if (gap(p->wanted_angle, ball_dir()) <= 32 && (gap(p->wanted_angle, f.ba) <= 32 || gap(p->wanted_angle, to_f8) <= 32)) {
      p->contact_timer = p->wait_timer = static_cast<std::uint8_t>(st(4));
      p->sub_state = sub_code(ReceivePassStep::kComeToBall);
    } else {
      p->sub_state = sub_code(ReceivePassStep::kStandAndReceive);
    }
    return;
  }
  move_frames(p) = 0;
  p->collision_class = receive_mode(p) == 1 ? 0 : 5;
  std::int32_t r = st(2);
  // Outside run-on mode he gives up a planned direction and counts st(6) instead of st(2) frames
  // off the flight, so he aims to be there earlier.
  if (receive_mode(p) != 1) {
    p->wanted_angle = p->facing;
    r = st(6);
  }
  std::int32_t v = need(f, flight_frames(), r);
  // The choice is kept while the timer runs, which stops the locomotion from switching from frame
  // to frame.
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(4));
    locomotion_mode(p) = static_cast<std::int16_t>(
        choose_locomotion_mode_standing(p, gap(f.ba, f.aa), gap(p->facing, f.aa), v, f.da));
  }
  // He already moves and faces the right way, yet the aim asks for more than his top speed plus
  // 1024: with a top speed of 6000, a need of 7100 fails. He then leaves the aim and goes for the
  // ball. The test must precede the floor of 3584, which hides the true need.
  if (gap(p->move_angle, f.aa) <= 16 && gap(p->facing, f.aa) <= 16 && v > p->top_speed + 1024) {
    p->wait_timer = static_cast<std::uint8_t>(st(4));
    p->sub_state = sub_code(ReceivePassStep::kComeToBall);
    return;
  }
  v = at_least(v, 3584);
  if (locomotion_mode(p) == 5) reaim_along_ball_path(p);
  if (locomotion_mode(p) == 0) cursor_to_aim();
  run_mode(p, locomotion_mode(p), f.aa, f.ba, v, f.da);
  if (try_early_touch(p, f.ba)) return;
  // Receive mode 3 holds him for a first-time action: the request is set again on each such frame,
  // and he gives up once the ball state is no longer 1.
  if (receive_mode(p) == 3 && p->return_state == kNoActionState) {
    move_frames(p) = 1;
    if (ball_state() != 1) {
      ease_off(p);
      return;
    }
    p->new_press_bits |= kFirstTimeRequest;
  } else if (p->wait_timer == 0 && should_come_to_ball(p)) {
    p->wait_timer = static_cast<std::uint8_t>(st(4));
    p->sub_state = sub_code(ReceivePassStep::kComeToBall);
  }
  if (try_control_turn(p, f.ba, f.db)) return;
  if (!passing_mode(p)) choose_ball_meeting_motion(p, f.ba, 1);
  // Comes last so that it overrides the 1 set above for receive mode 3.
  if (g_ball_play.ball_controller == p->id) move_frames(p) = 0;
}

void sub_3(MatchPlayer* p, const Frame& f) {
  p->collision_class = gap(p->move_angle, ball_dir()) > 64 ? 7 : 5;
  if (receive_mode(p) != 1) p->wanted_angle = p->facing;
  active_player_ball_check(p, 0);
  ball_passing_check(p);
  if (p->sub_state != sub_code(ReceivePassStep::kRunToAim)) return;
  change_player_stamina(p, -200);
  // A fresh dash press by a slow receiver shifts the aim 64 units back against the ball's course,
  // so that he meets it sooner.
  if (p->speed < pace_limit(p, 4352) && (p->new_press_bits & kDashCommand)) {
    move_aim(ball_dir(), -64);
    simulate_from(f.aa, aim_x(), aim_z(), p->id);
  }
  std::int32_t n = flight_frames();
  std::int32_t r = st(2);
  // On a run-on that agrees with the attack, the timing depends on the place. Within 4096 units of
  // goal and nearly along the ball's course he gets st(4) extra frames and may arrive later and
  // slower; elsewhere st(6) frames are taken off and he arrives early.
  if (receive_mode(p) == 1 && gap(p->wanted_angle, p->attack_angle) <= 31) {
    if (gap(f.aa, ball_dir()) <= 16 && p->goal_dist_sq <= 16777216u) {
      n += st(4);
      r = 1;
    } else {
      r = st(6);
    }
  }
  std::int32_t v = need(f, n, r);
  // Near the end of the flight small changes are ignored to keep his pace steady: with 4700
  // stored, a new need of 5200 stays 4700, while 5800 is taken over.
  if (flight_frames() <= st(21) && std::abs(v - receive_speed(p)) <= 1024) v = receive_speed(p);
  // Holding the pad along the course of a slow ball eases the run to 80 percent, so 5000 becomes
  // 4000.
  if (pad_direction_held(p) && ball_speed() <= 8192 && flight_frames() <= st(24) &&
      gap(pad_direction(p), ball_dir()) <= 32)
    v = v * 80 / 100;
  receive_speed(p) = v;
  if (v < pace_limit(p, 4096) && f.da < 640 && gap(p->facing, p->move_angle) >= 32 && receive_mode(p) == 1)
    receive_mode(p) = 0;
  p->chase_angle = adjust_run_direction(p, f.aa);
  // The adjusted run direction is used once he roughly faces the aim; while he is 32 or more off,
  // he turns straight toward it.
  const std::uint16_t d = gap(p->facing, f.aa) >= 32 ? f.aa : p->chase_angle;
  if (f.da < 640 && gap(p->facing, f.ba) > 87 && v > pace_limit(p, 6400)) v = pace_limit(p, 6400);
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    locomotion_mode(p) = static_cast<std::int16_t>(choose_locomotion_mode_receiving(p, f.da, v, f.ba, f.aa));
  }
  const std::uint16_t look = receive_mode(p) == 1 ? turn_to(f.ba, f.aa, 0x3000) : f.ba;
  const std::int32_t mode = locomotion_mode(p);
  std::int32_t run_v = v;
  if (mode == 2) run_v = at_least(v, 2560);
  // The floor is applied before the increase, so modes 4 and 7 run at 3072 or more: a need of 1000
  // becomes 2048 and then 3072.
  if (mode == 4 || mode == 7) run_v = at_least(v, 2048) * 15 / 10;
  if (mode == 0) cursor_to_aim();
  run_mode(p, mode, (mode == 0 || mode == 1 || mode == 3) ? f.aa : d, look, run_v, f.da);
  // Close to the aim the run ends. The aim slides 32 along the ball's course, unless the ball
  // comes nearly straight at him, in which case run-on mode is dropped instead.
  if (ball_within_motion_reach(p, f.da, 96)) {
    if (gap(f.ba, ball_dir()) <= 119) move_aim(ball_dir(), 32);
    else receive_mode(p) = 0;
    p->sub_state = sub_code(ReceivePassStep::kStandAtAim);
    return;
  }
  bool searched = false;
  // Without a stored view a new search is made, which moves the cursor. The flag remembers this so
  // that the cursor can be put back if he does not go for the ball.
  if (!load_player_ball_view(p, p)) {
    player_ball_touch(p, v, 10, 224, -256);
    searched = true;
  }
  const std::uint16_t to_cursor = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::uint32_t ball_to_aim = dist_sq_int(pred_x(0), pred_z(0), aim_x(), aim_z());
  const std::uint32_t ball_to_cursor = dist_sq_int(pred_x(0), pred_z(0), g_ball.sim.x, g_ball.sim.z);
  const std::int32_t frames = flight_frames() > 0 ? flight_frames() : 1;
  // He goes for the ball when it arrives next frame, when should_come_to_ball says so, or when
  // ball, facing and wanted angle agree, the ball is at least 224 away (224 squared is 50176) and
  // either the aim is out of reach at top speed plus 512 or he runs fast and the cursor lies 192
  // or more farther from the ball than the aim does.
  const bool come = flight_frames() == 1 || should_come_to_ball(p) ||
                    (gap(p->wanted_angle, to_cursor) <= 80 && gap(f.ba, ball_dir()) <= 112 &&
                     gap(p->facing, p->wanted_angle) <= 32 && gap(f.ba, p->wanted_angle) <= 48 &&
                     dist_sq_int(p->x, p->z, pred_x(0), pred_z(0)) > 50175 &&
                     (static_cast<float>(p->top_speed + 512) < static_cast<float>(f.da) * sim_rate_factor() / static_cast<float>(frames) ||
                      (gap(p->wanted_angle, look) <= 48 && p->speed >= pace_limit(p, 5888) &&
                       std::sqrt(static_cast<float>(ball_to_aim)) + 192.0f <= std::sqrt(static_cast<float>(ball_to_cursor)))));
  if (come) {
    p->contact_timer = p->wait_timer = static_cast<std::uint8_t>(st(4));
    approach_timer(p) = 0;
    // The view belongs to the run to the aim; clearing it makes sub_4 search again with its own
    // speed.
    clear_player_ball_view(p);
    p->sub_state = sub_code(ReceivePassStep::kComeToBall);
    return;
  }
  if (searched) {
    cursor_to_aim();
    refresh_player_ball_view(p);
  }
  bool turn = p->return_state != kNoActionState ||
              (ball_free_frames() < static_cast<float>(st(32)) && gap(p->facing, p->wanted_angle) > 32 &&
               flight_frames() > fr(40));
  // A ball-meeting motion is tried first and the control turn is the fallback. With a return state
  // set, or a long flight while he still faces away from the wanted angle, the motion search is
  // skipped and the turn comes directly.
  if (!turn) turn = !choose_ball_meeting_motion(p, f.ba, 1);
  if (turn) try_control_turn(p, f.ba, f.db);
}

void sub_4(MatchPlayer* p, const Frame& f) {
  change_player_stamina(p, -200);
  p->collision_class = 2;
  move_frames(p) = 0;
  ball_passing_check(p);
  if (p->sub_state != sub_code(ReceivePassStep::kComeToBall)) return;
  std::int32_t v;
  // A controlled pace is used when he and a lively ball run toward each other, it will be within
  // 1024 units in st(10) frames and no opposing active player is within 512.
  if (gap(f.ba, ball_dir()) >= 120 && gap(p->move_angle, ball_dir()) >= 112 && pred_speed(st(10)) >= 4096 &&
      dist_sq_int(p->x, p->z, pred_x(st(10)), pred_z(st(10))) <= 1048576 &&
      dist_sq_to_opposing_active(p) >= 262144)
    v = pace_limit(p, 4352);
  else
    v = locomotion_mode(p) == 0 ? p->top_speed * 95 / 100 : 6080;
  if (!load_player_ball_view(p, p)) {
    player_ball_touch(p, v, 0, 128, -320);
    refresh_player_ball_view(p);
  }
  float cx = g_ball.sim.x, cz = g_ball.sim.z;
  std::int32_t dt = trunc_dist(p->x, p->z, cx, cz);
  const std::uint16_t at = angle_to_point(p->x, p->z, cx, cz);
  // The ball has ball_owner 0 and the meeting point is in reach, so he stops running: he turns on
  // the spot toward the ball and looks for a motion to take it.
  if (g_ball_play.ball_owner == 0 && ball_within_motion_reach(p, dt, 32)) {
    if (can_carry_ball(p)) turn_on_spot(p, f.ba, 1);
    choose_ball_meeting_motion(p, f.ba, 1);
    return;
  }
  // When he runs the same way as the ball, the meeting point is pulled 160 units back toward him,
  // and dt with it: 400 becomes 240. Since dt must exceed 256, it cannot reach zero.
  if (gap(at, ball_dir()) <= 48 && dt > 256 && dist_sq_int(p->x, p->z, pred_x(0), pred_z(0)) >= 65536) {
    cx -= static_cast<float>(dir_step_x(at, 160));
    cz -= static_cast<float>(dir_step_z(at, 160));
    g_ball.sim.x = cx;
    g_ball.sim.z = cz;
    dt -= 160;
  }
  // The frame is the divisor of the next line, so values below 1 become 1.
  const std::int32_t tf = g_ball.target_frame > 0 ? g_ball.target_frame : 1;
  receive_speed(p) = static_cast<std::int32_t>(static_cast<float>(dt) * sim_rate_factor() / static_cast<float>(tf));
  set_aim(cx, cz);
  trim_flight_to_aim_line(p);
  p->collision_class = gap(p->facing, f.ba) > 16 ? 5 : 2;
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    std::int32_t mode = 0;
    // An opponent on him: short steps, chosen again after twice as long.
    if (use_tight_locomotion(p, at, f.ba, dt)) {
      mode = 5;
      approach_timer(p) = static_cast<std::uint8_t>(2 * st(8));
    } else if (dist_sq_int(p->x, p->z, cx, cz) <= 65536 && gap(at, f.ba) > 40) {
      mode = 4;
    } else if (ball_free_frames() < static_cast<float>(st(8)) || gap(at, ball_dir()) > 96 ||
               gap(f.ba, ball_dir()) > 96) {
      mode = (!(p->command_bits & kDashCommand) || (gap(f.ba, ball_dir()) > 64 && dt <= 512)) ? 2 : 0;
    }
    locomotion_mode(p) = static_cast<std::int16_t>(mode);
  }
  switch (locomotion_mode(p)) {
    case 0: {
      // If the target lies 32 to 96 off his running direction he runs a bend, along a direction
      // between the two. Otherwise he heads straight for the cursor at top speed.
      const std::uint32_t g = gap(at, p->run_base_angle);
      if (g >= 32 && g <= 96)
        update_locomotion(p, turn_to(at, p->run_base_angle, 0x2000), f.ba, v, dt);
      else
        approach_ball_step(p, p->top_speed, 1, 0);
      break;
    }
    case 4: steer_player_motion(p, at, f.ba, v, dt); break;
    case 5: dribble_locomotion(p, at, f.ba, v, dt); break;
    default: update_locomotion(p, at, f.ba, v, dt); break;
  }
  cursor_to_aim();
  // A computer-controlled player who no longer belongs to the active pair gives up; one led by the
  // pad carries on.
  if (!update_active_pair(p) && computer_controlled(p)) {
    ease_off(p);
    return;
  }
  // Keeps a pad-led player on his run when he pushes roughly ahead and the ball is still far. The
  // distance bar grows with ball speed: at 8192 it is 256 + 224 = 480.
  const bool human_skips = !computer_controlled(p) && pad_direction_held(p) &&
                           gap(pad_direction(p), p->facing) <= 47 &&
                           dist_sq_int(p->x, p->z, pred_x(st(18)), pred_z(st(18))) > 65536 &&
                           static_cast<std::int32_t>(p->ball_dist) > ball_speed() / 32 + 224;
  // A fast ball coming straight at him with no opponent within 384 needs no run. The aim becomes
  // the spot where it reaches him and he returns to standing. The wait keeps the
  // should_come_to_ball test in sub_2 from sending him straight back.
  if (p->wait_timer == 0 && dist_sq_to_opposing_active(p) > 147456 && flight_frames() >= 2 &&
      flight_frames() <= st(32) && ball_speed() >= 8192 && gap(f.ba, ball_dir()) > 111 && !human_skips) {
    simulate_from(static_cast<std::uint16_t>(f.ba + 0x8000), p->x, p->z, p->id);
    aim_from_cursor();
    receive_mode(p) = 0;
    p->wait_timer = static_cast<std::uint8_t>(st(16));
    approach_timer(p) = 0;
    p->sub_state = sub_code(ReceivePassStep::kStandAtAim);
    return;
  }
  p->wanted_angle = p->facing;
  // The ball rolls away ahead of him and nobody steers with the pad, so he changes to a run after
  // it. The motion choice follows the state change and so applies to the new state.
  if (gap(f.ba, ball_dir()) <= 16 && !pad_direction_held(p) && p->return_state == kNoActionState &&
      flight_frames() <= st(32) && dist_sq_int(p->x, p->z, pred_x(st(8)), pred_z(st(8))) <= 589824) {
    enter_state(p, kActRunAtSpeed, sub_code(RunAtSpeedStep::kStartRun));
    choose_ball_meeting_motion(p, f.ba, 1);
    return;
  }
  // He already owns the ball. If he moves more than 56 away from its direction he stops on it with
  // a short random wait; otherwise he runs on with it.
  if (g_ball_play.ball_owner == p->id && p->return_state == kNoActionState) {
    if (gap(f.ba, p->move_angle) > 56) {
      p->wait_timer = static_cast<std::uint8_t>(fr(3 + match_random_below(3)));
      enter_state(p, kActMeetBall, sub_code(MeetBallStep::kStopOnBall));
    } else {
      enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
    }
    return;
  }
  choose_ball_meeting_motion(p, f.ba, 1);
}

// The throw-in counterpart of sub_0. It also sets receive mode 1 and clears approach_latch, which
// sub_22 later sets and does not clear itself.
void sub_16(MatchPlayer* p, const Frame& f) {
  change_player_stamina(p, -200);
  approach_latch(p) = 0;
  pad_controlled_at_entry(p) = is_pad_controlled(p) ? 1 : 0;
  p->y = 0.0f;
  power_gauge(p) = 0;
  p->chase_timer = 0;
  p->return_state = kNoActionState;
  target_predicted_position(p);
  move_toward_target_point(p);
  p->collision_class = 3;
  move_frames(p) = 0;
  receive_mode(p) = 1;
  const std::uint16_t pd = pred_dir(flight_frames());
  const int k = (gap(pd, f.aa) <= 24 && gap(pd, p->attack_angle) <= 24) ? 1 : 3;
  // In ball state 6 the aim point stays as it was given; in other states it moves to the point the
  // simulation finds.
  if (ball_state() != 6) {
    simulate_ball_to_point(ball_dir(), f.aa, ball_speed(), aim_x(), aim_z(), ball_vspeed(), p->id, k);
    aim_from_cursor();
  }
  p->wanted_angle = p->aim_angle_b = angle_to_point(p->x, p->z, aim_x(), aim_z());
  const std::int32_t dist = trunc_dist(p->x, p->z, aim_x(), aim_z());
  const std::int32_t v = spread_over_frames(static_cast<std::int32_t>(static_cast<float>(dist) * sim_rate_factor()),
                                            flight_frames(), 1);
  if (v > pace_limit(p, 4352)) {
    set_receiver_wait(p, f.ba);
    // Replaces the wait for ball state 6, so it must come after set_receiver_wait.
    if (ball_state() == 6) p->wait_timer = static_cast<std::uint8_t>(st(12));
    p->sub_state = sub_code(ReceivePassStep::kThrowInWait);
  } else {
    p->sub_state = kSubEntry;
  }
}

// How well the receiver understands the man who touched the ball last (the
// thrower): 0 without a last toucher, as for an opponent.
std::uint8_t relation_to_thrower(const MatchPlayer* p) {
  const std::uint8_t t = newest_toucher();
  return is_player_id(t) ? team_relation_byte(p, &player_by_id(t)) : 0;
}

void sub_17(MatchPlayer* p, const Frame& f) {
  p->collision_class = 3;
  move_toward_target_point(p);
  // He holds his run until the wait is over, but starts early once the aim is within 512 units.
  if (p->wait_timer != 0 && f.da > 512) return;
  p->wanted_angle = f.aa;
  std::uint16_t u = p->wanted_angle;
  const std::uint32_t d = adist(f.aa, pred_dir(flight_frames()));
  // The closer his course is to the ball's, the more the run may bend from the ball's direction
  // toward the aim: for d = 0x800 the limit is 0x1000. From 0x1800 on the direction stays as it
  // is.
  if (d < 0x1800) u = turn_to(f.ba, u, 0x1800 - d);
  move_aim(u, -scale_by_ability(p, 128));
  std::int32_t w = p->speed_cap / 2 + 4;
  const std::int32_t pct_a = static_cast<std::int32_t>(rescale_percent(ability(p, 86, 0), 20));
  w -= match_random_below(pct_a / 20);
  if (gap(u, p->facing) >= 80) {
    // Having to turn far costs extra time, less with a thrower he knows well: relation 0 adds 98 /
    // 10 = 9, relation 78 adds 2. The sum is capped at fr(32).
    w += (99 - (static_cast<std::int32_t>(relation_to_thrower(p)) + 1)) / 10;
    if (w > fr(32)) w = fr(32);
  }
  p->wait_timer = static_cast<std::uint8_t>(fr(w < 0 ? 0 : w));
  const std::int32_t dist = trunc_dist(p->x, p->z, aim_x(), aim_z());
  const std::int32_t v = spread_over_frames(static_cast<std::int32_t>(static_cast<float>(dist) * sim_rate_factor()),
                                            flight_frames(), st(2));
  locomotion_mode(p) = static_cast<std::int16_t>(v < pace_limit(p, 3840) ? 4 : 2);
  p->sub_state = sub_code(ReceivePassStep::kThrowInRunIn);
  // Comes after the sub-state is written, so that giving up wins when the ball state is neither 1
  // nor 6.
  if (ball_state() != 1 && ball_state() != 6) ease_off(p);
}

void sub_18(MatchPlayer* p, const Frame& f) {
  change_player_stamina(p, -200);
  p->collision_class = 3;
  p->chase_angle = p->wanted_angle;
  const std::int32_t frames = flight_frames() > 0 ? flight_frames() : 1;
  const std::int32_t v = static_cast<std::int32_t>(static_cast<float>(f.da) * sim_rate_factor() / static_cast<float>(frames));
  const std::uint16_t look = ball_speed() > p->top_speed ? turn_to(f.ba, f.aa, 0x3200) : f.ba;
  if (!carrier_speed_under_pressure(p, p->wanted_angle, v)) {
    if (locomotion_mode(p) == 4) steer_player_motion(p, p->wanted_angle, look, v, f.da);
    else update_locomotion(p, p->wanted_angle, look, v, f.da);
  }
  const std::uint32_t g = adist(f.aa, ball_dir());
  const std::uint16_t pd = pred_dir(flight_frames());
  const std::int32_t lat = lateral(f, f.ba);
  // Mode 5 marks a run alongside the ball and holds itself: once set, the angle and distance tests
  // are no longer asked here.
  if (receive_mode(p) == 5 ||
      (gap(p->wanted_angle, pd) <= 16 && lat < 256 && gap(p->attack_angle, f.aa) > 7 && gap(p->attack_angle, pd) <= 16 &&
       g >= 513 && g <= 0x2000 && ball_speed() > 4096)) {
    receive_mode(p) = 5;
    if (lat < 160) {
      // A small sideways shift away from the ball's line keeps him from running on top of it. The
      // motion rate is rounded first, so a rate of 1 gives 4 units and a rate of 2 gives 8.
      const std::int32_t step = 4 * static_cast<std::int32_t>(g_sim_rate.motion_rate + 0.5f);
      const std::uint16_t off = side_of_line(p) ? static_cast<std::uint16_t>(ball_dir() + 0x4000)
                                                : static_cast<std::uint16_t>(ball_dir() - 0x4000);
      p->x += static_cast<float>(dir_step_x(off, step));
      p->z += static_cast<float>(dir_step_z(off, step));
    }
  }
  if (f.da < 128) {
    receive_mode(p) = 1;
    locomotion_mode(p) = 2;
    p->sub_state = sub_code(ReceivePassStep::kRunToAim);
  }
  // Tested after the arrival case and therefore stronger: with the wait over he takes the line
  // approach even if he is already within 128 of the aim. The 255 makes sub_20 search afresh on
  // its first frame.
  if (p->wait_timer == 0) {
    meet_near(p) = 255;
    p->sub_state = sub_code(ReceivePassStep::kApproachLine);
  }
  if (ball_state() != 1 && ball_state() != 6) {
    ease_off(p);
    return;
  }
  choose_ball_meeting_motion(p, f.ba, 1);
}


// The ball at frame 0 is low and rises slowly (the heights of the run-on
// tests), or low and slow by the wider line-approach limits.
bool ball_low_slow_rising() { return pred_y(0) >= -256.0f && std::abs(ball_vspeed()) <= 1503.0f; }

// Steps him n x time scale off the ball's line (n < 0: onto it).
void step_from_line(MatchPlayer* p, std::int32_t n) {
  // n is meant for 60 frames a second and is scaled to the running rate, so 3 stays 3 at 60 and
  // becomes 6 at 30. The shift is written directly to his position, on top of what the locomotion
  // does.
  const std::int32_t step = static_cast<std::int32_t>(static_cast<float>(n) * 60.0f / static_cast<float>(fps()));
  const std::uint16_t side = side_of_line(p) ? static_cast<std::uint16_t>(ball_dir() + 0x4000)
                                             : static_cast<std::uint16_t>(ball_dir() - 0x4000);
  p->x += static_cast<float>(dir_step_x(side, step));
  p->z += static_cast<float>(dir_step_z(side, step));
}
// The same measure as lateral, but for a given direction and distance. sub_21 uses it for the
// cursor, where lateral is tied to the ball's distance db.
std::int32_t lateral_to(std::uint16_t at, std::int32_t dt) {
  const std::uint16_t back = static_cast<std::uint16_t>(pred_dir(flight_frames() / 2) + 0x8000);
  const std::int32_t s = dir_step_z(adist(at, back), dt);
  return s < 0 ? -s : s;
}
// Sets x and z of the cursor and leaves its height and frame as they were.
void cursor_along(const MatchPlayer* p, std::uint16_t dir, std::int32_t dt) {
  g_ball.sim.x = p->x + static_cast<float>(dir_step_x(dir, dt));
  g_ball.sim.z = p->z + static_cast<float>(dir_step_z(dir, dt));
}
std::int32_t search_kind() { return ball_state() == 6 ? 34 : 10; }

void sub_20(MatchPlayer* p, const Frame& f) {
  ball_passing_check(p);
  if (p->sub_state != sub_code(ReceivePassStep::kApproachLine)) return;
  p->collision_class = 5;
  change_player_stamina(p, -300);
  // Touchline cases: 0 when he is near the line and running on past the aim would take him out, 2
  // when the ball itself is about to cross it (at speed 8000 the look-ahead is 1000 + 3072 =
  // 4072). Only 1 allows the alongside run below.
  int o = 1;
  const float az = aim_z();
  if (std::abs(p->z) > 7193.0f && ball_low_slow() && std::abs(az + static_cast<float>(dir_step_z(f.aa, 1536))) > kTouchLineZ)
    o = 0;
  else if (flight_frames() <= st(32) && ball_low_slow() &&
           std::abs(az + static_cast<float>(dir_step_z(ball_dir(), ball_speed() / 8 + 3072))) > kTouchLineZ)
    o = 2;
  // When he moves away from the aim, a speed based on arrival time says little, so 90 percent of
  // the ball's speed is used.
  const std::int32_t v = gap(f.aa, p->move_angle) <= 95 ? need(f, flight_frames(), st(2)) : ball_speed() * 90 / 100;
  receive_speed(p) = v;
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    const std::int32_t mode = locomotion_mode(p);
    std::int32_t next;
    // Mode 4 is easier to keep than to enter: a new entry needs the aim more than 512 away, while
    // a player already in it may stay at short range. This prevents flicker between modes 4 and 2.
    if ((v < pace_limit(p, 4352) || (mode == 4 && v < 4096)) && (mode == 4 || f.da > 512) &&
        p->speed < pace_limit(p, 5888)) {
      next = 4;
    } else if (v > pace_limit(p, 6656)) {
      next = 0;
      if (gap(f.aa, ball_dir()) <= 64 && gap(p->facing, p->move_angle) <= 32) {
        next = 9;
        receive_mode(p) = 5;
      }
    } else {
      next = (receive_mode(p) == 5 && p->top_speed + 1024 < pred_speed(flight_frames())) ? 9 : 2;
    }
    locomotion_mode(p) = static_cast<std::int16_t>(next);
  }
  cursor_to_aim();
  const std::uint16_t at = f.aa;
  const std::int32_t dt = f.da;
  const std::uint32_t g = adist(at, ball_dir());
  std::int32_t lat = lateral(f, f.ba);
  // For a ball that is not low and slow he counts as 64 nearer to the line, so the steps aside
  // below start earlier: 150 is treated as 86.
  if (!ball_low_slow() && lat > 64) lat -= 64;
  std::uint16_t run_dir = at;
  std::uint16_t look = f.ba;
  if (p->chase_timer == 0 && o == 1 && gap(ball_dir(), p->attack_angle) <= 48 && gap(ball_dir(), p->wanted_angle) <= 32) {
    const std::uint16_t pd2 = pred_dir(2);
    if (receive_mode(p) == 5 || (gap(p->wanted_angle, pred_dir(flight_frames())) <= 16 && lat < 256 && g >= 513 &&
                                 g <= 0x2000 && ball_speed() > 4096)) {
      receive_mode(p) = 5;
      // The sideways distance itself serves as the turn limit, in 16-bit angle units: 200 allows
      // about one degree. Farther out, or late in the flight, the limit is 2048, about 11 degrees.
      run_dir = turn_to(at, pd2, (lat <= 288 && flight_frames() > st(16)) ? static_cast<std::uint32_t>(lat) : 2048u);
      cursor_along(p, run_dir, dt);
    } else if (lat < 96) {
      run_dir = turn_to(at, pd2, static_cast<std::uint32_t>(lat));
      cursor_along(p, run_dir, dt);
    }
    // Steers him into a lane beside the ball: under 160 he is moved away from the line, above 192
    // toward it, and from 160 to 192 he is left alone.
    if (lat < 120) step_from_line(p, 4);
    else if (lat < 160) step_from_line(p, 3);
    else if (lat > 192) step_from_line(p, -3);
    if (ball_speed() > p->top_speed) look = turn_to(f.ba, run_dir, 0x3200);
  }
  const std::int32_t mode = locomotion_mode(p);
  run_mode(p, mode, run_dir, look, (mode == 2 || mode == 4) ? at_least(v, 2048) : v, dt);
  // Short of the touchline he stops at the aim. chase_timer then blocks the alongside run above
  // until it has run out.
  if (o == 0 && dt < 256) {
    p->chase_timer = static_cast<std::uint8_t>(fps());
    p->sub_state = sub_code(ReceivePassStep::kStandAtAim);
  }
  if (lat < 64 && try_control_turn(p, f.ba, f.db)) return;
  bool searched = false;
  // 255 is the request from sub_18 for a fresh search; resetting it at once limits that to one
  // frame.
  if (meet_near(p) == 255 || !load_player_ball_view(p, p)) {
    meet_near(p) = 0;
    player_ball_touch(p, p->top_speed, search_kind(), 192, -256);
    refresh_player_ball_view(p);
    searched = true;
  }
  const std::uint16_t to_cursor = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const float ball_to_cursor = std::sqrt(static_cast<float>(dist_sq_int(pred_x(0), pred_z(0), g_ball.sim.x, g_ball.sim.z)));
  const float ball_to_aim = std::sqrt(static_cast<float>(dist_sq_int(pred_x(0), pred_z(0), aim_x(), aim_z())));
  // A non-zero q says he is ready to leave this step. The value matters in one place: 1, when
  // look, cursor and aim agree, lets even a mode 5 receiver close in normally.
  int q = 0;
  if (gap(look, at) <= 32 && gap(to_cursor, at) <= 16) {
    q = 1;
  } else if (flight_frames() <= st(32)) {
    if (flight_frames() <= st(2)) q = 2;
    else if (ball_to_cursor < 128.0f && gap(p->wanted_angle, look) <= 48) q = 3;
    else if (!ball_low_slow() && p->ball_dist_sq < 262144 && p->speed > pace_limit(p, 6400)) q = 4;
    else if (ball_low_slow() && gap(p->wanted_angle, look) > 72) q = 0;
    else if (p->speed >= pace_limit(p, 6400)) {
      if (ball_to_cursor >= ball_to_aim + 224.0f) q = 4;
      else if (ball_to_cursor > ball_to_aim + 64.0f && flight_frames() <= st(16)) q = 5;
    }
  }
  if (std::abs(p->z) > 7961.0f && std::abs(az + static_cast<float>(dir_step_z(at, 768))) > kTouchLineZ) {
    p->chase_timer = static_cast<std::uint8_t>(fps());
  } else if (ball_free_frames() >= static_cast<float>(st(16)) && q != 0) {
    p->contact_timer = static_cast<std::uint8_t>(st(8));
    // High or rising balls close to his line of sight, and alongside runs, go to the last steps,
    // which can run parallel to the ball. The others close in directly on the cursor.
    if ((ball_high_or_rising() && lateral(f, look) < 1024) || (q != 1 && receive_mode(p) == 5)) {
      p->sub_state = sub_code(ReceivePassStep::kLastSteps);
    } else {
      p->sub_state = sub_code(ReceivePassStep::kCloseIn);
      locomotion_mode(p) = 9;
    }
  } else if (searched) {
    cursor_to_aim();
    refresh_player_ball_view(p);
  }
  choose_ball_meeting_motion(p, look, 1);
}

void sub_21(MatchPlayer* p, const Frame& f) {
  ball_passing_check(p);
  if (p->sub_state != sub_code(ReceivePassStep::kCloseIn)) return;
  p->collision_class = 5;
  change_player_stamina(p, -300);
  // Mode 255 forces a new search even with a usable view and is cleared at once, so the search
  // does not repeat each frame.
  if (locomotion_mode(p) == 255 || !load_player_ball_view(p, p)) {
    locomotion_mode(p) = 0;
    player_ball_touch(p, p->top_speed, search_kind(), 64, -256);
    refresh_player_ball_view(p);
  }
  const std::uint16_t at = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::int32_t dt = trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::uint32_t g = adist(at, ball_dir());
  const std::int32_t lat = lateral_to(at, dt);
  // He runs beside the ball on nearly the same course, so instead of cutting across he continues
  // parallel to it. The cursor moves to the same distance along the ball's direction, and the aim
  // below follows it.
  if (lat <= 256 && gap(p->wanted_angle, ball_dir()) <= 16 && gap(f.ba, at) >= 48 &&
      gap(p->attack_angle, pred_dir(flight_frames())) <= 16 && g >= 513 && g <= 0x3000 && ball_speed() > 4096) {
    cursor_along(p, ball_dir(), dt);
    p->sub_state = sub_code(ReceivePassStep::kLastSteps);
  }
  aim_from_cursor();
  trim_flight_to_aim_line(p);
  std::int32_t v;
  if (ball_state() == 6 && ball_free_frames() < static_cast<float>(fps())) {
    v = pace_limit(p, 6400);
  } else {
    // need reads the distance from a Frame, and f still holds the one to the old aim, so a new
    // Frame is built with the distance to the cursor.
    const Frame near{f.ba, at, dt, f.db};
    v = speed_for_meet_distance(p, dt, need(near, flight_frames(), st(2)));
  }
  // He keeps approaching while the ball runs away from him or the cursor is out of reach;
  // otherwise he stops and turns toward the ball.
  if (gap(f.ba, ball_dir()) <= 47 || !ball_within_motion_reach(p, dt, 32)) approach_ball_step(p, v, 1, 4);
  else if (can_carry_ball(p)) turn_on_spot(p, f.ba, 1);
  p->wanted_angle = p->facing;
  if (!update_active_pair(p) && computer_controlled(p)) {
    ease_off(p);
    return;
  }
  choose_ball_meeting_motion(p, f.ba, 1);
}

void sub_22(MatchPlayer* p, const Frame& f) {
  p->collision_class = 5;
  change_player_stamina(p, -300);
  if (!load_player_ball_view(p, p)) {
    if (!(p->command_bits & kDashCommand)) {
      player_ball_touch(p, p->top_speed * 95 / 100, 6, 192, -256);
      refresh_player_ball_view(p);
    } else {
      // With dash held he looks for a dribble touch. The first argument grows with the ability's
      // low six bits, from -271 for 0 to -387 for 63.
      dribble_touch(p, -(static_cast<std::int32_t>(ability(p, 120, 14) & 0x3f) + 148) * 336 / 183, 1);
    }
  }
  const std::uint16_t at = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::int32_t dt = trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::uint32_t g = adist(at, ball_dir());
  const std::uint32_t h = adist(ball_dir(), f.ba);
  const std::int32_t lat = lateral(f, f.ba);
  const bool low = ball_low_slow_rising();
  if (gap(f.ba, at) <= 12 && gap(p->facing, at) <= 12 &&
      side_of(f.ba, p->attack_angle) != side_of(p->move_angle, p->attack_angle) && gap(p->attack_angle, at) <= 5)
    p->wait_timer = static_cast<std::uint8_t>(st(12));
  // Counted down here, once per step, and restarted by the tests below. The parallel run therefore
  // lasts some frames beyond the moment its condition fails.
  if (meeting_frames(p) > 0) --meeting_frames(p);
  if ((p->wait_timer == 0 && (g <= 0x1400 || (g <= 0x2000 && h >= 0x4000 && lat <= 320)) && ball_speed() > 4096) ||
      (ball_speed() > p->speed && gap(p->move_angle, at) > 23))
    meeting_frames(p) = static_cast<std::uint8_t>(st(16));
  std::uint16_t run_dir = at;
  if (meeting_frames(p) > 0) {
    // Once the ball is nearly ahead of him the latch stays set for the rest of this step, and he
    // then bends toward the ball's course instead of taking it over at once.
    if (h <= 0x2800) approach_latch(p) = 1;
    if (lat <= 320) {
      // The closer the ball is to straight ahead, the smaller the bend: h = 0x1000 allows 1032
      // angle units. Beyond 0x2800 a flat 512 applies.
      if (approach_latch(p)) run_dir = turn_to(at, ball_dir(), h <= 0x2800 ? h / 4 + 8 : 512);
      else run_dir = ball_dir();
    } else {
      run_dir = turn_to(at, ball_dir(), g / 2);
    }
    if (p->ball_dist_sq < 262144 && !low) {
      cursor_along(p, ball_dir(), 1024);
    } else {
      // The cursor goes ahead of the midpoint between him and the ball, at most 1024 and, for a
      // low ball, at least 512, so that he runs through the meeting point and does not brake at
      // it.
      std::int32_t ahead = dt < 1024 ? dt : 1024;
      if (low && dt < 512) ahead = 512;
      g_ball.sim.x = (p->x + pred_x(0)) / 2.0f + static_cast<float>(dir_step_x(run_dir, ahead));
      g_ball.sim.z = (p->z + pred_z(0)) / 2.0f + static_cast<float>(dir_step_z(run_dir, ahead));
    }
  }
  // Before the latch he is held about 96 from the line: nearer moves him out, 96 to 128 moves him
  // in. After it he is moved only when within 16 of the line, and then outward.
  if ((lat <= 128 && !approach_latch(p)) || lat <= 16) step_from_line(p, lat < 96 ? 3 : -3);
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    const bool wide = g >= 0x400 && h > 0x2000 && ball_speed() <= p->top_speed;
    const bool close = p->ball_dist_sq < 123904 && gap(p->move_angle, f.ba) >= 16 &&
                       gap(p->move_angle, ball_dir()) <= 32 && ball_speed() < 12288;
    locomotion_mode(p) = static_cast<std::int16_t>(low && (wide || close) ? 2 : 0);
  }
  if (ball_meeting_choice(p)) return;
  const std::int32_t mode = locomotion_mode(p);
  if (mode == 0 || mode == 9) {
    std::int32_t v = speed_to_ball_drop(p);
    // For a high ball or one with much vertical speed, the speed for its drop point is a further
    // upper limit, so that he does not run under it.
    if (pred_y(0) < -256.0f || std::abs(ball_vspeed()) >= 1504.0f) {
      const std::int32_t drop = drop_point_speed(p);
      if (v > drop) v = drop;
    }
    approach_ball_step(p, v, 1, 4);
  } else {
    // With the ball nearly ahead he runs at 120 percent of its speed to catch it. At wider angles
    // he slows to let it come alongside: h = 0x4000 gives 95 - 6 = 89 percent.
    std::int32_t v = h < 0x2400 ? ball_speed() * 120 / 100
                                : ball_speed() * (95 - static_cast<std::int32_t>(h / 0x999)) / 100;
    v = at_least(v, pace_limit(p, 4352));
    const std::uint16_t look = ball_speed() > p->top_speed ? turn_to(f.ba, run_dir, 0x3200) : f.ba;
    if (!carrier_speed_under_pressure(p, run_dir, v)) update_locomotion(p, run_dir, look, v, dt);
  }
  p->wanted_angle = p->facing;
  const std::uint32_t h_run = low ? h : 0;
  // He runs cleanly along with a low ball that will be within 640 units in st(8) frames, so the
  // receive ends without a special motion. His speed decides between the two running states.
  if (h_run <= 0x1800 && p->return_state == kNoActionState && gap(p->move_angle, run_dir) <= 8 &&
      gap(p->facing, run_dir) <= 8 && p->control_kind == 0 && low && flight_frames() <= st(32) &&
      dist_sq_int(p->x, p->z, pred_x(st(8)), pred_z(st(8))) < 409600) {
    if (p->speed > pace_limit(p, 6912)) enter_state(p, kActRunAtSpeed, sub_code(RunAtSpeedStep::kStartRun));
    else enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
  }
}

void sub_24(MatchPlayer* p) {
  change_player_stamina(p, -200);
  turn_facing_to_wanted(p, 256);
  // Until the turn-and-control motion has finished, this step just plays it while turning him to
  // the wanted angle. After that it blends into the next motion and goes on to close in.
  if (!motion_done(p)) {
    player_motion_step(p);
    return;
  }
  if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion_blended(mp);
  p->sub_state = sub_code(ReceivePassStep::kCloseIn);
  move_frames(p) = 0;
}

void sub_32(MatchPlayer* p, const Frame& f) {
  active_player_ball_check(p, 0);
  move_frames(p) = 2;
  // No return follows, so the rest of the step still runs this frame, and a later choice such as
  // coming to the ball replaces this one.
  if (!ball_within_motion_reach(p, f.da, 192)) p->sub_state = sub_code(ReceivePassStep::kStandAtAim);
  ball_passing_check(p);
  const std::int32_t rm = receive_mode(p);
  if (rm == 1) {
    const std::uint32_t d10 = dist_sq_int(p->x, p->z, pred_x(st(10)), pred_z(st(10)));
    const std::uint32_t d11 = dist_sq_int(p->x, p->z, pred_x(st(11)), pred_z(st(11)));
    // The ball passes within 64 units of him in about st(10) frames and moves off again after
    // that. With dash held he lets it run and turns with it instead of trapping it.
    if (d10 <= 4096 && d10 < d11 && (p->command_bits & kDashCommand)) {
      apply_turn_motion_step(p);
      start_motion(p, kRunTurnTouchMotion, 0);
      if (MotionPlayer* mp = motion_player_of(*p))
        mp->mirror = ((ball_dir() - p->facing + 0x8000) & 0xffff) <= 0x8000 ? 1 : 0;
      p->collision_class = 0;
      enter_state(p, kActMeetBall, sub_code(MeetBallStep::kLetBallRun));
      return;
    }
    move_frames(p) = 0;
    if (flight_frames() >= st(18) && p->wait_timer == 0 && should_come_to_ball(p)) {
      clear_player_ball_view(p);
      p->wait_timer = static_cast<std::uint8_t>(st(4));
      p->sub_state = sub_code(ReceivePassStep::kComeToBall);
      choose_ball_meeting_motion(p, f.ba, 1);
    } else {
      std::uint16_t t = p->wanted_angle;
      if (gap(p->wanted_angle, ball_dir()) > 48 && flight_frames() > st(14))
        t = adist(p->facing, p->wanted_angle) < adist(f.ba, p->wanted_angle) ? p->facing : f.ba;
      if (can_carry_ball(p)) turn_on_spot(p, t, 1);
      p->collision_class = (gap(p->facing, f.ba) <= 31 && gap(f.ba, p->wanted_angle) > 24) ? 5 : 0;
      if (!try_early_touch(p, f.ba)) choose_ball_meeting_motion(p, t, 1);
    }
  } else if (rm == 3 || rm == 4) {
    cursor_to_aim();
    // A dodge moves him itself, so the turn on the spot is done only when there was no opponent to
    // dodge.
    if (!dodge_opponent_step(p, f.ba) && can_carry_ball(p)) turn_on_spot(p, f.ba, 1);
    move_frames(p) = 1;
    if (ball_state() != 1) {
      ease_off(p);
      return;
    }
    try_early_touch(p, f.ba);
  } else {
    p->collision_class = 1;
    cursor_to_aim();
    if (!dodge_opponent_step(p, f.ba) && can_carry_ball(p)) {
      if (f.da > 64) p->sub_state = sub_code(ReceivePassStep::kStandAtAim);
      turn_on_spot(p, f.ba, 1);
    }
    p->wanted_angle = gap(p->attack_angle, p->facing) <= 32 ? p->attack_angle : p->facing;
    // Follows the return to standing above and overrides it when he should go for the ball.
    if (p->wait_timer == 0 && should_come_to_ball(p)) {
      p->wait_timer = static_cast<std::uint8_t>(st(4));
      p->sub_state = sub_code(ReceivePassStep::kComeToBall);
    }
    try_early_touch(p, f.ba);
  }
  if (g_ball_play.ball_controller == p->id) move_frames(p) = 0;
}

void sub_128(MatchPlayer* p, const Frame& f) {
  p->collision_class = 3;
  move_frames(p) = 1;
  // The target lies 1024 beyond where the ball will be in st(8) frames, so he runs in the
  // direction it is going and not at the ball itself.
  const float cx = pred_x(st(8)) + static_cast<float>(dir_step_x(ball_dir(), 1024));
  const float cz = pred_z(st(8)) + static_cast<float>(dir_step_z(ball_dir(), 1024));
  g_ball.sim.x = cx;
  g_ball.sim.z = cz;
  std::uint16_t a = angle_to_point(p->x, p->z, cx, cz);
  const int last = fr(48);
  int i = 0;
  while (i < last && gap(angle_to_point(p->x, p->z, pred_x(i), pred_z(i)), ball_dir()) > 16) ++i;
  std::int32_t speed = pred_speed(i) / 2;
  // Half the ball's speed at that frame lets it catch up with him. If it is faster than the 6400
  // limit and his way is roughly along its course, he runs at the full limit.
  if (speed > pace_limit(p, 6400)) speed = pace_limit(p, 6400);
  if (pred_speed(i) > pace_limit(p, 6400) && gap(a, ball_dir()) <= 48) speed = pace_limit(p, 6400);
  if (p->speed > 2048 && stride_timer(p) == 0) a = turn_to(a, p->run_base_angle, 0x1000);
  update_locomotion(p, a, f.ba, speed, 1024);
  if (p->return_state == kNoActionState &&
      (ball_free_frames() >= static_cast<float>(st(32)) || gap(p->facing, p->wanted_angle) <= 32 ||
       flight_frames() <= fr(40)) &&
      choose_ball_meeting_motion(p, f.ba, 1))
    return;
  p->wanted_angle = p->facing;
  // Once he sees the ball nearly along its course, the turn is complete and the last steps take
  // over.
  if (gap(ball_dir(), f.ba) <= 32 || (gap(ball_dir(), f.ba) <= 48 && gap(p->move_angle, a) <= 2)) {
    move_frames(p) = 0;
    p->sub_state = sub_code(ReceivePassStep::kLastSteps);
  }
}

}  // namespace

void player_state_11_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  Frame f;
  f.ba = p->ball_angle;
  f.aa = angle_to_point(p->x, p->z, aim_x(), aim_z());
  f.da = trunc_dist(p->x, p->z, aim_x(), aim_z());
  f.db = trunc_dist(p->x, p->z, pred_x(0), pred_z(0));
  // Comes on top of what the step takes itself: a frame in sub_2 costs 400 in total, one in sub_20
  // costs 500.
  change_player_stamina(p, -200);
  // The step is picked once per update, so a sub-state written by a step runs from the next update
  // on.
  switch (p->sub_state) {
    case 0: sub_0(p, f); break;
    case 1: sub_1(p, f); break;
    case 2: sub_2(p, f); break;
    case 3: sub_3(p, f); break;
    case 4: sub_4(p, f); break;
    case 16: sub_16(p, f); break;
    case 17: sub_17(p, f); break;
    case 18: sub_18(p, f); break;
    case 20: sub_20(p, f); break;
    case 21: sub_21(p, f); break;
    case 22: sub_22(p, f); break;
    case 24: sub_24(p); break;
    case 32: sub_32(p, f); break;
    case 128: sub_128(p, f); break;
    default: ease_off(p); break;
  }
  // The tail runs however the step ended, also after a change of state.
  if (!view_valid(p)) dribble_touch_default(p);
  charge_power_gauge(p);
  show_kick_gauge(p, power_gauge(p));
  start_ball_action(p, 7);
  try_body_challenge(p);
}

// True when the player stands on the left of the ball's line.
bool side_of_line(const MatchPlayer* p) {
  // Measures the angle from the ball's direction to the player, seen from the ball. 0x4000 gives
  // true and 0xC000 false; a player exactly on the line, ahead or behind, also counts as true.
  const std::uint16_t to_p = angle_to_point(pred_x(0), pred_z(0), p->x, p->z);
  return ((to_p - ball_dir()) & 0xffff) <= 0x8000;
}

// Works on the shared cursor, which must already hold the point to defend; sub_1 and sub_32 set it
// to the aim before calling. Returns 1 when it has moved the player, so callers skip their own
// movement, and 0 before changing anything if no opponent is within 640.
int dodge_opponent_step(MatchPlayer* p, std::uint16_t look) {
  if (nearest_opponent_dist_sq(p) > 409600) return 0;
  const int other = (p->side & 1) ^ 1;
  // The opponent dodged is the first of the other side's pressing pair, who need not be the
  // nearest one measured above.
  const std::uint8_t oid = g_team_positions.pressing_pair[other][0];
  const MatchPlayer& o = player_by_id(oid);
  const float qx = o.x + 8.0f * o.vx, qz = o.z + 8.0f * o.vz;
  const std::uint16_t c = angle_to_point(g_ball.sim.x, g_ball.sim.z, qx, qz);
  // If he is nearer to the ball than the opponent, and the opponent does not come along the ball's
  // course, his point moves 128 toward the opponent's place eight frames ahead. That puts his body
  // between the two.
  if (p->ball_dist_sq < o.ball_dist_sq && gap(c, ball_dir()) >= 64) {
    g_ball.sim.x += static_cast<float>(dir_step_x(c, 128));
    g_ball.sim.z += static_cast<float>(dir_step_z(c, 128));
  }
  const std::uint16_t r = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::int32_t d = trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  // Within 320 units he also turns his look away from the opponent, by at most 8192, an eighth of
  // a turn, so that he shields the ball with his back.
  if (p->dist_sq[player_slot(oid)] <= 102400) look = turn_to(static_cast<std::uint16_t>(c + 0x8000), look, 8192);
  dribble_locomotion(p, r, look, static_cast<std::int32_t>(2.0f * static_cast<float>(d) * sim_rate_factor()), d);
  // Storing mode 5 with a running timer keeps sub_2 in the same short steps instead of choosing a
  // new mode on its next frame.
  locomotion_mode(p) = 5;
  approach_timer(p) = static_cast<std::uint8_t>(st(8));
  motion_contact_kind(p);
  return 1;
}
