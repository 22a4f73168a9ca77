/*
 * Runs a player frame by frame through the meeting action, from the meeting motion to the touch
 * and on to his next state. player_state_14_update takes one Frame snapshot and hands it to the
 * handler of his sub-state, which moves him and, where a touch is due, waits for the contact frame
 * and has direction, power, lift and error worked out for the ball. Handlers then offer the ways
 * out, and a started action usually ends the frame, so the order of those calls sets their
 * priority. The snapshot is not refreshed, so code that changes the motion must ask motion_of
 * again.
 */
#include "match/actions/receive/meeting_state.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/carry/carry_states.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/receive/first_touch.h"
#include "match/actions/receive/first_touch_choice.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/return_states.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/action_codes.h"
#include "match/motion/motion_contact.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/carry/running_touches.h"
#include "match/actions/carry/skill_moves.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/shared/turn_motions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/keeper/keeper_contacts.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

// Raised on each update by player_state_14_update for the second man of a pair with a nonzero
// control_kind; sub_state_8 accepts it in place of a held pad.
constexpr std::uint32_t kSecondManRequest = 0x200;
// One unit of lift stands for 188 of vertical speed, with lift positive upward and vertical speed
// positive downward. A rise of -3008 thus matches a lift of 16.
constexpr std::int32_t kLiftToSpeed = 188;
constexpr std::int32_t kNoBallStateControl = 12;

// The frame values every sub-state reads.
struct Frame {
  MatchPlayer* p;
  MotionPlayer* mp;
  std::uint16_t motion;
  int frame;      // the motion frame, truncated
  float fframe;   // the motion frame as it is
  int key;        // the motion's key frame
  int m;          // -1 while the motion plays mirrored
  std::int32_t A; // touch ability 0..100
  std::int32_t E; // 99 - A
  float vz;       // the ball's vertical speed (positive downward)
  float h0;       // the ball's predicted height at frame 0
  std::uint16_t ball_angle;
};

// Both angles are cut to 16 bits, so callers can pass sums such as direction + 0x8000 without
// wrapping them first.
std::uint16_t toward_scaled(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward_scaled(target & 0xffffu, current & 0xffffu, step));
}
bool has_return_state(const MatchPlayer* p) { return (p->return_state & 0xff) != 255; }
// Callers lower the leftover speed when this holds, so a slow ball, or one that stays free for
// long, brings less touch error.
bool late_ball() {
  return ball_free_frames() >= static_cast<float>(fr(40)) || g_ball.m.speed < 16384;
}
std::int32_t abs_trunc(float v) { return std::abs(static_cast<std::int32_t>(v)); }

// mp may be null; m is then 1 and the two frame tests below report false, which is why handlers
// check f.mp before they use it directly.
Frame read_frame(MatchPlayer* p) {
  Frame f{};
  f.p = p;
  f.mp = motion_player_of(*p);
  f.motion = motion_of(p);
  f.fframe = motion_frame_of(p);
  f.frame = static_cast<int>(f.fframe);
  f.key = motion_key_frame(f.motion);
  f.m = (f.mp && f.mp->mirror) ? -1 : 1;
  f.A = static_cast<std::int32_t>(rescale_percent(ability(p, 108, 0), 40));
  f.E = 99 - f.A;
  f.vz = g_ball.m.vertical_speed;
  f.h0 = g_ball.prediction.y[0];
  f.ball_angle = p->ball_angle;
  return f;
}

bool at_motion_frame(const Frame& f, int n) { return f.mp && motion_at_frame(f.mp, n); }
bool at_key_frame(const Frame& f) { return f.mp && motion_at_key_frame(f.mp); }

// The lift of a dropping ball shared by the running and deflecting touches.
std::int32_t dropping_ball_lift(const Frame& f) {
  // The limit falls with weaker ability: 32 x 188 = 6016 at E = 0 and 22 x 188 = 4136 at E = 80.
  // Slower balls get the small lift of 2.
  if (std::fabs(f.vz) <= static_cast<float>((32 - f.E / 8) * kLiftToSpeed) || g_ball.state == kBallThrownIn) return 2;
  // A vertical speed of 7520 is 40 units; with a random part of 0 that makes 4 x 40 / 18 = 8,
  // passed to limited_turn_step.
  const std::int32_t steps = (match_random_below(f.E / 10) + 4) * abs_trunc(f.vz / kLiftToSpeed);
  return limited_turn_step(f.p, steps / 18);
}

// Lift above the cap moves into power; a lift below -cap is raised to it.
void cap_lift(std::int32_t& power, std::int32_t& lift, std::int32_t cap) {
  // A lift of 30 against a cap of 24 adds 6 x 64 = 384 to the power.
  if (lift > cap) {
    power += (lift - cap) * 64;
    lift = cap;
  }
  if (lift < -cap) lift = -cap;
}

// --- Sub-state 8: first touch on the run -------------------------------

struct RunTouch {
  std::uint16_t d;
  std::int32_t power;
};

// Besides choosing direction and power this sets wanted_angle and the turn rate for several
// motions, so it belongs to the touch itself and not to a preview of it. Offsets carry -m or m so
// that a mirrored motion sends the ball to the other side.
RunTouch running_touch_aim(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::uint16_t pad = pad_direction(p);
  const std::uint16_t facing = p->facing;
  const int m = f.m;
  RunTouch t{facing, p->speed + 512};
  switch (f.motion) {
    case 793:
      t.d = toward(pad, facing, 0x800);
      // At speed 5000 and a turn of 0x800 this is 4500 + 1024 + 1024 = 6548, used only if the pace
      // limit is lower.
      t.power = imax(p->speed * 9 / 10 + static_cast<std::int32_t>(angle_distance(facing, t.d)) / 2 + 1024,
                     pace_limit(p, 7936));
      break;
    case 794: t.power = p->speed * 9 / 10; break;
    case 796: t.power = imax(p->speed * 9 / 10, pace_limit(p, 4096)); break;
    case 846: t.power = pace_limit(p, 4352); break;
    case 847:
      t.d = turned(facing, -m * 0x1000);
      // The pad can bring the ball back to straight ahead or out to 0x2000 from his facing; with
      // the pad released the offset of 0x1000 stands.
      if (pad_held()) t.d = toward(pad, t.d, 0x1000);
      t.power = pace_limit(p, 4352);
      // The body aims 0x400 short of the ball's direction, on the facing side.
      p->wanted_angle = toward(facing, t.d, 0x400);
      set_turn_rate_for_motion(p, t.d);
      break;
    case 851: t.d = turned(facing, -m * 0x1200); t.power = 2048; break;
    case 852:
      t.d = turned(facing, -m * 0x2000);
      if (pad_held()) t.d = toward(pad, t.d, 0x1000);
      t.power = pace_limit(p, 4864);
      p->wanted_angle = t.d;
      set_turn_rate_for_motion(p, t.d);
      break;
    case 853:
      t.d = turned(facing, -m * 0x1000);
      t.power = pace_limit(p, 3840);
      p->wanted_angle = t.d;
      set_turn_rate_for_motion(p, t.d);
      break;
    case 854:
    case 856:
      t.d = turned(facing, -m * 0x2000);
      if (pad_held()) t.d = toward(pad, t.d, 0x1000);
      // The opponent's bearing is applied after the pad, so it can override up to 0x2000 of what
      // the pad asked for.
      t.d = toward(opponent_bearing_with_lead(p, t.d, 1048576), t.d, 0x2000);
      t.power = pace_limit(p, f.motion == 854 ? 4352 : 3328);
      p->wanted_angle = turned(t.d, m * 0x800);
      set_turn_rate_for_motion(p, t.d);
      break;
    case 855: t.d = turned(facing, -m * 0x1200); t.power = pace_limit(p, 3840); break;
    case 857:
    case 862:
      t.d = toward(pad, turned(facing, m * 0x1800), 0xC00);
      t.power = pace_limit(p, 5376);
      p->wanted_angle = t.d;
      set_turn_rate_for_motion(p, t.d);
      break;
    case 861:
      t.d = toward(pad, turned(facing, -m * 0x800), 0x800);
      t.power = pace_limit(p, 4864);
      p->wanted_angle = turned(t.d, m * 0xC00);
      break;
    default: break;
  }
  return t;
}

// Motion 876: a touch along the facing against the ball's path.
void play_against_path_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t bs = g_ball.m.speed;
  const std::uint16_t bd = g_ball.m.direction;
  // This is 0 when he plays the ball straight back where it came from; each unit off that line
  // adds 2 to the power before the limit.
  const auto g = static_cast<std::int32_t>(gap(bd + 0x8000u, p->facing));
  std::int32_t power = imin(2 * g + p->speed / 2, pace_limit(p, 6912)) + ball_touch_power(p, p->facing) / 2;
  std::int32_t lift = static_cast<std::int32_t>(static_cast<float>(match_random_below(f.A / 20)) - f.vz / kLiftToSpeed) +
                      24 + static_cast<std::int32_t>(gap(p->facing, bd)) / 8;
  if (bs > power) {
    // The ball's extra speed goes into the lift: with chance A it is taken off, which keeps the
    // ball down, otherwise it is added.
    const std::int32_t e = (bs - power) / (match_random_below(f.A) + f.A + 768);
    if (match_random_chance(f.A)) lift -= limited_turn_step(p, e);
    else lift += limited_turn_step(p, e);
  }
  // Only half of the lift below -24 turns into power: -30 gives 6 x 188 / 2 = 564.
  if (lift < -24) {
    power += ((-24 - lift) * kLiftToSpeed) / 2;
    lift = -24;
  }
  power = imax(power, 4608);
  const std::int32_t r = (bs - power) + abs_trunc(static_cast<float>(lift * kLiftToSpeed) + f.vz);
  if (r > 0) lift += touch_error_amount(p, r / kLiftToSpeed, 3);
  cap_lift(power, lift, 24);
  const auto d = static_cast<std::uint16_t>(p->facing + match_random_spread(f.E * 56));
  play_first_touch(p, d, power, lift, 32);
}

void play_running_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  if (f.motion == 876) {
    play_against_path_touch(f);
    return;
  }
  const std::int32_t bs = g_ball.m.speed;
  const std::uint16_t bd = g_ball.m.direction;
  RunTouch t = running_touch_aim(f);
  std::int32_t power = t.power + ball_touch_power(p, t.d) +
                       ability_random_delay(p, abs_trunc(std::fabs(f.vz) * 32.0f / kLiftToSpeed));
  power = imin(power, 10496);
  std::int32_t lift = dropping_ball_lift(f);
  const auto turn = static_cast<std::int32_t>(gap(t.d, bd));
  switch (f.motion) {
    case 793:
    case 796:
      // Above 16 units of vertical speed a quarter of it also drives the ball forward, and 0.4 of
      // a drop is taken off the lift.
      if (abs_trunc(f.vz) > 3008) {
        power += abs_trunc(f.vz) / 4;
        lift = static_cast<std::int32_t>(static_cast<float>(lift) - f.vz * 0.4f / kLiftToSpeed);
      }
      lift += turn / 16;
      break;
    case 794:
      lift += turn / 16;
      power = imax(power, pace_limit(p, 4352));
      break;
    case 861: lift = static_cast<std::int32_t>(-0.7f * f.vz / kLiftToSpeed); break;
    default: break;
  }
  // r is the speed the touch failed to absorb. A positive rest goes to touch_error_amount, with
  // the last argument falling from 8 to 4 as the turn grows to 128.
  const auto r = static_cast<std::int32_t>(static_cast<float>(bs - power) -
                                           (static_cast<float>(lift * kLiftToSpeed) + f.vz));
  if (r > 0) lift += touch_error_amount(p, r / kLiftToSpeed, 8 - turn / 32);
  cap_lift(power, lift, 24);
  play_first_touch(p, t.d, power, lift, 32);
}

