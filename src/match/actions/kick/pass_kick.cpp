// The pass.
//
// A pass is played in three steps:
//   1. While the pass button is held the power gauge charges
//      (charge_pass_gauge, 8 a frame up to 128); the gauge is the pass
//      length (gauge / 8) x 896 + 2048. A power button or the second stick
//      fixes the pass along the kick aim angle (kick kind 4).
//   2. start_pass_kick chooses the receiver and the point (choose_pass_target:
//      the team-mate whose run lies nearest the meant direction at the
//      length wanted; kind 0 to his run, 1 led ahead of him into the space
//      his marker leaves, 2 a through ball beyond him) and a motion that
//      meets the ball, by how far the ball's line lies off the pass: the
//      foot and ahead pickers for a ball from behind, the turning searches,
//      the weak-foot and long-ball pickers, and the plain timed kicks. The
//      player enters action state 8 at the sub-state of the motion family;
//      without a pass the receiver byte says kNoPassMark.
//   3. At the motion's contact frame execute_pass_to_receiver turns the kick
//      kind, the receiver and the gauge into a launch (speed by simulating
//      the ball, lift, back spin, an error from the kicker's accuracy, the
//      side spin of an off-angle kick), posts the pass event and sends the
//      receiver, or the team-mate nearest the landing point, after the ball.
//
// Every id read from the receiver byte is checked before it is used as a
// player: 0 and 255 are none and kNoPassMark marks a pass that was not
// found, so none of them ever reaches a player lookup.
#include "match/core/match_shorthands.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/pass_kick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/drill_and_direction.h"
#include "match/actions/kick/first_time_shot.h"
#include "match/actions/kick/first_time_touch.h"
#include "match/actions/kick/kick_against_ball.h"
#include "match/actions/kick/kick_flight.h"
#include "match/actions/kick/kick_frame_searches.h"
#include "match/actions/kick/kick_motion_limits.h"
#include "match/actions/kick/kick_path_search.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/kick/pass_kick_services.h"
#include "match/actions/kick/pass_target.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/off_ball/track_defender.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/mode5_queries.h"
#include "match/core/neighbour_calls.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"
#include "match/core/match_output.h"

using namespace action_local;
using meeting_fields::ball_contact_mode;
using meeting_fields::mirror_of;
using meeting_fields::pct;
using meeting_fields::power_gauge;
using pass_fields::target_x;
using pass_fields::target_z;