void sub_state_8(const Frame& f) {
  MatchPlayer* p = f.p;
  // Up to and including the key frame he only lines up; after it the motion decides how he runs.
  if (f.frame <= f.key) {
    turn_facing_to_wanted(p, p->turn_step);
    if (motion_is_moving(f.motion)) player_motion_step(p);
  } else {
    ball_contact_mode(p) = is_ball_owner(p) ? 0 : 3;
    switch (f.motion) {
      case 852:
        // turn_step is stored unsigned but read as signed here, so a step above 0x7fff turns him
        // the other way.
        p->facing = turned(p->facing, -f.m * static_cast<std::int16_t>(p->turn_step));
        player_motion_step(p);
        break;
      case 862:
        if (f.frame >= 30) p->wanted_angle = toward_scaled(p->ball_angle, p->facing, 0x400);
        [[fallthrough]];
      case 847: case 853: case 854: case 856: case 857: case 861:
        turn_facing_to_wanted(p, p->turn_step);
        player_motion_step(p);
        break;
      case 793: case 794: case 796: case 846: case 851: case 855: case 876:
        player_motion_step(p);
        break;
      default: {
        if (f.frame >= 20) {
          p->facing = toward_scaled(p->ball_angle, p->facing, 0x1000);
          p->move_angle = toward_scaled(p->facing, p->move_angle, 0x2000);
        }
        const std::int32_t cap = pace_limit(p, 4352);
        // Within 136 units of a ball no faster than the cap he matches its speed instead of
        // running past it.
        const std::int32_t target = (p->ball_dist_sq <= 18496 && g_ball.m.speed <= cap) ? g_ball.m.speed : cap;
        approach_speed(p, target, p->speed_cap + 32);
        break;
      }
    }
  }
  if (at_key_frame(f) && ball_contact_this_frame(p, 1)) {
    play_running_touch(f);
    p->contact_timer = static_cast<std::uint8_t>(st(8));
  }
  if (!is_ball_owner(p) && f.frame >= (f.motion == 847 ? 16 : 20) && start_ball_chase(p)) return;
  // A second contact after the key frame, allowed only while contact_lock is 0, knocks the ball on
  // slightly faster than he runs, so it stays ahead of him: a speed of 4000 becomes 4200.
  if (g_ball.contact_lock == 0 && f.frame > f.key && ball_contact_check(p, 20, p->facing, 0, 0, 254, 0)) {
    kick_ball(p, p->facing, p->speed * 105 / 100, static_cast<std::int32_t>(-f.vz / kLiftToSpeed));
    g_ball_play.ball_owner = p->id;
    restart_claim_countdown();
    g_ball.m.spin = -3072 - match_random_below(1024);
    // Runs after kick and spin are set, so the simulated path follows the new ball movement.
    simulate_ball_frames(st(24));
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
  }
  if (start_ball_action(p, 10)) return;
  // Switching to another choice is open only in the first 8 frames, and only when no interrupted
  // action waits to be resumed.
  if (!has_return_state(p)) {
    if (!pad_held() && f.frame <= 8 && choose_first_touch_motion(p, p->ball_angle)) return;
    if ((f.motion == 793 || f.motion == 794 || f.motion == 796) && g_ball.state != kNoBallStateControl &&
        ball_free_frames() >= static_cast<float>(st(16)) && f.frame <= 8 &&
        (pad_held() || (p->command_bits & kSecondManRequest)) && choose_on_ball_action(p))
      return;
  }
  resume_interrupted_action(p);
}

// --- Sub-states of ground control (32 .. 132) ---------------------------

void sub_state_follow(const Frame& f) {
  MatchPlayer* p = f.p;
  p->wanted_angle = g_ball.m.direction;
  player_motion_step(p);
  start_ball_action(p, 6);
}

void sub_state_48(const Frame& f) {
  MatchPlayer* p = f.p;
  if (at_motion_frame(f, 6) && ball_contact_this_frame(p, 1)) {
    const std::int32_t r = match_random_below(f.E * 12);
    // The average of cruise speed and present speed enters the power, so a slow player still plays
    // the ball with some of his cruise pace; the pace limit is the floor.
    const std::int32_t power =
        imax(r + 1536 + (cruise_speed(p) + p->speed) / 2 + dash_touch_push(p), pace_limit(p, 6400));
    const std::uint16_t d = toward(pad_direction(p), p->facing, 0x400);
    const std::int32_t lift = 6 + match_random_below(4);
    play_first_touch(p, d, power, lift, 48);
  }
  if (f.frame > f.key) player_motion_step(p);
  finish_meeting_motion(p);
  // finish_meeting_motion may already have moved him to another state, which the steps below would
  // then disturb.
  if (p->action_state != kActMeetBall) return;
  if (start_ball_action(p, 22)) return;
  if (!resume_interrupted_action(p) && f.frame >= 12 && !pad_held() && !has_return_state(p))
    start_receive_motion(p, p->facing);
}