namespace {

// How a long kick is filed as the latest kick.
constexpr std::uint8_t kLastKickLong = 21;

// Every player's guide direction is the +x direction.
constexpr std::uint16_t kGuideDirection = 0;
constexpr std::uint8_t kGaugeFull = 128;
constexpr std::uint8_t kGaugeStep = 8;
constexpr std::uint32_t kPassButton = 0x2000;
constexpr std::uint32_t kPowerButton = 0x400;
constexpr std::uint32_t kSecondStickButton = 0x2;
constexpr std::uint32_t kRunAtBallButton = 0x200;
constexpr std::uint8_t kRunToBallState = 27;
constexpr std::uint16_t kRunAtBallSub = 64;
constexpr std::uint8_t kComputerTeamControl = 1;
constexpr std::uint8_t kChaseNone = 255;
constexpr std::uint8_t kChaseThroughBallReceiver = 32;
constexpr std::uint8_t kChaseThroughBallPartner = 2;
// The pass kinds (the kick kind byte).
constexpr std::uint8_t kKindToRun = 0;
constexpr std::uint8_t kKindLed = 1;
constexpr std::uint8_t kKindThrough = 2;
constexpr std::uint8_t kKindNone = 3;
constexpr std::uint8_t kKindAimed = 4;
constexpr std::uint8_t kKindLongLow = 5;
constexpr std::uint8_t kKindLongHigh = 6;
constexpr std::uint8_t kKindRange = 7;
constexpr std::uint8_t kKindProd = 8;
// Pass lengths.
constexpr std::int32_t kLengthPerStep = 896;
constexpr std::int32_t kLengthBase = 2048;
constexpr std::int32_t kShortestPass = 3584;
constexpr std::int32_t kLongestPass = 14336;
constexpr std::int32_t kLongestLongPass = 16384;
constexpr std::uint32_t kMarkerNearSq = 2048u * 2048u;
constexpr std::uint32_t kNearMotionSq = 0x1900000;     // 5120 squared
constexpr std::uint32_t kMidMotionSq = 0x5100000;      // 9216 squared
constexpr std::uint32_t kLongMotionSq = 0x50FFFFF;
constexpr std::int32_t kClaimHeight = -352;
// The motions that strike the ball against its run, whose power is judged
// against it.
constexpr std::uint16_t kAgainstBallMotions[] = {305, 360, 442, 443, 444, 445, 446, 516, 517,
                                                 683, 684, 685, 686, 687, 688};
constexpr std::int32_t kLeastLaunch = 0x1800;
constexpr std::int32_t kMostLaunch = 0xA000;
constexpr std::uint8_t kPassFlight = 4;
constexpr std::uint8_t kProdFlight = 1;
constexpr std::uint8_t kContactOver = 3;
constexpr std::uint8_t kKickAction = 4;

// A real player id (1..22); none, the no-pass mark and anything else is not.
bool real_player(std::uint8_t id) { return id >= 1 && id <= 22; }
using match_shorthands::trunc_i;
std::int32_t gauge_of(MatchPlayer* p) { return power_gauge(p); }
std::int32_t gauge_length(MatchPlayer* p) { return gauge_of(p) / kGaugeStep * kLengthPerStep + kLengthBase; }
bool strong_foot(const MatchPlayer* p) { return mirror_of(p) == action_local::preferred_foot(p); }
// The pad's wish for the pass direction.
using kick_fields::pass_pad_direction;
bool is_computer(const MatchPlayer* p) { return p->control_kind != 0; }

// The per-controller options of the pass: the front end's option bytes do
// not reach the match yet, so every controller reads with them off.
int pass_assist_option(const MatchPlayer*) {
  note_neighbour_call("pass_assist_option");
  return 0;
}
bool second_stick_option(const MatchPlayer*) {
  note_neighbour_call("second_stick_option");
  return false;
}
bool stick_mode_option(const MatchPlayer*) {
  note_neighbour_call("stick_mode_option");
  return false;
}

void call_toward_ball(MatchPlayer& m, std::uint16_t d) {
  m.wanted_angle = d;
  enter_state(&m, kRunToBallState, kRunAtBallSub);
}

void send_after_ball(MatchPlayer& q, std::uint8_t chase_mode) {
  run_to_ball_entry(&q) = chase_mode;
  enter_state(&q, kRunToBallState, kSubEntry);
}

std::uint8_t pressing_partner_of_point(MatchPlayer* p, float x, float z, int allow) {
  choose_pressing_pair_for_point(p->side & 1, x, z, allow, 1);
  return pressing_partner(p);
}

// The target x of a pass led ahead of receiver T by the space his nearest
// opponent leaves (kind 1).
std::int32_t led_target_x(MatchPlayer* p, const MatchPlayer& T, std::uint32_t t) {
  const float s = side_sign_of(p);
  std::int32_t o = 0;
  const std::uint32_t q = nearest_opponent_dist_sq(&T);
  if (p->dist_sq[player_slot(T.id)] >= 5120u * 5120u && s * T.x <= 7705.0f && q > kMarkerNearSq && t <= 80) {
    std::int32_t m = std::min((trunc_i(std::sqrt(static_cast<float>(q))) - 1024) >> 1, 1536);
    const std::int32_t ax = std::abs(trunc_i(T.x));
    if (m + ax > 9497) m = std::fabs(T.x) >= kBoxLineX ? 0 : trunc_i(9497.0f - std::fabs(T.x));
    const std::uint16_t to_t = p->bearings[player_slot(T.id)];
    while (o < m) {
      if (gap(angle_to_point(p->x, p->z, T.x + s * static_cast<float>(o), T.z), to_t) > 16) break;
      o += 512;
    }
  }
  const std::int32_t lead = (256 - static_cast<std::int32_t>(gap(T.facing, kGuideDirection))) * o / 256;
  return trunc_i(s * static_cast<float>(lead) + static_cast<float>(st(32)) * T.vx + T.x);
}

// The through ball beyond receiver T (kind 2): target x and z.
void through_ball_target(MatchPlayer* p, const MatchPlayer& T) {
  const float s = side_sign_of(p);
  const std::int32_t r = match_random_below(990 - 10 * pct(p, 96, 14, 40));
  const float G = std::hypot(T.x - p->x, T.z - p->z);
  std::int32_t g = (256 - static_cast<std::int32_t>(gap(T.facing, kGuideDirection))) *
                   (r + trunc_i(G) * 28 / 100 + 512) / 256;
  g = std::min(g, ball_in_play() ? 2560 : 2048);
  target_x(p) = trunc_i(s * static_cast<float>(g) + static_cast<float>(st(8)) * T.vx + T.x);
  target_z(p) = pick_through_ball_z(p, target_x(p), trunc_i(T.z));
}

// The no-pass cases of a pad pass without a receiver (start_pass_kick step
// 2): a ball played at the goal or out of the pitch is left to the kick.
bool aimed_pass_refused(MatchPlayer* p, std::uint16_t dir) {
  const float s = side_sign_of(p);
  const std::int32_t L = gauge_length(p);
  const float qx = pred_x(0) + static_cast<float>(dir_step_x(p->kick_aim_angle, L));
  const float qz = pred_z(0) + static_cast<float>(dir_step_z(p->kick_aim_angle, L));
  const std::int32_t Qx = std::abs(trunc_i(qx)), Qz = std::abs(trunc_i(qz));
  const int option = p->controller_index >= 8 ? 0 : pass_assist_option(p);
  const bool at_goal = gap(p->goal_angle, dir) <= 48;
  const float fx = s * p->x;
  if (at_goal && (Qx > static_cast<std::int32_t>(kGoalLineX) || Qz < static_cast<std::int32_t>(kBoxHalfWidth))) {
    const bool class1 = fx > 4096.0f || (fx > 0.0f && gap(p->facing, kGuideDirection) < 49);
    const bool class2 = !class1 && s * pred_x(0) > 5120.0f && std::fabs(pred_z(0)) > kBoxHalfWidth;
    if ((class1 || class2) && (option == 0 || (option == 1 && class2))) return true;
  }
  if (at_goal && (Qx > 13209 || (Qx > 2048 && Qz > 10777)) && (option == 0 || option == 2)) return true;
  const std::uint32_t across = gap(dir, kGuideDirection) % 128;
  const float lz = pred_z(0) + static_cast<float>(dir_step_z(dir, L));
  return across >= 32 && across <= 96 && std::abs(trunc_i(lz)) > 10777 && fx > 4096.0f;
}

// Plays motion m from frame f (mirror side) so that it meets the ball in e
// frames, kicking toward g.
void start_meeting_motion(MatchPlayer* p, std::uint16_t m, int f, int e, int side, std::uint16_t g) {
  start_motion(p, m, f);
  reblend(p, 4);
  if (MotionPlayer* mp = motion_player_of(*p)) {
    mp->rate = frames_to_key_frame(p, e);
    mp->mirror = static_cast<std::uint8_t>(side);
  }
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, g, e));
  aim_motion_at_ball_point(p, g, 0, e, 0);
  p->wanted_angle = g;
}

// Tries motion m at the meeting frames 10, 12, 14, 16 (start frames 6, 4,
// 2, 0) toward the chosen kick direction; true when one fits and started.
bool meet_with_motion(MatchPlayer* p, std::uint16_t m, int side, std::int32_t v) {
  const float r = player_motion_rate(p);
  const std::uint16_t g = g_player_frame.meet_direction;
  for (int i = 10, f = 6; i <= 16; i += 2, f -= 2) {
    const int e = frames_to_cover(static_cast<float>(i), r);
    if (try_meet_ball_at_frame(p, m, side, f, e, g, v, r, 0)) {
      start_meeting_motion(p, m, f, e, side, g);
      return true;
    }
  }
  return false;
}

// The motion that meets the ball for a pass along dir over the squared
// length K (start_pass_kick step 4).
void start_pass_motion_for(MatchPlayer* p, std::uint16_t dir, std::uint32_t K) {
  const std::uint16_t c = choose_ball_chase_direction(p, 16, dir);
  const std::uint32_t X = angle_distance(dir, c);
  int side = static_cast<std::uint16_t>(c - dir) <= 0x8000 ? 1 : 0;
  const std::int32_t v = capped_run_speed(p);
  if (X >= 0x7000) {
    if (pick_meet_motion_foot(p, dir, c, side, v, K, 0)) enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kFootMotion));
    return;
  }
  if (X >= 0x5000) {
    if (pick_meet_motion_ahead(p, dir, c, side, v, K, 0)) enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kFootMotion));
    return;
  }
  bool timed_kick = false;
  if (X > 0x1800) {
    if (K < kNearMotionSq) {
      const int found = search_kick_frames_c(p, c, dir, X, side, v, K);
      if (found == 1) enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kFramesKick));
      else if (found == 2) enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kFramesKickOther));
      return;
    }
    timed_kick = K < kMidMotionSq && X <= 0x3000;
    // A wide ball is played on with a turning kick when one meets it.
    if (!timed_kick && X >= 0x2000 && meet_with_motion(p, pick_turning_kick_motion(p, dir, c, side, K), side, v)) {
      enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kTurningKick));
      return;
    }
  }
  if (!timed_kick) {
    if (gap(p->facing, dir) < 25) side = action_local::preferred_foot(p);
    else side = static_cast<std::uint16_t>(p->facing - dir) <= 0x8000 ? 1 : 0;
    const std::int32_t reach = (-148 - static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3fu)) * 64 / 183;
    if (K <= kLongMotionSq && pred_y(st(16)) <= static_cast<float>(reach) &&
        pick_meet_motion_by_ability(p, c, dir, v, K) == 1) {
      enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kFramesKickOther));
      return;
    }
    if (K < kNearMotionSq) {
      if (search_kick_frames_a(p, static_cast<std::uint16_t>(turn_angle_toward(dir, c, 0x800)), side, v))
        enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kNearKick));
      return;
    }
    if (K > kLongMotionSq) {
      const int found = pick_meet_motion_235(p, c, side, v);
      if (found == 1) enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kLongKick));
      if (found != 0) return;
      int mirror = side;
      const std::uint16_t m = pick_long_kick_motion(p, dir, c, side, mirror);
      if (meet_with_motion(p, m, mirror, v)) enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kLongKick));
      return;
    }
  }
  if (search_kick_frames_b(p, c, dir, side, v)) enter_state(p, kActFirstTimePass, sub_code(FirstTimePassStep::kTimedKick));
}