void sub_state_64(const Frame& f) {
  MatchPlayer* p = f.p;
  power_gauge(p) = 0;
  ball_contact_mode(p) = ball_free_frames() >= static_cast<float>(st(24)) ? 2 : 3;
  stop_player_motion(p, 0);
  // A ball lower than 96 and within 160 units is taken up at once if he stands in motion 0 or the
  // ball stays free long enough. The retouch lock is set before the state changes.
  if (f.h0 > -96.0f && (motion_of(p) == 0 || ball_free_frames() >= static_cast<float>(st(16))) &&
      p->ball_dist_sq <= 25600) {
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  if (!update_ball_claim(p)) return;
  if (p->wait_timer != 0 && motion_of(p) != 0) {
    // He extends the wait only while he faces the ball and somebody else touched it last.
    if (gap(p->facing, f.ball_angle) <= 16 && newest_toucher() != p->id) {
      p->wait_timer = static_cast<std::uint8_t>(p->wait_timer + fr(16 + match_random_below(8)));
      enter_state(p, kActEaseOff, sub_code(EaseOffStep::kTurnToBall));
    }
  } else {
    // The wait is over: a ball without an owner is run for while in play, and any other case leads
    // to the run with the ball.
    if (g_ball_play.ball_owner == 0 && ball_in_play()) {
      p->work_byte_d = 255;  // entry_sub_state of the run to the ball
      enter_state(p, kActRunToBall, kSubEntry);
    } else {
      enter_state(p, kActRunWithBall, kSubEntry);
    }
  }
  if (g_active_player_pair[p->side & 1].active == p->id) update_active_pair(p);
}

void sub_state_112(const Frame& f) {
  MatchPlayer* p = f.p;
  turn_facing_to_wanted(p, p->turn_step);
  meet_choice_off(p) = 0;
  if (at_key_frame(f)) {
    if (ball_contact_this_frame(p, 1)) {
      if (f.motion == 48) {
        kick_ball(p, p->facing, 1408, 2);
        // Motion 48 also puts the ball at rest height and gives it half the spin of the other
        // motions.
        g_ball.m.y = kBallRestHeight;
        g_ball.m.spin = (-3072 - match_random_below(1024)) / 2;
      } else {
        kick_ball(p, p->facing, 1024, 1);
        g_ball.m.spin = -3072 - match_random_below(1024);
      }
      g_ball_play.ball_owner = p->id;
      set_ball_contact_part(p);
      g_ball.m.flight_state = kBallPlaced;
      g_loose_ball.frames_since_touch = static_cast<float>(st(4));
      simulate_ball_frames(st(24));
      restart_claim_countdown();
    } else if (is_ball_owner(p)) {
      // A missed contact on the key frame costs him the ball, and nobody owns it from here.
      g_ball_play.ball_owner = 0;
    }
  }
  player_motion_step(p);
  if (start_ball_action(p, 12)) return;
  resume_interrupted_action(p);
}

struct ControlTouch {
  std::uint16_t d;
  std::int32_t power;
  std::int32_t spin;
  std::int32_t extra_lift;
};

ControlTouch ground_control_aim(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::uint16_t pad = pad_direction(p);
  const std::uint16_t facing = p->facing;
  const int m = f.m;
  const std::int32_t p0 = run_on_touch_power(p);
  const std::int32_t spin = -3072 - match_random_below(1024);
  ControlTouch t{toward(pad, facing, 0x800), p0 + 1024, spin, 0};
  switch (f.motion) {
    case 452: case 453: case 511:
      t = {turned(facing, m * 0x400), 3840, -3584 - match_random_below(1024), 0};
      break;
    case 502:
      t = {turned(facing, m * 0x2000), p0 * 7 / 10, -2560 - match_random_below(1024), -4};
      break;
    case 804: case 808: case 810:
      // The pad only trims these: the ball leaves 0x800 to 0x1000 to the side of his facing.
      t = {toward(pad, turned(facing, m * 0xC00), 0x400), imax(p0 + 1024, pace_limit(p, 7424)), spin, 0};
      break;
    case 812: case 813: case 814:
      t = {facing, p0, spin, 0};
      if (std::fabs(g_ball.prediction.z[0]) > 8697.0f) t.d = toward(pad, facing, 0x400);
      // A player with A = 60 keeps the aim with chance 40; otherwise the ball drifts up to 2047 to
      // the side opposite the pad variants.
      if (!match_random_chance(f.A - 20)) t.d = turned(t.d, -m * match_random_below(2048));
      break;
    case 815:
      t = {toward(pad, turned(facing, m * 0xE00), 0x800), p0 * 7 / 10, -2560 - match_random_below(1024), -2};
      break;
    case 791: case 792:
      t = {toward(pad, facing, 0x800), p0 + 1024, -128 - match_random_below(256), 0};
      break;
    default: break;
  }
  return t;
}

void play_ground_control_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t bs = g_ball.m.speed;
  const std::uint16_t bd = g_ball.m.direction;
  const std::uint16_t motion = f.motion;
  dash_touch(p) = 0;
  g_ball.m.y = f.h0;
  ControlTouch t = ground_control_aim(f);
  std::int32_t power = adjust_kick_power(p, t.d, t.power) + dash_touch_push(p);
  // sub_state_128 reads this flag to switch him into the dash run 471.
  if ((p->command_bits & kDashCommand) && power > pace_limit(p, 6912)) dash_touch(p) = 1;
  const auto g = static_cast<std::int32_t>(gap(bd, t.d));
  // Sets a least power around his cruise speed so he does not overrun the ball; 814 gets the
  // largest.
  if (is(motion, {803, 804, 807, 808, 810, 812, 813})) power = imax(power, cruise_speed(p) - 256);
  else if (motion == 809) power = imax(power, cruise_speed(p) + 1280);
  else if (motion == 814) power = imax(power, cruise_speed(p) + 1536);
  std::int32_t lift;
  // A ball that rises quickly, or comes from another player at 4096 or more, gets a lift that
  // depends on its bounce and on the turn; the later branches handle a calmer ball.
  if (f.vz <= -1504.0f || (newest_toucher() != p->id && bs >= 4096)) {
    // Below -3008 most of the rise stays in the ball: at -3760 it rises at 20 units and about 14
    // of them remain.
    if (f.vz >= -3008.0f) lift = limited_turn_step(p, f.E / 15 - abs_trunc(f.vz / 752.0f)) + 2;
    else lift = static_cast<std::int32_t>(-0.7f * f.vz / kLiftToSpeed);
    const bool rolls = motion != 791 && motion != 792;
    if (rolls && !match_random_chance(f.A - 40)) power += 8 * abs_trunc(f.h0);
    if (motion == 809 || motion == 810) {
      power = imax(power, p->speed + 2048);
      power += (match_random_below(g / 16) + g / 32 + 2) * kLiftToSpeed;
      lift += 8 + match_random_below(g / 16) + g / 32;
    } else if (rolls) {
      lift += g / 32 + 4 + match_random_below(g / 16);
    }
  } else if (f.h0 < static_cast<float>(-scale_by_ability(p, 64))) {
    // h0 is negative in the air, so this pushes the ball down: h0 = -96 with a divisor of 32 gives
    // -3 - 2 = -5.
    lift = static_cast<std::int32_t>(f.h0 / static_cast<float>(32 - match_random_below(f.A / 12)) - 2.0f);
  } else {
    lift = limited_turn_step(p, f.E / 20) + 2;
  }
  if (g >= 32 && ball_free_frames() >= static_cast<float>(st(32)) && match_random_chance(f.A) && power > 8192) {
    // On a sharp turn power beyond 8192 is exchanged for lift at 752 per unit: 9696 adds 2 and
    // leaves 8192 to 8703.
    t.extra_lift += (power - 8192) / 752;
    power = 8192 + match_random_below(512);
  }
  lift += 4 + t.extra_lift;
  std::int32_t curve = 72 + match_random_below(16);
  std::int32_t r = (bs - std::abs(lift * kLiftToSpeed)) - power + abs_trunc(f.vz);
  if (late_ball()) r -= 4096;
  if (r > 0) {
    // For 809 and 810 on a late ball the error makes the ball run farther; elsewhere it makes the
    // ball jump.
    if ((motion == 809 || motion == 810) && late_ball()) power += touch_error_amount(p, r / kLiftToSpeed, 4);
    else lift += touch_error_amount(p, r / kLiftToSpeed, 3);
    // Above 32 the control has failed: the ball scatters, keeps 40 to 59 percent of its lift and
    // turns half of the rest into power. A lift of 40 at 40 percent becomes 16 and adds 24 x 188 /
    // 2 = 2256.
    if (lift > 32) {
      t.d = static_cast<std::uint16_t>(t.d + match_random_spread(10240));
      const std::int32_t v = ((40 + match_random_below(20)) * lift) / 100;
      power += ((lift - v) * kLiftToSpeed) / 2;
      lift = v;
      curve = 50 + match_random_below(16);
    }
  }
  // A fast ball overtaking him along the touch keeps part of its speed unless the chance A - 20
  // succeeds.
  if (p->speed < bs && !match_random_chance(f.A - 20) && bs > 10240 && gap(t.d, bd) <= 16)
    power += bs / 12 + 1024;
  g_loose_ball.frames_since_touch = is_ball_owner(p) ? 0.0f : static_cast<float>(-st(4));
  restart_claim_countdown();
  std::uint8_t side;
  if (std::fabs(g_ball.prediction.z[0]) <= 8697.0f) {
    side = static_cast<std::uint16_t>(bd - t.d) <= 0x8000 ? 1 : 0;
  } else {
    // Near the touch line the curl side comes from the bearing to the middle line of the pitch
    // instead of the ball's old direction.
    const std::uint16_t across = angle_to_point(p->x, p->z, g_ball.prediction.x[0], 0.0f);
    side = static_cast<std::uint16_t>(across - p->facing) <= 0x8000 ? 1 : 0;
  }
  g_ball.m.spin = t.spin;
  play_first_touch(p, t.d, power, lift, 48);
  // The touch sets its own curve; this touch keeps the one worked out here.
  g_ball.m.curl = static_cast<std::uint16_t>(curve);
  g_ball.m.curl_side = side;
  g_ball.m.spin = t.spin;
  if (motion == 804 || motion == 808 || motion == 810) {
    // The pad variants turn his body after the ball; the other motions leave wanted_angle as it
    // was.
    p->wanted_angle = t.d;
    set_turn_rate_for_motion(p, t.d);
  }
}

void sub_state_128(const Frame& f) {
  MatchPlayer* p = f.p;
  change_player_stamina(p, -200);
  player_motion_update(p);
  // Stops the key frame from playing a second touch right after his own.
  const bool locked = newest_toucher() == p->id && g_ball.retouch_lock != 0;
  bool touched = false;
  if (at_key_frame(f) && !locked) {
    if (ball_contact_this_frame(p, 1)) play_ground_control_touch(f);
    // Set even when the contact misses, so the loose check below is not tried in the same frame.
    touched = true;
  }
  if (!touched && (is_ball_owner(p) || f.h0 < static_cast<float>(-scale_by_ability(p, 144))) &&
      ball_contact_check(p, 24, p->facing, 0, 0, 254, 0)) {
    const std::uint16_t d = toward(pad_direction_or_facing(p), p->facing, 0x800);
    // At least 512 above the ball's own speed, so the touch moves it ahead.
    const std::int32_t power =
        imax(run_on_touch_power(p) + dash_touch_push(p) + 2048 + ball_touch_power(p, d), g_ball.m.speed + 512);
    if (!is_ball_owner(p)) restart_claim_countdown();
    play_first_touch(p, d, power, static_cast<std::int32_t>(f.h0 / 24.0f), 48);
  }
  if (start_ball_action(p, 10)) return;
  if (f.fframe >= 28.0f && pad_held() && try_start_turn_touch(p)) return;
  if (dash_touch(p) && f.motion != 471 && f.fframe >= 12.0f && f.mp) {
    // 803 and 812 join the dash run at its frame 10 on the other side; the rest start it from
    // frame 0, with 791 also changing side.
    if (f.motion == 803 || f.motion == 812) {
      set_motion(f.mp, 471, 10);
      f.mp->mirror ^= 1;
    } else {
      if (f.motion == 791) f.mp->mirror ^= 1;
      set_motion(f.mp, 471, 0);
    }
    reblend_motion(f.mp, 4);
  }
  if (f.frame > f.key && try_body_challenge(p)) return;
  // Past frame 12 (or in the dash run, under pressure) he carries on with
  // the ball.
  if (f.frame > 12 || (motion_of(p) == 471 && carrier_speed_under_pressure(p, p->facing, pace_limit(p, 6400)))) {
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRun));
    return;
  }
  if (has_return_state(p)) {
    // Between frame 4 and the key frame the interrupted action has to wait, so it cannot cut off
    // the touch.
    if (f.frame <= 4 || f.frame >= f.key) resume_interrupted_action(p);
  } else if (f.fframe <= 4.0f && pad_held()) {
    choose_on_ball_action(p);
  }
}

void sub_state_129(const Frame& f) {
  MatchPlayer* p = f.p;
  change_player_stamina(p, -300);
  turn_facing_to_wanted(p, p->turn_step);
  const std::int32_t bs = g_ball.m.speed;
  const std::uint16_t bd = g_ball.m.direction;
  if (at_motion_frame(f, 6) && ball_contact_this_frame(p, 1)) {
    // Two limited turns: up to 0x1200 from the wanted side toward the pad, then up to 0x800 from
    // beside his facing toward that. The second limit keeps d1 within 0xc00 of his facing however
    // far the pad is turned.
    const std::uint16_t d0 = toward(pad_direction(p), turned(p->wanted_angle, f.m * 0x400), 0x1200);
    const std::uint16_t d1 = toward(d0, turned(p->facing, -f.m * 0x400), 0x800);
    std::uint16_t d = steer_off_touchline(d1, 0x2000);
    const std::int32_t cruise = cruise_speed(p);
    // Below cruise speed a quarter of his own speed counts: cruise 6000 and speed 4000 give 5500.
    std::int32_t b = match_random_below(f.E * 12) + 1536 + (p->speed > cruise ? cruise : (3 * cruise + p->speed) / 4);
    b = imax(b, pace_limit(p, 7936));
    std::int32_t power = b + dash_touch_push(p) + ball_touch_power(p, d) / 2;
    if (f.motion == 806) {
      d = turned(d, f.m * 0x600);
      power += 1024;
    } else if (f.motion == 811) {
      d = toward(d, turned(p->facing, -f.m * 0x3000), 0x3200);
    }
    // The touch can take only so much pace off the ball, more with a larger angle and a better
    // ability; a ball running within 32 of d keeps at least 90 percent.
    power = imax(power, bs - static_cast<std::int32_t>(angle_distance(p->facing, bd)) / 4 - 10 * f.A - 1024);
    if (gap(d, bd) <= 32) power = imax(power, bs * 90 / 100);
    play_first_touch(p, d, power, 4 + match_random_below(f.E / 5), 48);
    p->wanted_angle = d;
    // The turn is spread over the remaining motion less 2 frames and then raised by a fifth, so he
    // faces d before the motion ends.
    const std::int32_t n = logic_frames_for_motion_frames(p, motion_length(f.motion) - f.frame - 2);
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, d, n) * 12 / 10);
  }
  if (f.frame > 6) {
    p->move_angle = p->facing;
    const std::int32_t cruise = cruise_speed(p);
    std::int32_t target = (p->command_bits & kDashCommand) ? cruise : cruise * 8 / 10;
    // Held between half the cruise speed and 1024 below the ball's speed: cruise 6000 with the
    // dash and a ball at 5000 give 3976.
    target = imax(imin(target, bs - 1024), cruise * 5 / 10);
    const auto q = acceleration_rating(*p);
    approach_speed(p, target, p->speed_cap - q / 10 + 28);
  }
  if (start_ball_action(p, 10)) return;
  // From frame 13 on he carries on with the ball.
  if (f.frame >= 13) {
    carrier_speed_under_pressure(p, p->facing, pace_limit(p, 6400));
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRun));
    return;
  }
  if ((p->command_bits & kDashCommand) && f.fframe >= 15.0f && f.mp) {
    set_motion(f.mp, 471, 0);
    p->sub_state = sub_code(MeetBallStep::kGroundControl);
    reblend_motion(f.mp, 6);
  }
}

// The pressing pair of the side is sent to where the ball runs on.
void send_pressing_partner(MatchPlayer* p) {
  const int i = prediction_frame(st(20));
  const std::uint16_t bd = g_ball.m.direction;
  // The target lies 1536 beyond the point predicted for st(20), on the ball's present line.
  const float x = g_ball.prediction.x[i] + static_cast<float>(dir_step_x(bd, 1536));
  const float z = g_ball.prediction.z[i] + static_cast<float>(dir_step_z(bd, 1536));
  const int side = p->side & 1;
  set_pressing_pair_to_point(side, x, z);
  // Updated at once, unless that player is the caller himself, who is already being updated.
  const std::uint8_t first = g_team_positions.pressing_pair[side][0];
  if (is_player_id(first) && first != p->id) update_controlled_players(&player_by_id(first), 1);
}

void sub_state_130(const Frame& f) {
  MatchPlayer* p = f.p;
  change_player_stamina(p, -200);
  if (at_motion_frame(f, 10) && g_ball.state == kBallSetPieceKick) g_loose_ball.frames_since_touch = static_cast<float>(-st(8));
  // Up to frame 10 he turns to face the direction the ball comes from, and after it he spins by a
  // fixed 0x280 a frame. No touch is played in this sub-state: the ball runs on past him.
  if (f.frame <= 10) p->facing = toward_scaled(g_ball.m.direction + 0x8000u, p->facing, 0x1000);
  else p->facing = turned(p->facing, f.m * 0x280);
  if (at_motion_frame(f, 10)) send_pressing_partner(p);
  player_motion_step(p);
  if (motion_done(p)) {
    start_motion(p, 0, 0);
    enter_state(p, kActStand, kSubEntry);
  }
}

void sub_state_131(const Frame& f) {
  MatchPlayer* p = f.p;
  change_player_stamina(p, -200);
  turn_facing_to_wanted(p, p->turn_step);
  // He only speeds up here; a run already faster than the limit is left alone.
  if (p->speed < pace_limit(p, 4352)) approach_speed(p, pace_limit(p, 4352), p->speed_cap + 32);
  if (at_motion_frame(f, 6) && ball_free_frames() >= static_cast<float>(st(16)))
    g_loose_ball.frames_since_touch = static_cast<float>(-st(12));
  if (at_motion_frame(f, 8)) send_pressing_partner(p);
  if (motion_done(p) && f.mp) {
    play_next_motion_blended(f.mp);
    enter_state(p, kActRunWithBall, kSubEntry);
  }
}

void sub_state_132(const Frame& f) {
  MatchPlayer* p = f.p;
  if (at_key_frame(f)) {
    // at_key_frame is false without a motion player, so f.mp can be used unchecked here. From the
    // contact on the motion plays at the table's base rate, whatever rate it was started with.
    f.mp->rate = g_motion_table.base_rate;
    const MotionRecord* r = motion_record(f.motion);
    p->move_speed = r ? record_travel_speed(r) : 0;
  }
  if (f.frame > f.key) set_head_look_mode(p, 0);
  p->turn_step = turn_step_for_motion(p, 45);
  p->facing = turned(p->facing, -f.m * static_cast<std::int16_t>(p->turn_step));
  player_motion_step(p);
  if (pad_held() && start_ball_chase_when_free(p)) return;
  if (motion_done(p) && f.mp) {
    play_next_motion(f.mp);
    reblend_motion(f.mp, 4);
    enter_state(p, kActStand, kSubEntry);
  }
}


// --- Feint, aerial and knock-on controls (144, 176, 192) ---------------

// The end of a control once the motion is over: the return state, the ball
// at his feet, or a stand.
void end_control(MatchPlayer* p) {
  if (has_return_state(p)) enter_return_state(p);
  else if (is_ball_owner(p)) enter_state(p, kActRunWithBall, kSubEntry);
  else enter_state(p, kActStand, kSubEntry);
}

void play_feint_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::uint16_t facing = p->facing;
  const int m = f.m;
  const std::int32_t A = f.A, E = f.E;
  const std::uint16_t u =
      pad_held() ? toward(static_cast<std::uint16_t>(pad_direction(p) + match_random_spread(4096)), facing, 0x4000)
                 : p->move_angle;
  // Starts from his facing turned by m x 0x2000, goes up to 0x2000 toward u, and the result is
  // finally held within 0x2000 of his facing.
  const std::uint16_t d0 = toward(toward(u, turned(facing, m * 0x2000), 0x2000), facing, 0x2000);
  std::uint16_t d = bend_touch_from_touchline(p, d0);
  std::int32_t power;
  const bool plain_feint = f.motion >= 492 && f.motion <= 497;
  switch (f.motion) {
    case 887: case 892: power = match_random_below(E) + 1123 + p->speed / 4 - A; break;
    case 492: case 493: case 494:
      d = turned(facing, -m * 0x2000);
      power = (355 - A) * 10;
      break;
    case 495:
      d = turned(d, m * 0x2400);
      power = 2526 - 10 * A;
      break;
    case 496: case 497:
      d = turned(facing, m * 0x2400);
      power = 2526 - 10 * A;
      break;
    case 889:
      d = turned(d, m * 0x600);
      power = match_random_below(2 * E) + (867 - A) * 2 + p->speed / 2;
      break;
    case 891: power = match_random_below(2 * E) + (2275 - 6 * p->speed_cap - A) * 2; break;
    default: power = match_random_below(2 * E) + (1635 - A) * 2 + p->speed / 4; break;
  }
  const std::int32_t avz = abs_trunc(f.vz);
  const std::int32_t bs = g_ball.m.speed;
  if (!plain_feint) {
    // The bend away from the touch line costs power: a gap of 64 between d and d0 takes off 16 x
    // 64 = 1024.
    power += static_cast<std::int32_t>(angle_distance(d, p->move_angle)) / 4 + (bs + avz) / (A / 10 + 48) +
             ability_random_delay(p, avz / 3) + ball_touch_power(p, d) + dash_touch_push(p) -
             16 * static_cast<std::int32_t>(gap(d, d0));
  }
  const std::int32_t e = match_random_spread(E * 20);
  // Writes the contact height to the shared point, which the next line has to read before another
  // contact call.
  motion_contact_height(p, f.motion, static_cast<std::uint8_t>(f.frame));
  const float ch = g_bone_world_position.y;
  std::int32_t lift;
  if (f.vz < 0.0f || (f.h0 > ch + 16.0f && ch < -128.0f)) {
    // At A = 50 half of the rise is kept, so -3760, or 20 units, gives a lift of about 10; at A =
    // 100 it is 0.4, or about 8.
    lift = static_cast<std::int32_t>(static_cast<float>(600 - 2 * A) * f.vz * (-0.001f / kLiftToSpeed));
    const bool high = !(f.h0 > static_cast<float>(-scale_by_ability(p, 96)));
    if (!(high && match_random_chance(A))) {
      // The vertical speed not used for lift pushes the ball forward, a quarter of it when the
      // aimed direction strays more than 16 from his facing.
      std::int32_t q = avz - std::abs(lift * kLiftToSpeed);
      if (gap(static_cast<std::uint16_t>(d + e), facing) > 16) q /= 4;
      power += q;
    }
  } else {
    lift = match_random_below(4) + match_random_below(E / 20) + E / 20;
  }
  const std::int32_t r = (bs - std::abs(lift * kLiftToSpeed)) - power + avz;
  if (r > 0) lift += touch_error_amount(p, r / kLiftToSpeed, 4);
  lift = lift < -32 ? -32 : (lift > 32 ? 32 : lift);
  play_first_touch(p, static_cast<std::uint16_t>(d + e), power, lift, 48);
}

void sub_state_144(const Frame& f) {
  MatchPlayer* p = f.p;
  player_motion_update(p);
  const std::int32_t played = f.mp ? f.mp->played : 0;
  const std::int32_t tf = touch_frame(p);
  // Compared with the played count, not the motion frame, and open for two counts, so a contact
  // missed at tf can still come at tf + 1.
  if ((played == tf || played == tf + 1) && ball_free_frames() > 0.0f && ball_contact_this_frame(p, 1))
    play_feint_touch(f);
  if (played >= tf) ball_contact_mode(p) = 3;
  if (!finish_motion_step(p)) {
    if (start_ball_action(p, 3)) return;
    if (resume_interrupted_action(p)) return;
    active_player_ball_check(p, 0);
    feet_touch_opponent(p);
  } else {
    // The feint ends as a move does, not as a meeting motion: the step that
    // ends motion 492 early swaps in the standing motion, which never
    // finishes, so waiting for the motion's end would hold him here.
    move_side(p) = 0;
    resume_after_move(p);
  }
}

void play_aerial_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t A = f.A, E = f.E;
  const std::int32_t bs = g_ball.m.speed;
  const std::uint16_t bd = g_ball.m.direction;
  std::int32_t power = match_random_below(2 * E) + 4 * E + (p->speed + pace_limit(p, 6400)) / 2;
  std::uint16_t d;
  if (f.motion == 793 || f.motion == 863) {
    power = power * 11 / 10 + 512;
    d = p->facing;
  } else {
    d = toward_scaled(pad_direction_or_facing(p), p->facing, 0x800);
    power = power * 9 / 10;
  }
  // The factor falls from 272/256 along the ball's path to 256/256 straight against it, at a gap
  // of 128.
  power = ((272 - static_cast<std::int32_t>(gap(d, bd)) / 8) * power) / 256 + ability_random_delay(p, abs_trunc(f.vz) / 4) +
          ball_touch_power(p, d);
  // A better ability lets the touch fall below his running speed: at A = 100 the floor is 94.9
  // percent of it, at A = 49 it is 100.
  power = imax(power, ((1049 - A) * p->speed) / 1000);
  std::int32_t lift;
  const bool top = f.motion == 936 || f.motion == 937;
  // 376 is twice 188, so half of the rise is kept as lift, give or take a small spread; 936 and
  // 937 instead press the ball down unless it is high.
  if (f.vz <= 0.0f) {
    if (top && !(g_ball.m.y < static_cast<float>(-scale_by_ability(p, 144))))
      lift = -(match_random_below(4) + abs_trunc(f.vz / 376.0f));
    else
      lift = static_cast<std::int32_t>(static_cast<float>(match_random_spread(4)) - f.vz / 376.0f);
  } else if (f.motion == 863) {
    lift = match_random_chance(A) ? static_cast<std::int32_t>(f.h0 / static_cast<float>(40 - match_random_below(A / 8)))
                                  : match_random_below(E / 10 + 4) + 4;
  } else if (top) {
    d = turned(p->facing, -f.m * 0x100);
    motion_contact_height(p, f.motion, static_cast<std::uint8_t>(f.frame));
    // A ball at or above the contact point is lifted; a lower one is hit down at three fifths of
    // its drop, so 3008, or 16 units, gives -9.
    if (g_ball.m.y <= g_bone_world_position.y) lift = match_random_below(E / 10) + E / 20 + 10;
    else lift = (abs_trunc(f.vz / kLiftToSpeed) * -3) / 5;
  } else if (gap(p->ball_angle, bd) <= 16) {
    lift = bs < pace_limit(p, 6400) ? static_cast<std::int32_t>(g_ball.m.y / 48.0f) : 4;
  } else {
    lift = match_random_below(E / 10 + 4) + 4;
    const std::int32_t steps = abs_trunc(f.vz) / kLiftToSpeed;
    // A successful roll adds less than 30 percent of the drop to the lift, a failed one less than
    // 80 percent.
    lift += match_random_chance(A) ? match_random_below(steps * 3 / 10) : match_random_below(steps * 8 / 10);
  }
  if (lift > 0 && gap(d, bd) <= 32 && power < bs)
    lift += limited_turn_step(p, bs - power) / safe_divisor(1024 - match_random_below(2 * E));
  // The ball runs the way he faces but lies well off to his side or back, so the touch gets a lift
  // of at least 24.
  if (gap(p->facing, bd) <= 32 && gap(p->facing, p->ball_angle) > 55 && lift < 24) lift = 24;
  play_first_touch(p, static_cast<std::uint16_t>(d + match_random_spread(512)), power, lift, 48);
}