// The launch of kinds 0 and 1 (to the receiver's run or led ahead of him):
// aim, lift, back spin and the speed found by simulation.
struct Launch {
  std::uint16_t aim = 0;
  std::int32_t speed = 0, lift = 0, spin = 0;
};

std::int32_t kick_strength(MatchPlayer* p, int strong_factor) {
  const std::int32_t s = pct(p, 96, 21, 50);
  if (strong_foot(p)) return strong_factor * s;
  const std::int32_t g = scale_by_grade(p, 256);
  return g > 0 ? s * 256 * strong_factor / g : s;
}

std::int32_t clamp_length(std::int32_t L, std::int32_t most) { return std::clamp(L, kShortestPass, most); }

Launch launch_to_receiver(MatchPlayer* p, const MatchPlayer& R, std::uint8_t kind) {
  const float s = side_sign_of(p);
  const bool in_play = ball_in_play();
  std::int32_t tx = target_x(p);
  if (kind == kKindToRun) {
    if (in_play) {
      tx = trunc_i(R.x + static_cast<float>(st(32)) * R.vx);
    } else {
      tx = trunc_i(R.x);
      if (s * static_cast<float>(tx) > 10265.0f) tx = trunc_i(s * 10265.0f);
    }
    target_x(p) = tx;
  }
  Launch l;
  l.aim = angle_to_point(pred_x(0), pred_z(0), static_cast<float>(tx), R.z + 32.0f * R.vz);
  const std::int32_t L = clamp_length(trunc_i(std::hypot(static_cast<float>(tx) - pred_x(0), R.z - pred_z(0))),
                                      in_play ? kLongestPass : kLongestLongPass);
  const std::int32_t L12 = L * 12 / 10;
  const std::int32_t a = (p->command_bits & kRunAtBallButton) ? 0 : kick_strength(p, 2);
  int lob_kind = 0;
  if (L > 8192 && a != 0 && match_random_chance(pct(p, 96, 14, 40) - 20) &&
      !challengers_found_near(p, l.aim, 40, static_cast<std::uint32_t>(L * L))) {
    lob_kind = 4;
    l.lift = match_random_below(5) + 8 + L12 / (a / 2 + 576);
  } else {
    l.lift = match_random_below(5) + 18 + L12 / (a + 384);
  }
  l.lift = std::clamp(l.lift, 32, 96);
  l.spin = match_random_chance(pct(p, 96, 14, 40) / 2) ? -3584 - match_random_below(1024)
                                                       : -2560 - match_random_below(1024);
  g_ball.sim.spin = l.spin;
  l.speed = lob_speed_for_distance(p, l.aim, L, l.lift, kClaimHeight, lob_kind);
  l.lift = g_player_frame.last_kick_lift;
  return l;
}

Launch launch_through_ball(MatchPlayer* p, const MatchPlayer& R, std::uint8_t* receiver) {
  const float s = side_sign_of(p);
  const std::int32_t acc = pct(p, 96, 14, 40);
  std::int32_t x = target_x(p);
  if (s * static_cast<float>(x) > 10777.0f) x = trunc_i(s * 10777.0f);
  const std::int32_t z = target_z(p);
  Launch l;
  l.aim = angle_to_point(pred_x(0), pred_z(0), static_cast<float>(x), static_cast<float>(z));
  const std::int32_t spread_range = (99 - acc) / 10 + 1;
  const std::int32_t u =
      strong_foot(p) ? match_random_spread(spread_range) : -match_random_below(scale_by_grade(p, spread_range));
  const std::int32_t C = std::max(
      trunc_i(std::hypot(static_cast<float>(x) - g_ball.m.x, static_cast<float>(z) - g_ball.m.z)) * (u + 100) / 100,
      3072);
  const std::int32_t a2 = kick_strength(p, 1);
  std::int32_t N = ((250 - a2) * C / 250) / (pct(p, 96, 21, 50) + 384) + 16 + match_random_below(5);
  N = std::clamp(N, 32, 96);
  l.spin = -3584 - match_random_below(1024);
  g_ball.sim.spin = l.spin;
  l.speed = lob_speed_for_distance(p, l.aim, C + 16 * (N - 96), N, -128, 0);
  const std::int32_t w = match_random_below((99 - acc) / 10);
  l.speed -= w * (match_random_spread(64) + 188);
  l.lift = g_player_frame.last_kick_lift + w;
  const std::uint8_t q = pressing_partner_of_point(p, static_cast<float>(x) - s * 1536.0f, static_cast<float>(z), 0);
  if (q == R.id) {
    predict_ball_path(static_cast<float>(kClaimHeight), 1);
    send_after_ball(player_by_id(R.id), kChaseThroughBallReceiver);
  } else if (real_player(q)) {
    send_after_ball(player_by_id(q), kChaseThroughBallPartner);
  }
  *receiver = q;
  return l;
}