void sub_state_176(const Frame& f) {
  MatchPlayer* p = f.p;
  if (start_ball_action(p, 3)) return;
  // He lines up until frame 10, where the touch is played; afterwards 793 and 933 move him by
  // their own step and the rest run at a pace target.
  if (f.fframe <= 10.0f) {
    turn_facing_to_wanted(p, p->turn_step);
    if (motion_is_moving(f.motion)) player_motion_step(p);
  } else {
    if (f.motion == 793 || f.motion == 933) {
      player_motion_step(p);
    } else {
      approach_speed(p, pace_limit(p, 5376), p->speed_cap + 32);
      if (f.frame >= 30) {
        p->facing = toward_scaled(p->ball_angle, p->facing, 0x200);
        p->move_angle = toward_scaled(p->ball_angle, p->move_angle, 0x200);
      }
    }
    ball_contact_mode(p) = 0;
  }
  if (at_motion_frame(f, 10) && ball_contact_this_frame(p, 1)) play_aerial_touch(f);
  finish_meeting_motion(p);
  if (p->action_state != kActMeetBall) return;
  resume_interrupted_action(p);
}

void sub_state_192(const Frame& f) {
  MatchPlayer* p = f.p;
  player_motion_update(p);
  if (at_key_frame(f)) {
    ball_contact_mode(p) = 3;
    if (ball_contact_this_frame(p, 1)) {
      const std::int32_t e = match_random_spread(4096);
      std::int32_t power, lift;
      // With both slow the power comes from a fixed 4608, since his own speed would hardly move
      // the ball; otherwise it follows his run.
      if (g_ball.m.speed <= 3072 && p->speed < 4096) {
        power = 4608 + match_random_spread(2048);
        lift = 16 + match_random_below(4);
      } else {
        power = p->speed + match_random_spread(2048);
        lift = 16 + match_random_below(16);
      }
      play_first_touch(p, turned(p->facing, e), power, lift, 32);
      // Ownership is dropped after the touch, so the knocked-on ball belongs to nobody.
      g_ball_play.ball_owner = 0;
    }
  }
  if (f.frame > 2 * motion_break_frame(f.motion)) {
    if (try_body_challenge(p)) return;
    if (try_start_receive_action(p, p->ball_angle)) return;
  }
  const bool first = g_active_player_pair[p->side & 1].active == p->id;
  // run_on opens during the last 12 frames, or at frame 60 for motion 774.
  const bool run_on = f.motion == 774 ? f.fframe >= 60.0f : f.frame > motion_length(f.motion) - 12;
  // The first of the pair runs on at the end of the knock; anybody else
  // once the motion is over.
  if ((first && run_on) || motion_done(p)) {
    p->move_angle = p->facing;
    end_control(p);
    return;
  }
  feet_touch_opponent(p);
}


// --- Turning control (160) ----------------------------------------------

struct TurnTouch {
  std::uint16_t d;
  std::int32_t base;
};

TurnTouch turning_control_aim(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t m = f.m;
  const std::uint16_t facing = p->facing;
  const std::int32_t speed = p->speed;
  const bool wide = f.motion == 821 || f.motion == 872;
  std::uint16_t d = toward(pad_direction_or_facing(p), facing, wide ? 0x1800 : 0x800);
  const auto reach = static_cast<std::int32_t>(p->ball_dist);
  // Captures d by reference, so the extra 0x200 of motion 830 is included in the turn it steers.
  const auto steered = [&](std::int32_t by) { return steer_off_touchline(turned(d, by), 0x1800); };
  switch (f.motion) {
    case 820: return {d, imax(speed, pace_limit(p, 6912))};
    case 821: {
      // This case also sets his own turn, which sub_state_160 carries out by turn_step after the
      // touch.
      p->wanted_angle = toward(play_angle(p), facing, 0x1400);
      const std::int32_t n = logic_frames_for_motion_frames(p, motion_length(f.motion) - f.frame - 2);
      p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, p->wanted_angle, n));
      return {d, imax(speed, pace_limit(p, 6912))};
    }
    // The farther the ball, the wider it is turned: a distance of 100 gives 6 x 100 + 512 = 1112,
    // and 823 adds 512 more.
    case 823: return {steered(m * 0x200 + m * (6 * reach + 0x200)), imax(speed * 12 / 10, pace_limit(p, 8448))};
    case 825: return {steered(m * (6 * reach + 0x200)), imax(speed * 12 / 10, pace_limit(p, 8448))};
    case 826: case 828: return {steered(4 * m * reach), imax(speed * 11 / 10, pace_limit(p, 8448))};
    case 824: case 829: case 830: case 831: {
      if (f.motion == 830) d = turned(d, m * 0x200);
      // h0 is negative in the air, so a higher ball is played softer: -100 takes off 400.
      const auto b = static_cast<std::int32_t>(4.0f * f.h0 + static_cast<float>(imax(speed + 1024, pace_limit(p, 7424))));
      return {steered(m * (6 * reach + 0x200)), b};
    }
    case 832: case 833: case 834:
      // E = 50 gives 50 / 5 + 70 = 80 percent of his speed.
      return {turned(d, -m * 0xC00), imax(((f.E / 5 + 70) * speed) / 100, pace_limit(p, 5376))};
    case 455: case 867:
      return {toward(facing, p->move_angle, angle_distance(facing, p->move_angle) / 2),
              imax(speed * 110 / 100, pace_limit(p, 7936))};
    case 456: return {p->move_angle, imax(speed * 105 / 100, pace_limit(p, 7424))};
    case 873: return {toward(d, turned(facing, m * 0x1000), 0x1400), imax(speed * 105 / 100, pace_limit(p, 5888))};
    case 874: return {p->move_angle, imax(speed * 110 / 100, pace_limit(p, 7680))};
    case 875: return {d, imax(speed * 95 / 100, pace_limit(p, 6912))};
    default: return {d, imax(speed * 95 / 100, pace_limit(p, 7424))};
  }
}

void play_turning_control(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t E = f.E;
  const std::int32_t bs = g_ball.m.speed;
  const std::uint16_t bd = g_ball.m.direction;
  // Left there by the contact test just before, and read first because the calls below can
  // overwrite it.
  const float contact = g_bone_world_position.y;
  const float bh = g_ball.m.y;
  dash_touch(p) = 0;
  TurnTouch t = turning_control_aim(f);
  std::int32_t power = t.base + match_random_below(3 * E) + 2 * E -
                       static_cast<std::int32_t>(angle_distance(t.d, p->facing)) / 48 +
                       ability_random_delay(p, abs_trunc(f.vz) / 8) + ball_touch_power(p, t.d);
  std::int32_t lift;
  if (f.motion == 820 || f.motion == 821 || f.motion == 160) {
    // Compares the ball with the contact height: a lower ball gets a negative lift of 2 per unit
    // down to -16, one more than 16 higher gets a quarter of the excess, and between the two the
    // vertical speed decides.
    if (f.h0 > contact) {
      lift = imax(static_cast<std::int32_t>(-2.0f * (f.h0 - contact)), -16);
    } else if (f.h0 < contact - 16.0f) {
      lift = static_cast<std::int32_t>(((contact - 16.0f) - f.h0) / 4.0f);
    } else if (f.vz > 3008.0f) {
      lift = static_cast<std::int32_t>(bh / 24.0f);
    } else if (f.vz > 0.0f) {
      lift = static_cast<std::int32_t>(4.0f - f.vz / kLiftToSpeed);
    } else {
      lift = static_cast<std::int32_t>(contact - f.h0);
    }
    lift = imin(lift, 24);
  } else if (f.motion == 873 && f.vz > 0.0f) {
    lift = match_random_below(3) - 16;
  } else if (f.h0 < static_cast<float>(-scale_by_ability(p, 64))) {
    lift = f.vz < -1504.0f ? static_cast<std::int32_t>(-0.5f * f.vz / kLiftToSpeed - 2.0f)
                           : static_cast<std::int32_t>(static_cast<float>(bs) / 4096.0f + bh / 24.0f);
  } else {
    lift = match_random_below(3) + 2;
  }
  // Two thirds of a rise comes on top of the lift for these two motions.
  if ((f.motion == 824 || f.motion == 830) && f.vz < 0.0f)
    lift = static_cast<std::int32_t>(static_cast<float>(lift) - f.vz * (2.0f / 3.0f) / kLiftToSpeed);
  if (f.motion == 456 && f.h0 < contact) lift = imin(static_cast<std::int32_t>((contact - f.h0) / 4.0f), 24);
  if ((f.motion == 867 || f.motion == 874) && bs > 10240 && gap(t.d, bd) <= 64) lift = match_random_below(E / 10) + 12;
  if (p->command_bits & kDashCommand) {
    // sub_state_160 reads this flag later. The dash trades control for distance: speed left in the
    // ball becomes lift, at most 24, power grows by an eighth or more plus 1024, and the direction
    // spreads with E.
    dash_touch(p) = 1;
    const std::int32_t k = imin((bs - power) / (896 + match_random_below(384)), 24);
    power = ((288 + match_random_below(16)) * power) / 256 + 1024;
    lift += k;
    t.d = static_cast<std::uint16_t>(t.d + match_random_spread(E * 80));
  }
  const auto r = static_cast<std::int32_t>(static_cast<float>(bs - power) -
                                           (static_cast<float>(lift * kLiftToSpeed) + f.vz));
  if (r > 0) lift += touch_error_amount(p, r / kLiftToSpeed, 4);
  play_first_touch(p, t.d, power, lift, 48);
  if (f.motion == 456) set_turn_rate_for_motion(p, bd);
  if (f.motion == 826) {
    p->wanted_angle = turned(t.d, -f.m * 0x400);
    set_turn_rate_for_motion(p, p->wanted_angle);
  }
}