Launch launch_aimed(MatchPlayer* p, std::uint8_t* receiver) {
  Launch l;
  l.aim = ball_in_play() ? p->kick_aim_angle : g_ball.m.direction;
  const std::int32_t L = clamp_length(gauge_length(p), kLongestPass);
  const std::int32_t L12 = L * 12 / 10;
  const std::int32_t a = kick_strength(p, 2);
  if (!challengers_found_near(p, l.aim, 40, static_cast<std::uint32_t>(L * L)))
    l.lift = match_random_below(4) + 16 + L12 / (a / 2 + 448);
  else
    l.lift = match_random_below(5) + 20 + L12 / (a / 2 + 384);
  l.lift = std::clamp(l.lift, 24, 96);
  l.spin = -3584 - match_random_below(1024);
  g_ball.sim.spin = l.spin;
  l.speed = lob_speed_for_distance(p, l.aim, L, l.lift, kClaimHeight, 1);
  l.lift = g_player_frame.last_kick_lift;
  *receiver = pressing_partner_of_point(p, g_ball.m.x + static_cast<float>(dir_step_x(l.aim, L)),
                                        g_ball.m.z + static_cast<float>(dir_step_z(l.aim, L)), 1);
  return l;
}

Launch launch_long(MatchPlayer* p, std::uint8_t kind) {
  Launch l;
  l.aim = static_cast<std::uint16_t>(target_z(p) & 0xffff);
  const std::int32_t L = clamp_length(gauge_length(p), kLongestLongPass);
  const std::int32_t L12 = L * 12 / 10;
  const std::int32_t s321 = pct(p, 96, 21, 50);
  if (kind == kKindLongHigh) {
    l.lift = match_random_below(5) + 16 + L12 / (s321 * 3 / 2 + 768);
  } else {
    const std::int32_t a = (p->command_bits & kRunAtBallButton)
                               ? 0
                               : (static_cast<std::int32_t>(gap(g_ball.m.direction, kGuideDirection)) + 64) *
                                     (s321 + 99) / 64;
    l.lift = match_random_below(2) + 20 + L12 / (a / 2 + 384);
  }
  l.lift = std::clamp(l.lift, 32, 96);
  l.spin = -3584 - match_random_below(1024);
  if (g_ball.m.curl < 96) l.spin += (match_random_below(16) + 28) * (96 - g_ball.m.curl) + 512;
  g_ball.sim.spin = l.spin;
  l.speed = lob_speed_for_distance(p, l.aim, L, l.lift, -512, 0);
  const std::int32_t w = match_random_below((99 - pct(p, 100, 21, 50)) / 10);
  l.lift = g_player_frame.last_kick_lift + w;
  l.speed -= (match_random_spread(64) + 188) * w;
  return l;
}

Launch launch_range(MatchPlayer* p) {
  Launch l;
  l.aim = static_cast<std::uint16_t>(target_z(p) & 0xffff);
  const std::int32_t L = clamp_length(gauge_length(p), kLongestPass);
  l.speed = search_kick_speed_for_range(p, L, 0x4000 + match_random_below(2048), 0);
  l.spin = l.speed / 4;
  l.lift = std::min(L / 256, 20);
  return l;
}

Launch launch_prod(MatchPlayer* p) {
  Launch l;
  std::int32_t e = 16 * (match_random_spread((99 - pct(p, 96, 14, 40)) / 10 + 1) * 384 / 10);
  if (mirror_of(p)) e = -e;
  if (match_random_chance(50)) e = -e;
  l.aim = static_cast<std::uint16_t>(p->facing + e);
  l.speed = 7424 + match_random_below(768);
  l.lift = std::max(match_random_below(4) + (p->speed >= 2048 ? 24 : 40) + (p->action_param_f - 8) * 3, 15);
  if (p->speed >= pace_limit(p, 6400)) l.speed += match_random_below(std::abs(p->speed - pace_limit(p, 6400)) / 5);
  // The draw is made with a negative bound, which the match stream answers
  // with 0: the spin word is -64.
  l.spin = -64 - match_random_below(-64);
  set_kick_side_spin(p, p->move_angle, 0);
  return l;
}

}  // namespace

std::uint8_t team_receiver_or_partner(const MatchPlayer* p, std::uint8_t id) {
  if (id == 0) return 0;
  if (real_player(id) && side_of_id(id) == (p->side & 1)) return id;
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  return pair.active == p->id ? pair.second : pair.active;
}

bool challengers_found_near(MatchPlayer* p, std::uint16_t direction, std::uint32_t window, std::uint32_t dist_sq) {
  const int other = (p->side & 1) ^ 1;
  pick_players_near_direction(other, p->x, p->z, direction, window, dist_sq);
  return g_team_positions.pressing_pair[other][0] != kNoPlayer;
}

bool power_button_start_held(MatchPlayer* p) {
  return (p->command_bits & kPowerButton) != 0 && kick_gauge_value(p, 1) != 0;
}

bool second_stick_start_held(MatchPlayer* p) {
  if (p->controller_index >= 8 || !second_stick_option(p)) return false;
  if (stick_mode_option(p)) return p->stick_magnitude != 0;
  return (p->command_bits & kSecondStickButton) != 0;
}

bool charge_pass_gauge(MatchPlayer* p) {
  bool armed = false;
  if (power_button_start_held(p) || second_stick_start_held(p)) {
    p->kick_kind = kKindAimed;
    armed = true;
  }
  if ((p->command_bits & kPassButton) == 0 && !armed) return false;
  std::uint8_t& g = power_gauge(p);
  if (g >= kGaugeFull) return false;
  g = static_cast<std::uint8_t>(g + kGaugeStep);
  return true;
}

std::int32_t set_pass_aim_from_pad(MatchPlayer* p) {
  pass_pad_direction(p) = p->facing;
  p->kick_aim_angle = p->facing;
  p->kick_kind = kKindToRun;
  g_match_pads.strongest_push = 0;
  if ((p->command_bits & kPowerButton) != 0 && kick_gauge_value(p, 1) != 0) {
    p->kick_aim_angle = p->stick_angle;
    p->kick_kind = kKindAimed;
    return p->stick_angle;
  }
  if (!second_stick_start_held(p)) return 0;
  p->kick_kind = kKindAimed;
  if (p->stick_magnitude != 0) {
    p->kick_aim_angle = p->stick_angle;
    return p->stick_magnitude;
  }
  p->kick_aim_angle = p->facing;
  return 0;
}

void prepare_pass_kick(MatchPlayer* p) {
  set_pass_aim_from_pad(p);
  ball_contact_mode(p) = kKickAction;
  clear_player_ball_view(p);
  clear_approach_marks(p);
}

std::int32_t pick_through_ball_z(MatchPlayer* p, std::int32_t x, std::int32_t z) {
  std::int32_t choice = z;
  std::uint32_t best = 0;
  for (std::int32_t step = -1024; step <= 1024; step += 512) {
    const std::int32_t c = z + step;
    if (std::abs(c) > static_cast<std::int32_t>(kTouchLineZ)) continue;
    const std::uint32_t q = marker_dist_sq(p, static_cast<float>(x), static_cast<float>(c));
    if (q <= kMarkerNearSq && q > best) {
      best = q;
      choice = c;
    }
  }
  return choice;
}

std::uint8_t choose_pass_target(MatchPlayer* p, std::uint16_t d0) {
  const float s = side_sign_of(p);
  const bool computer = is_computer(p);
  p->kick_kind = kKindNone;
  std::uint32_t best = 0xffffffffu;
  std::uint16_t d = d0;
  std::int32_t h = 0;
  std::uint8_t T = p->id;
  if (computer) {
    T = p->receiver;
    if (!real_player(T)) return 0;
    d = p->bearings[player_slot(T)];
    const MatchPlayer& t = player_by_id(T);
    h = trunc_i(std::hypot(t.x - g_ball.m.x, t.z - g_ball.m.z));
  } else {
    const int option = pass_assist_option(p);
    if (option == 1 || option == 4) return 0;
    h = gauge_of(p) < kGaugeFull ? gauge_of(p) / kGaugeStep * kLengthPerStep : kLongestPass;
    h = std::max(h + kLengthBase, kShortestPass);
  }
  // t is the gap of the last mate examined; the led pass reads it as it was
  // left by the scan, whichever mate that was.
  std::uint32_t t = 0;
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (int k = 0; k < kPlayersPerSide; ++k) {
    const auto id = static_cast<std::uint8_t>(first + k);
    if (id == p->id) continue;
    MatchPlayer& M = player_by_id(id);
    if (player_is_engaged(&M) && M.action_state != kActRunInAfterKick) continue;
    if (!player_is_active(&M) || (computer && id != T)) continue;
    const std::uint16_t w = angle_to_point(p->x, p->z, M.x + static_cast<float>(st(32)) * M.vx,
                                           M.z + static_cast<float>(st(32)) * M.vz);
    if (!computer && !(gap(d, w) <= 16 && gap(p->facing, w) < 72)) continue;
    const std::int32_t D = trunc_i(std::hypot(M.x - g_ball.m.x, M.z - g_ball.m.z));
    t = gap(w, kGuideDirection);
    if (!(t < 48 || D > 2560 || player_is_engaged(&M) || player_job_reserved(&M))) {
      call_toward_ball(M, d);
      continue;
    }
    const std::int32_t E = std::abs(h - D);
    if (E > 1792) continue;
    const std::int32_t F = trunc_i(s * M.x);
    std::uint8_t kind = kKindThrough;
    if (!(F >= -6143 && F < 9753 && t <= 80 && D < (96 - static_cast<std::int32_t>(t)) * 128)) {
      if (D < 1536) {
        call_toward_ball(M, d);
        continue;
      }
      if (D < 3584) continue;
      if (!computer && (gap(p->facing, w) > 55 || gap(d, w) > 31)) continue;
      kind = (((t < 40 || t > 79) && D > 4095) || F < -2047) ? kKindToRun : kKindLed;
    }
    const std::uint32_t score = static_cast<std::uint32_t>(E) * (gap(d, w) + 1);
    if (computer || score < best) {
      p->kick_kind = kind;
      T = id;
      best = score;
    }
  }
  if (p->kick_kind == kKindNone) return 0;
  const MatchPlayer& R = player_by_id(T);
  switch (p->kick_kind) {
    case kKindToRun: target_x(p) = trunc_i(R.x + static_cast<float>(st(32)) * R.vx); break;
    case kKindLed: target_x(p) = led_target_x(p, R, t); break;
    default: through_ball_target(p, R); break;
  }
  return T;
}