// The speed rule of the turning control after its touch.
void turning_control_speed(MatchPlayer* p, std::int32_t target) {
  const auto q = acceleration_rating(*p);
  approach_speed(p, target, p->speed_cap - q / 10 + 28);
}

// After the touch the running control carries him on: his contact point
// at the frame (rounded) meets whoever stands in his way.
void bump_on_the_run(MatchPlayer* p) {
  motion_contact_point(p, motion_of(p), static_cast<int>(motion_frame_of(p) + 0.5f), p->facing,
                       static_cast<std::uint8_t>(mirror_of(p)));
  check_body_contacts(p);
}

void sub_state_160(const Frame& f) {
  MatchPlayer* p = f.p;
  if ((f.motion == 820 || f.motion == 821) && f.frame <= f.key + 8) set_head_look_mode(p, 0);
  if (start_ball_action(p, 3)) return;
  if (f.frame < f.key) turn_facing_to_wanted(p, p->turn_step);
  if (at_key_frame(f) && ball_contact_this_frame(p, 1)) play_turning_control(f);
  if (f.frame > f.key) {
    const bool owner = is_ball_owner(p);
    const std::uint16_t bd = g_ball.m.direction;
    std::uint16_t a;
    // An owner follows the ball, by its direction for 820 and 874 and by its bearing for the rest;
    // without the ball he keeps his facing.
    if (owner) {
      ball_contact_mode(p) = 0;
      a = (f.motion == 820 || f.motion == 874) ? bd : p->ball_angle;
    } else {
      ball_contact_mode(p) = 3;
      a = p->facing;
    }
    switch (f.motion) {
      case 821:
        p->facing = turned(p->facing, -f.m * static_cast<std::int16_t>(p->turn_step));
        player_motion_step(p);
        break;
      case 456:
        p->facing = toward(p->ball_angle, p->facing, p->turn_step);
        player_motion_step(p);
        break;
      case 820: case 875:
        p->facing = toward_scaled(a, p->facing, 0x100);
        player_motion_step(p);
        bump_on_the_run(p);
        break;
      case 160:
        player_motion_step(p);
        bump_on_the_run(p);
        break;
      case 455: case 867: player_motion_step(p); break;
      case 823: case 824: case 830:
        if (f.fframe > 30.0f) p->facing = toward_scaled(p->ball_angle, p->facing, 0x80);
        player_motion_step(p);
        break;
      case 825: case 828: case 829: case 831: case 832: case 833: case 834: case 873:
        // A gap of 7 or less is left alone, so he does not keep turning by tiny steps.
        if (gap(p->facing, bd) > 7) p->facing = toward_scaled(bd, p->facing, 0x400);
        player_motion_step(p);
        break;
      case 826:
        turn_facing_to_wanted(p, p->turn_step);
        player_motion_step(p);
        if (f.frame >= 24 && gap(p->facing, bd) > 9) {
          end_control(p);
          return;
        }
        break;
      case 871: case 872: player_motion_update(p); break;
      case 874:
        p->facing = toward_scaled(a, p->facing, 0x100);
        p->move_angle = toward_scaled(a, p->move_angle, 0x100);
        // Speed is adjusted only when he faces roughly along the ball's path or is too fast; a
        // sharply turned slower run keeps its speed.
        if (gap(p->facing, bd) < 49 || p->speed > cruise_speed(p)) turning_control_speed(p, cruise_speed(p));
        break;
      default:
        if (gap(p->facing, a) < 25) p->facing = toward_scaled(a, p->facing, 0x100);
        if (gap(p->facing, bd) < 49 || p->speed > pace_limit(p, 6400)) turning_control_speed(p, pace_limit(p, 6400));
        break;
    }
    if (!owner && f.fframe >= 28.0f && start_ball_chase(p)) return;
  }
  if (f.motion == 873 && f.fframe >= 22.0f && !is_ball_owner(p) && start_ball_chase(p)) return;
  finish_meeting_motion(p);
  if (p->action_state != kActMeetBall) return;
  // dash_touch was set by play_turning_control, so after a dash he goes over to the run from frame
  // 21 without waiting for pressure.
  if (!resume_interrupted_action(p) && f.frame >= 21 &&
      (dash_touch(p) || carrier_speed_under_pressure(p, p->facing, pace_limit(p, 6400))))
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRun));
}

// --- Sub-states 16 to 21: the first-touch families ----------------------

// The touch values the family touches share.
struct FamilyTouch {
  std::uint16_t d;
  std::uint32_t g1;  // how far the touch turns the ball from where it came
  std::uint32_t g2;  // gap(d, move_angle)
  float contact;     // the contact point's height
  float hh;          // the ball's height in the player's scaled units
  std::int32_t bs;   // the ball's speed
};

FamilyTouch family_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  FamilyTouch t{};
  // Read first, while the shared point still holds the result of the contact test.
  t.contact = g_bone_world_position.y;
  t.d = first_touch_direction(p);
  t.g1 = gap(g_ball.m.direction + 0x8000, t.d);
  t.g2 = gap(t.d, p->move_angle);
  const std::int32_t a = static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3f);
  // The six-bit value a scales the height: a = 35 leaves it unchanged, and a smaller one makes the
  // ball count as higher.
  t.hh = std::trunc(g_ball.m.y * 183.0f / static_cast<float>(a + 148));
  t.bs = g_ball.m.speed;
  return t;
}
bool dashing(const MatchPlayer* p) { return (p->command_bits & kDashCommand) != 0; }
std::int32_t facing_run_bonus(const MatchPlayer* p, std::int32_t power, std::int32_t extra) {
  return gap(p->facing, p->move_angle) <= 32 ? imax(power, p->speed + extra) : power;
}

void play_deflecting_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t A = f.A, E = f.E;
  // l0 does two jobs: it sizes the random extra power, and its sign decides whether
  // dropping_ball_lift replaces it below. Only motion 840 can make it negative.
  std::int32_t l0 = static_cast<std::int32_t>(std::fabs(f.vz) * 64.0f / kLiftToSpeed);
  std::uint16_t d = p->facing;
  std::int32_t power = 0;
  switch (f.motion) {
    case 800: power = ball_speed() / 16 + 3072 + ball_touch_power(p, d); break;
    case 840:
      if (f.vz <= 0.0f) {
        l0 = static_cast<std::int32_t>(-static_cast<float>(100 + match_random_below(E)) * f.vz * 0.005f / kLiftToSpeed);
      } else {
        l0 = static_cast<std::int32_t>((match_random_chance(A) ? -0.2f : -0.5f) * f.vz / kLiftToSpeed);
      }
      power = ball_touch_power(p, d) / 2 + 512;
      break;
    case 797:
      d = turned(p->facing, -f.m * 0x1400);
      power = ball_touch_power(p, d) * 15 / 10 + 3072;
      break;
    default:
      if (f.motion == 801) {
        const std::uint8_t o = opposing_active_id(p);
        const MatchPlayer* q = (o != 0 && o < kMatchPlayerSlots) ? &g_match_players.slots[o] : nullptr;
        // The line from the opponent to him sends the ball away from that opponent, at most 0x2000
        // off his facing; without an opponent it is his facing.
        const std::uint16_t from = q ? angle_to_point(q->x, q->z, p->x, p->z) : p->facing;
        d = toward(from, p->facing, 0x2000);
      }
      power = imin(ball_speed() / (A / 10 + 24), 640) + ball_touch_power(p, d);
      break;
  }
  if (gap(p->facing, p->move_angle) <= 48) power += p->speed / 2;
  if (!match_random_chance(A - 40) && ball_speed() > 8192 && f.motion != 480) power += ability_random_delay(p, l0);
  power = imin(power, 10496);
  std::int32_t lift = l0;
  if (l0 > 0) {
    lift = dropping_ball_lift(f);
    cap_lift(power, lift, 24);
  }
  // With chance A - 20 the whole error step is skipped.
  if (!match_random_chance(A - 20)) {
    std::int32_t r = (ball_speed() - std::abs(lift * kLiftToSpeed)) - power + abs_trunc(f.vz);
    if (late_ball()) r -= 4096 + 10 * A;
    if (r > 0) {
      std::int32_t c = E / 20 + 5;
      // At E = 60 the argument is 60 / 20 + 5 = 8, which becomes 64 for motion 451 and 16 for 840.
      if (f.motion == 451) c *= 8;
      if (f.motion == 840) c *= 2;
      if (!match_random_chance(A)) r = r * 7 / 10;
      lift += touch_error_amount(p, r / kLiftToSpeed, c);
    }
  }
  // A second, tighter cap, since the error was added after the first.
  cap_lift(power, lift, 20);
  if (f.motion == 480) g_ball.m.y = kBallRestHeight;
  play_first_touch(p, d, power, lift, 32);
}

void play_pad_turned_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t A = f.A, E = f.E;
  FamilyTouch t = family_touch(f);
  std::uint16_t d = t.d;
  // The closer the touch lies to his run, the stronger it is: g2 = 0 adds 512, g2 = 128 adds
  // nothing. The sum is held to 4096 before the motion's own rules can raise it.
  std::int32_t power = static_cast<std::int32_t>(2 * t.g1 + 1024 + 4 * (128 - t.g2)) +
                       (ball_speed() + abs_trunc(f.vz)) / (A / 5 + 96);
  power = imin(power, 4096);
  std::int32_t lift = 0;
  if (f.vz <= 0.0f) {
    // A rise of -5640 gives -(-10 + 4) = 6, while a slow one of -1128 gives -2.
    lift = -static_cast<std::int32_t>(f.vz / 564.0f + 4.0f);
    lift = imax(lift, -16);
  } else if (match_random_chance(A)) {
    lift = static_cast<std::int32_t>(f.h0 / static_cast<float>(16 - match_random_below(A / 12)) - 4.0f);
    lift = imax(lift, -16);
  } else {
    lift = imin(static_cast<std::int32_t>(f.vz / 1128.0f - 8.0f), 8);
  }
  switch (f.motion) {
    case 839:
      d = toward(d, p->facing, 0xC00);
      power = imax(imax(power + p->speed / 4, p->speed * 9 / 10), pace_limit(p, 5376));
      break;
    case 845:
      d = toward(d, p->facing, 0xC00);
      power = imax(imax(power + p->speed / 4, p->speed * 11 / 10), pace_limit(p, 5888));
      break;
    case 454: case 864: power = 1024 + match_random_below(1024); break;
    default: break;
  }
  power += ball_touch_power(p, d);
  lift += E / 10;
  d = toward(d, p->facing, 0x3000);
  std::int32_t limit = 48;
  std::int32_t r = (ball_speed() - std::abs(lift * kLiftToSpeed)) - power + abs_trunc(f.vz);
  if (late_ball()) r -= 4096 + 10 * A;
  // 454 and 864 are weak touches that take no error unless the ball is fast and its free time is
  // short.
  const bool gated = f.motion == 454 || f.motion == 864;
  if (!gated || (ball_speed() >= 12288 && ball_free_frames() <= static_cast<float>(st(32)))) {
    if (r > 0) lift += touch_error_amount(p, r / kLiftToSpeed, 8);
    if (ball_speed() > 12288 && ball_free_frames() <= static_cast<float>(fr(40))) {
      const std::int32_t w = meet_speed_gap(p);
      // A speed gap of 1000 with a random part of 50 adds 500 + 500; a better A allows a larger
      // random part and so less power.
      power = power + w / 2 + ((100 - match_random_below(A)) * w) / 100;
    }
  }
  if (dashing(p)) {
    lift += imin((ball_speed() - power) / (896 + match_random_below(256)) + 8, 24);
    power = ((272 + match_random_below(16)) * power) / 256 + 512;
    d = turned(d, match_random_spread(E * 80));
    limit = 32;
  }
  play_first_touch(p, d, power, lift, limit);
  // The next frames turn him after the ball by a fixed step of 1024.
  p->wanted_angle = d;
  p->turn_step = 1024;
}

void play_cushioned_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t A = f.A, E = f.E;
  FamilyTouch t = family_touch(f);
  std::uint16_t d = t.d;
  std::int32_t lift = 0;
  if (f.vz < 0.0f) {
    lift = static_cast<std::int32_t>(-0.4f * f.vz / kLiftToSpeed);
  } else if (match_random_chance(A) && f.h0 < static_cast<float>(-scale_by_ability(p, 48))) {
    const float div = static_cast<float>(16 - match_random_below(A / 12));
    // A good touch presses the ball down: h0 = -160 over 16 gives -10, and 4 or 8 is added, the
    // larger after a failed second roll with A up to 95.
    lift = (!match_random_chance(A - 30) && A <= 95) ? static_cast<std::int32_t>(f.h0 / div + 8.0f)
                                                      : static_cast<std::int32_t>(f.h0 / div + 4.0f);
  } else {
    lift = imin(abs_trunc(f.vz / 1128.0f), 32);
  }
  const auto g1 = static_cast<std::int32_t>(t.g1);
  std::int32_t power = g1 + 1536;
  switch (f.motion) {
    case 836: power = g1 + 2560; break;
    case 837: power = g1 + 512; break;
    case 838: case 844:
      lift -= 16;
      // The lift lowered by 16 makes the second bound larger: a lift of -16 raises it by 16 x 188
      // = 3008, so the pressed ball leaves faster.
      power = imax(g1 + 5120, pace_limit(p, 5376) - kLiftToSpeed * lift);
      break;
    case 842: power = g1 + 3072; break;
    default: break;
  }
  power += static_cast<std::int32_t>(4 * (128 - t.g2)) + (ball_speed() + abs_trunc(f.vz)) / (A / 10 + 64);
  power = imin(power, 10240);
  power = imax(power + ball_touch_power(p, d), 2560);
  std::int32_t limit = 32;
  if (power > 5120) {
    // Part of the power beyond 5120 is exchanged for lift, but a touch without upward lift gets
    // none; the power itself then restarts from 6144.
    if (lift > 0) lift += excess_power_share(power - 5120) / kLiftToSpeed;
    power = 6144 + match_random_below(256);
  }
  if (dashing(p)) {
    power += 1024;
    lift += imin((ball_speed() - power) / (1152 + match_random_below(256)) + 4, 24);
    d = turned(d, match_random_spread(E * 80));
    limit = 40;
  }
  std::int32_t r = (ball_speed() - power) + abs_trunc(static_cast<float>(lift * kLiftToSpeed) + f.vz);
  if (late_ball()) r -= 4096 + 40 * A;
  if (r > 0) lift += touch_error_amount(p, r / kLiftToSpeed, 8);
  play_first_touch(p, d, power, lift, limit);
  // The default case below reads predicted points, so the path has to be simulated again with the
  // touched ball first.
  simulate_ball_frames(st(24));
  std::uint16_t wanted = 0;
  switch (f.motion) {
    case 836: wanted = turned(d, f.m * 0x800); break;
    case 837: case 844: wanted = turned(d, -f.m * 0x800); break;
    case 838: wanted = d; break;
    case 842: wanted = turned(d, f.m * 0x200); break;
    default: {
      const float ax = p->x + p->vx * static_cast<float>(st(8));
      const float az = p->z + p->vz * static_cast<float>(st(8));
      // He is turned toward where the ball will be at st(8), seen from where his present velocity
      // takes him by then.
      wanted = toward(angle_to_point(ax, az, pred_x(st(8)), pred_z(st(8))), p->facing, 0x800);
      break;
    }
  }
  set_turn_rate_for_motion(p, wanted);
}

void play_high_ball_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t A = f.A, E = f.E;
  FamilyTouch t = family_touch(f);
  std::uint16_t d = t.d;
  const std::int32_t bs = t.bs;
  std::int32_t power = static_cast<std::int32_t>(2 * t.g1 + 2048);
  // Running along the touch adds part of his speed, half of it at g2 = 0 and nothing at g2 = 64.
  if (t.g2 <= 64) power += static_cast<std::int32_t>((64 - t.g2) * static_cast<std::uint32_t>(p->speed) / 128);
  power += static_cast<std::int32_t>(4 * (128 - t.g2));
  if (f.motion == 866) power += 1024;
  power = imin(power, 4096);
  power += ball_touch_power(p, d) + static_cast<std::int32_t>(angle_distance(p->facing, d) / 16);
  power = facing_run_bonus(p, power, 256);
  std::int32_t lift = 0;
  // Marks the motions whose lift comes from the common rule below; the others fix their own lift
  // in the switch.
  bool general = false;
  switch (f.motion) {
    case 883: case 865: power = power * 4 / 10; general = true; break;
    case 457: lift = imax(static_cast<std::int32_t>(static_cast<float>(bs) / 4096.0f + f.vz * 0.25f / kLiftToSpeed), 8); break;
    case 880: lift = -8 - std::abs(static_cast<std::int32_t>((f.vz * 100.0f / kLiftToSpeed) / static_cast<float>(2 * A + 200))); break;
    case 885: lift = static_cast<std::int32_t>(static_cast<float>(bs) / 4096.0f + f.vz * 0.25f / kLiftToSpeed + 32.0f); break;
    case 886: lift = bs < 10240 ? 4 + match_random_below(4) : 16 + match_random_below(8); break;
    default: general = true; break;
  }
  if (general) {
    if (f.vz < 0.0f) {
      lift = static_cast<std::int32_t>(-0.7f * f.vz / kLiftToSpeed);
    } else if (bs < 8192 && !(f.vz <= 10528.0f && t.hh <= -344.0f)) {
      // Divides by more for better players: a drop of 11280, or 60 units, gives -6000 / 600 = -10
      // at A = 50.
      lift = imin(static_cast<std::int32_t>((-100.0f / kLiftToSpeed) * f.vz / static_cast<float>(2 * A + 500)), 20);
    } else {
      lift = 8;
      if (bs > 40 * A + 12288 || f.vz > 9024.0f) {
        if (f.vz > 0.0f) lift = 8 + A / 20 + match_random_below(A / 20);
        else lift = 8 + E / 33 + match_random_below(E / 20);
      }
      // Height grows downward, so a ball falling below the contact point is lifted less, by half
      // the difference.
      if (f.vz > 0.0f && f.h0 > t.contact) lift = static_cast<std::int32_t>(static_cast<float>(lift) - (f.h0 - t.contact) / 2.0f);
      lift = imin(lift, 20);
    }
  }
  std::int32_t r = static_cast<std::int32_t>(static_cast<float>(bs - power) - (static_cast<float>(lift * kLiftToSpeed) + f.vz));
  if (late_ball()) r -= 8192 + 20 * A;
  if (f.vz > 0.0f && f.h0 > t.contact + 8.0f) r = r * 6 / 10;
  if (r > 0) {
    std::int32_t c = A / 20 + 6;
    if (f.motion == 457 || f.motion == 877) c = c * 12 / 10;
    // For 880 the error goes into power, so its downward touch stays low.
    if (f.motion == 880) power += touch_error_amount(p, r / kLiftToSpeed, c);
    else lift += touch_error_amount(p, r / kLiftToSpeed, c);
  }
  std::int32_t limit = 32;
  if (dashing(p)) {
    lift += imin((bs - power) / (768 + match_random_below(256)) + 8, 32);
    power = ((288 + match_random_below(16)) * power) / 256 + 1024;
    d = turned(d, match_random_spread(E * 80));
    limit = 40;
  }
  d = turned(d, match_random_spread(E * 56));
  play_first_touch(p, d, power, lift, limit);
}

void play_fixed_lift_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t A = f.A, E = f.E;
  FamilyTouch t = family_touch(f);
  std::uint16_t d = t.d;
  const std::int32_t bs = t.bs, g1 = static_cast<std::int32_t>(t.g1);
  std::int32_t power = 2 * g1 + 2560;
  if (f.motion == 879) power = 2 * g1 + 3072 + match_random_below(E * 10);
  else if (t.g2 <= 64) power += p->speed / 2;
  power += static_cast<std::int32_t>(4 * (128 - t.g2));
  std::int32_t l0 = 0;
  switch (f.motion) {
    case 878: l0 = 4; break;
    case 879: l0 = static_cast<std::int32_t>(f.vz / kLiftToSpeed) * -7 / 10; break;
    case 881: l0 = 2; break;
    default:
      l0 = f.vz > 0.0f ? imin(static_cast<std::int32_t>(f.vz / 1128.0f - 8.0f), 8)
                       : -static_cast<std::int32_t>(f.vz / 564.0f + 4.0f);
      // Only the motions without a case of their own are capped at 4096.
      power = imin(power, 4096);
      break;
  }
  power += ball_touch_power(p, d) + static_cast<std::int32_t>(angle_distance(p->facing, d) / 16);
  power = facing_run_bonus(p, power, 256);
  std::int32_t lift = 0;
  // A fast ball, or one high in his scaled units without a steep drop, gets l0 plus an
  // ability-based share; the remaining slow ones get a lift set by their vertical speed alone.
  if (bs >= 8192 || (f.vz <= 10528.0f && t.hh <= -344.0f)) {
    lift = f.vz <= 0.0f ? l0 + E / 33 + match_random_below(E / 20) : l0 + A / 20 + match_random_below(A / 20);
  } else {
    lift = static_cast<std::int32_t>((-100.0f / kLiftToSpeed) * f.vz / static_cast<float>(2 * A + 500));
  }
  lift = imin(lift, 20);
  if (power > 6144) {
    lift += excess_power_share(power - 6144) / kLiftToSpeed;
    power = 6144 + match_random_below(256);
  }
  if (f.motion == 879 && static_cast<std::int32_t>(t.contact - f.h0) >= 8) {
    // A ball 40 above the contact point allows a lift of 5; a lift of 15 is cut to that and 10 x
    // 23 = 230 goes into power.
    const std::int32_t l1 = static_cast<std::int32_t>(t.contact - f.h0) / 8;
    power += (lift - l1) * 23;
    lift = l1;
  }
  std::int32_t limit = 24;
  if (dashing(p)) {
    const std::int32_t n = imin((bs - power) / (768 + match_random_below(256)) + 16, 32);
    power = ((288 + match_random_below(16)) * power) / 256 + 1024;
    lift += n;
    d = turned(d, match_random_spread(E * 80));
    limit = 40;
  }
  d = turned(d, match_random_spread(E * 32));
  play_first_touch(p, d, power, lift, limit);
  p->wanted_angle = toward(d, p->facing, 0x800);
  set_turn_rate_for_motion(p, p->wanted_angle);
  // Set after play_first_touch, so this lock is the one that holds.
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(20));
}