void start_pass_kick(MatchPlayer* p) {
  const float s = side_sign_of(p);
  std::uint16_t dir = 0;
  bool fixed = false;
  if (!is_computer(p)) {
    if (p->kick_kind == kKindAimed) {
      fixed = true;
      dir = p->kick_aim_angle;
    } else {
      if (!meeting_fields::pad_held()) {
        dir = pass_pad_direction(p);
        p->kick_aim_angle = dir;
      } else {
        dir = pad_direction(p);
      }
      if (gauge_of(p) >= kGaugeFull && s * p->x > 4096.0f && gap(p->facing, kGuideDirection) > 95 &&
          (p->controller_index >= 8 || pass_assist_option(p) < 2)) {
        p->receiver = kNoPassMark;
        return;
      }
      p->receiver = choose_pass_target(p, dir);
    }
  } else if (p->kick_kind == kKindAimed) {
    fixed = true;
    dir = p->kick_aim_angle;
    p->receiver = 0;
  } else {
    if (!real_player(p->receiver)) {
      p->receiver = kNoPassMark;
      return;
    }
    p->receiver = team_receiver_or_partner(p, p->receiver);
    p->receiver = choose_pass_target(p, p->facing);
  }
  std::uint32_t K = 0;
  if (p->receiver == 0 || fixed) {
    if (!fixed && (is_computer(p) || aimed_pass_refused(p, dir))) {
      p->receiver = kNoPassMark;
      return;
    }
    p->kick_kind = kKindAimed;
    const std::int32_t L = gauge_length(p);
    K = static_cast<std::uint32_t>(L * L);
  } else {
    const MatchPlayer& R = player_by_id(p->receiver);
    const float tx = static_cast<float>(target_x(p));
    dir = angle_to_point(pred_x(st(16)), pred_z(st(16)), tx, R.z);
    K = dist_sq_int(p->x, p->z, tx, R.z);
  }
  // A high ball is played on first time in the air: the touch runs in state
  // 42 and comes back here to strike the pass at its key frame.
  g_player_frame.meet_direction = dir;
  if (start_first_time_touch(p)) {
    p->return_state = kActFirstTimePass;
    return;
  }
  // The touch's searches leave their own meeting direction; the kick
  // motions below aim along the pass.
  g_player_frame.meet_direction = dir;
  start_pass_motion_for(p, dir, K);
}