void play_soft_touch(const Frame& f) {
  MatchPlayer* p = f.p;
  const std::int32_t A = f.A, E = f.E;
  FamilyTouch t = family_touch(f);
  std::uint16_t d = t.d;
  const std::int32_t bs = t.bs, g1 = static_cast<std::int32_t>(t.g1);
  std::int32_t power = 256;
  // Motion 869 skips the build-up and starts from 256, which takes most of the pace off the ball.
  if (f.motion != 869) {
    power = f.h0 < t.contact - 16.0f ? 2 * g1 + 1792 + match_random_below(E * 5) : 2 * g1 + 1536;
    if (t.g2 <= 64) power += p->speed / 2;
    power += static_cast<std::int32_t>(4 * (128 - t.g2));
  }
  power += (bs + abs_trunc(f.vz)) / (A / 5 + 96);
  const std::int32_t e = match_random_below(E / 10);
  power = imin(power, 3072);
  // The touch power fades as the touch turns away from his run: all of it counts at g2 = 0, none
  // at 128.
  power += (ball_touch_power(p, d) * static_cast<std::int32_t>(128 - t.g2)) / 128 +
           static_cast<std::int32_t>(angle_distance(p->facing, d) / 16);
  power = facing_run_bonus(p, power, 1024);
  if (f.motion == 455 || f.motion == 456) power = imax(power, pace_limit(p, 6912));
  if (f.motion == 868) power = imax(power * 120 / 100, 5120);
  const std::int32_t l0 = E / 33 + e + 4 + match_random_below(E / 20);
  std::int32_t lift = 0;
  if (!dashing(p)) {
    std::int32_t x = 0;
    if (f.h0 <= t.contact) {
      x = static_cast<std::int32_t>((t.contact - f.h0) / 20.0f);
      if (g_ball.m.y < static_cast<float>(-scale_by_ability(p, 1000))) power = power * 11 / 10;
    } else {
      // For a ball below the contact point the lift is cut by 8 with the opposing active player
      // within 1024, by 2 otherwise, and g2 / 16 gives some back.
      x = (dist_sq_to_opposing_active(p) >= 1048576 ? -2 : -8) + static_cast<std::int32_t>(t.g2 / 16);
    }
    x = imin(x, 16);
    lift = limited_turn_step(p, l0) + x;
    d = turned(d, match_random_spread(E * 56));
    const auto r = static_cast<std::int32_t>(static_cast<float>(bs - power) - (static_cast<float>(lift * kLiftToSpeed) + f.vz));
    // The first 4096 of leftover speed is forgiven, so only a larger rest causes an error.
    if (r > 4096) lift += touch_error_amount(p, (r - 4096) / kLiftToSpeed, 2);
  } else {
    // No touch error is added on the dash; the wider spread of E x 80 against E x 56 takes its
    // place.
    const std::int32_t n = (bs - power) / (896 + match_random_below(384));
    power = ((288 + match_random_below(16)) * power) / 256 + 1024;
    lift = l0 + imin(n, 24);
    d = turned(d, match_random_spread(E * 80));
  }
  play_first_touch(p, d, power, lift, 48);
  p->wanted_angle = d;
  set_turn_rate_for_motion(p, d);
}

// The frames of a first-touch family: the motion plays by its movement
// rules, the touch comes at the contact frame, then the player is handed on.
void sub_state_family(const Frame& f) {
  MatchPlayer* p = f.p;
  // Kept so the end of the function can tell whether a handover changed the sub-state in between.
  const std::uint16_t sub = p->sub_state;
  player_motion_update(p);
  // 18 and 20 play their touch at frame 10, the others on the motion's key frame.
  const bool at_frame_10 = sub == 18 || sub == 20;
  const bool contact_frame = at_frame_10 ? at_motion_frame(f, 10) : at_key_frame(f);
  if (contact_frame && ball_contact_this_frame(p, 1)) {
    switch (sub) {
      case 16: play_deflecting_touch(f); break;
      case 17: play_pad_turned_touch(f); break;
      case 18: play_cushioned_touch(f); break;
      case 19: play_high_ball_touch(f); break;
      case 20: play_fixed_lift_touch(f); break;
      default: play_soft_touch(f); break;
    }
  } else if (sub == 17 && contact_frame && (f.motion == 839 || f.motion == 845)) {
    // The contact was missed, so no touch sets wanted_angle and he turns to his line of run
    // instead.
    p->wanted_angle = p->move_angle;
  }
  switch (sub) {
    case 16:
      // From the key frame on, an opponent close behind ends the control, and he is put into the
      // stand instead of finishing the motion.
      if (f.frame >= f.key && opponent_close_behind(p)) {
        enter_state(p, kActStand, kSubEntry);
        ball_contact_mode(p) = 3;
        return;
      }
      if (start_ball_action(p, 5) || resume_interrupted_action(p)) return;
      if (!has_return_state(p) && is(f.motion, {797, 798, 799, 800, 451, 480, 850}) &&
          g_ball.state != kNoBallStateControl && ball_free_frames() >= static_cast<float>(st(16)) && f.frame <= 8 &&
          pad_held())
        choose_on_ball_action(p);
      break;
    case 17:
      if (f.frame >= f.key) {
        ball_contact_mode(p) = is_ball_owner(p) ? 0 : 3;
        if (opponent_close_behind(p)) {
          enter_state(p, kActStand, kSubEntry);
          return;
        }
      }
      if (start_ball_action(p, 6) || resume_interrupted_action(p)) return;
      // In the first 8 frames a pad turned 40 or more from the wanted direction may replace the
      // touch, first by an on-ball action and then by ground control. Motion 858 allows it only up
      // to frame 2.
      if (!has_return_state(p) && f.frame <= 8 && pad_held() && gap(pad_direction(p), p->wanted_angle) >= 40 &&
          !(f.motion == 858 && f.frame > 2) && !choose_on_ball_action(p))
        choose_ball_meeting_motion(p, p->ball_angle, 0);
      break;
    case 18:
      if (is_ball_owner(p)) {
        ball_contact_mode(p) = 0;
      } else {
        if (f.fframe > 10.0f) ball_contact_mode(p) = 3;
        if (f.fframe >= 20.0f && start_ball_chase(p)) return;
      }
      if (!start_ball_action(p, 6)) resume_interrupted_action(p);
      break;
    case 20:
      if (is_ball_owner(p)) ball_contact_mode(p) = 0;
      else if (f.fframe > 10.0f) ball_contact_mode(p) = 3;
      [[fallthrough]];
    case 19:
      if (!start_ball_action(p, 6)) resume_interrupted_action(p);
      break;
    default:
      if (start_ball_action(p, 6)) return;
      if (!resume_interrupted_action(p) && (f.motion == 371 || f.motion == 882)) {
        if (f.frame <= 7 && pad_held() && gap(pad_direction(p), p->facing) >= 40 &&
            choose_first_touch_motion(p, p->ball_angle))
          return;
        if (motion_at_frame(f.mp, motion_window_end(f.motion)) && p->speed > 2048 && start_kick_recovery_turn(p)) return;
      }
      break;
  }
  // The checks above may have started another action or sub-state, whose motion must not be
  // finished here.
  if (p->action_state == kActMeetBall && p->sub_state == sub) finish_meeting_motion(p);
}


}  // namespace

// Plays only the touch of the current sub-state, without moving him or testing contact. Several
// touches read the contact height from g_bone_world_position, so the caller must have computed it
// for this motion first. Sub-states whose touch is written inside their handler, such as 48, 112
// and 192, do nothing here.
void play_meeting_touch(MatchPlayer* player) {
  const Frame f = read_frame(player);
  switch (player->sub_state) {
    case 8: play_running_touch(f); break;
    case 128: play_ground_control_touch(f); break;
    case 144: play_feint_touch(f); break;
    case 160: play_turning_control(f); break;
    case 176: play_aerial_touch(f); break;
    case 16: play_deflecting_touch(f); break;
    case 17: play_pad_turned_touch(f); break;
    case 18: play_cushioned_touch(f); break;
    case 19: play_high_ball_touch(f); break;
    case 20: play_fixed_lift_touch(f); break;
    case 21: play_soft_touch(f); break;
    default: break;
  }
}

void player_state_14_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  change_player_stamina(p, -300);
  const Frame f = read_frame(p);
  // The second man's pad direction is cleared for this update, so the handlers work without it and
  // the request bit speaks for him.
  if (p->control_kind != 0 && g_active_player_pair[p->side & 1].second == p->id) {
    g_match_pads.current_direction = 0;
    p->command_bits |= kSecondManRequest;
  }
  switch (p->sub_state) {
    case 8: sub_state_8(f); break;
    case 16: case 17: case 18: case 19: case 20: case 21:
      sub_state_family(f);
      break;
    case 160: sub_state_160(f); break;
    case 144: sub_state_144(f); break;
    case 176: sub_state_176(f); break;
    case 192: sub_state_192(f); break;
    case 32: case 33: sub_state_follow(f); break;
    case 48: sub_state_48(f); break;
    case 64: sub_state_64(f); break;
    case 112: sub_state_112(f); break;
    case 128: sub_state_128(f); break;
    case 129: sub_state_129(f); break;
    case 130: sub_state_130(f); break;
    case 131: sub_state_131(f); break;
    case 132: sub_state_132(f); break;
    default: break;
  }
  // Tail.
  if (p->action_state != kActMeetBall) return;
  const std::uint16_t motion = motion_of(p);
  // Runs last, so for a player without the ball it overrides the contact mode a handler set in
  // this frame; 894 and 895 keep theirs.
  if (motion != 894 && motion != 895 && !is_ball_owner(p) && ball_free_frames() <= static_cast<float>(st(16)))
    ball_contact_mode(p) = 3;
  charge_power_gauge(p);
}