void execute_pass_to_receiver(MatchPlayer* p) {
  const float s = side_sign_of(p);
  const bool in_play = ball_in_play();
  std::uint8_t& gauge = power_gauge(p);
  gauge = std::min<std::uint8_t>(gauge, kGaugeFull);
  if (real_player(p->receiver) && !(mode5_active() && mode5_kind0() && p->action_state == kActFreeKick &&
                                    p->control_kind == kComputerTeamControl))
    p->receiver = team_receiver_or_partner(p, p->receiver);
  std::uint8_t kind = p->kick_kind;
  // A pass to a receiver who is not there is played along the aim.
  if (kind <= kKindThrough && !real_player(p->receiver)) kind = kKindAimed;
  Launch l;
  switch (kind) {
    case kKindToRun:
    case kKindLed: l = launch_to_receiver(p, player_by_id(p->receiver), kind); break;
    case kKindThrough: l = launch_through_ball(p, player_by_id(p->receiver), &p->receiver); break;
    case kKindLongLow:
    case kKindLongHigh:
      l = launch_long(p, kind);
      p->receiver = 0;
      break;
    case kKindRange:
      l = launch_range(p);
      p->receiver = 0;
      break;
    case kKindProd:
      l = launch_prod(p);
      p->receiver = 0;
      break;
    default: l = launch_aimed(p, &p->receiver); break;
  }
  const std::int32_t acc = pct(p, 96, 14, 40);
  std::int32_t E = 0;
  if (in_play) E = match_random_spread(strong_foot(p) ? 2492 - 20 * acc : scale_by_grade(p, 2492 - 20 * acc));
  else E = match_random_spread((99 - pct(p, 100, 21, 50)) * 20);
  std::int32_t power = std::min(l.speed, 20 * pct(p, 96, 21, 50) - l.lift * 188 / 3 + 0x8000);
  const std::uint16_t m = motion_of(p);
  if (std::find(std::begin(kAgainstBallMotions), std::end(kAgainstBallMotions), m) != std::end(kAgainstBallMotions))
    power = kick_power_against_ball(p, std::min(power, 0x5000), l.lift, 0x1800, 0x1800);
  // The aim with its error, kept within the reach of the kick motion.
  std::uint16_t dir = kick_direction_for_motion(p, static_cast<std::uint16_t>(l.aim + E));
  if (kind <= kKindAimed) {
    if (record_flags(motion_record(m)) & 0x02) g_ball.m.curl_side = static_cast<std::uint8_t>(mirror_of(p));
    else g_ball.m.curl_side = static_cast<std::uint16_t>(dir - p->facing) <= 0x8000 ? 1 : 0;
    g_ball.m.curl = static_cast<std::uint16_t>(192 - static_cast<std::int32_t>(gap(dir, p->facing)) / 4 -
                                               match_random_below(96));
  }
  g_ball.m.spin = l.spin;
  if (kind != kKindProd) g_ball.m.y = pred_y(0);
  if (in_play) dir = bend_direction_for_side_spin(dir, 2 * l.lift);
  const std::int32_t cap = m == 584 ? 0x4400 : m == 585 ? 0x5000 : kMostLaunch;
  launch_ball(p, dir, std::max(std::min(power, cap), kLeastLaunch), l.lift, 0);
  const std::int32_t situation = get_game_state(1);
  const std::uint8_t code = situation == kSituationFreeKick ? 12 : situation == kSituationCorner ? 6 : 5;
  post_pass_event(p, p->receiver, code, 0);
  set_ball_contact_part(p);
  if (kind != kKindRange) hold_ball_landing_point();
  g_ball.m.flight_state = kind == kKindProd ? kProdFlight : kPassFlight;
  g_loose_ball.frames_since_touch = static_cast<float>(fr(-1 - match_random_below(4)));
  match_output().match_sound_cue(kMatchCueKick);
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(2));
  g_ball_play.last_kick_kind = kLastKickLong;
  ball_contact_mode(p) = kContactOver;
  set_ball_state(kBallPassed);
  flag_markers_of(p->receiver);
  if (mode5_active() && mode5_variant1()) return;
  if (kind >= kKindLongLow && kind <= kKindRange) {
    predict_ball_path(-608.0f, 2);
    if (s * g_ball.sim.x > 8217.0f && std::abs(trunc_i(g_ball.sim.z)) < static_cast<std::int32_t>(kBoxHalfWidth)) {
      set_ball_state(kBallPassedIntoBox);
      flag_markers_of(p->receiver);
    }
    hand_over_after_kick(p, g_ball.sim.x, g_ball.sim.z);
    offside_watch_pass(p);
    return;
  }
  if (kind == kKindProd) {
    offside_watch_pass(p);
    return;
  }
  // The passer himself is never sent after his own pass.
  std::uint8_t q = real_player(p->receiver) && p->receiver != p->id ? p->receiver : 0;
  if (q == 0) {
    predict_ball_path(-256.0f, 2);
    if (kind != kKindThrough) {
      const std::uint8_t partner = pressing_partner_of_point(p, g_ball.sim.x, g_ball.sim.z, 1);
      if (real_player(partner) && partner != p->id) q = partner;
    }
  }
  if (q != 0) send_receiver_after_ball(&player_by_id(q));
  offside_watch_pass(p);
  track_defender_step(p, 2, 1, static_cast<float>(g_ball_play.landing_point_x),
                      static_cast<float>(g_ball_play.landing_point_z));
}

void send_receiver_after_ball(MatchPlayer* receiver) {
  send_after_ball(*receiver, kChaseNone);
  update_controlled_players(receiver, 4);
}

std::uint16_t bend_direction_for_side_spin(std::uint16_t dir, std::int32_t n) {
  const std::int32_t amount = g_ball.m.curl;
  if (amount == 0) return dir;
  const std::int32_t b = n * (match_random_below(64) + 896) / amount;
  return static_cast<std::uint16_t>(g_ball.m.curl_side ? dir - b : dir + b);
}
