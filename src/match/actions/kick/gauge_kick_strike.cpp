// The strike of a gauge kick, at the contact frame of its kick motion.
//
// execute_gauge_kick, in order:
//   set-up   the miss m of the contact point, the computer's gauge, the kick
//            direction g off the motion and the off-angle e, the gauge steps
//            H (16 for the scripted kick) and the reach K;
//   by kind  1 a lofted kick to a distance, 2 a low driven kick, 0 and 3 in
//            state 4 the shot, 0 and 3 elsewhere (the scripted kick of 251,
//            the free-kick taker) a struck ball with a chosen curl; each
//            leaves the speed l, the lift t, the spin and the side spin;
//   limits   of the kick motion (kinds 0 and 3), the side spin of a hard kick;
//   launch   the curve aim, the launch, the cue, the shot reactions and the
//            shot event.
// All divisions truncate toward zero; the random draws follow the steps'
// order. r30/r40/r50 are an ability rescaled at 30, 40 or 50.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/core/match_shorthands.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/kick/gauge_kick.h"
#include "match/actions/kick/kick_curve.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/kick/kick_flight.h"
#include "match/actions/kick/kick_motion_limits.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/kick/pass_kick.h"
#include "match/ai/tactics/direction_pairs.h"
#include "match/core/neighbour_calls.h"
#include "match/core/action_codes.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_contact.h"
#include "match/motion/movement_routines.h"
#include "match/setpieces/shot_curl.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/match_output.h"

using namespace gauge_kick_fields;
using meeting_fields::power_gauge;
using action_local::ball_in_play;
using action_local::fr;
using action_local::gap;
using action_local::is;
using action_local::motion_frame_of;
using action_local::motion_of;
using action_local::pace_limit;
using action_local::pred_x;
using action_local::pred_y;
using action_local::pred_z;
using action_local::squad_word;
using action_local::st;
using meeting_fields::mirror_of;
using meeting_fields::pct;

namespace {

constexpr std::uint8_t kKindLofted = 1;
constexpr std::uint8_t kKindDriven = 2;
constexpr std::uint8_t kKickedFlight = 4;
constexpr std::uint8_t kActionKindKicked = 3;
constexpr std::int32_t kGaugeFull = 128;
constexpr std::int32_t kReachPerStep = 816;
constexpr std::int32_t kLeastLaunch = 8192;
constexpr std::int32_t kMostLaunch = 0xB000;
constexpr std::int64_t kFarShotSq = 4608LL * 4608LL;

std::int32_t below(std::int32_t n) { return match_random_below(n); }
bool chance(std::int32_t p) { return match_random_chance(p) != 0; }
std::int32_t r30(const MatchPlayer* p, int w, int b) { return pct(p, 84 + 4 * w, b, 30); }
std::int32_t r40(const MatchPlayer* p, int w, int b) { return pct(p, 84 + 4 * w, b, 40); }
std::int32_t r50(const MatchPlayer* p, int w, int b) { return pct(p, 84 + 4 * w, b, 50); }
bool word_bit(const MatchPlayer* p, int w, int bit) { return ((squad_word(p, 84 + 4 * w) >> bit) & 1u) != 0; }
using match_shorthands::trunc_i;

// The heights a kicker reaches (negative upward), scaled by his height field.
std::int32_t reach_height(const MatchPlayer* p, std::int32_t k) {
  const auto a = static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3fu);
  return -k * (a + 148) / 183;
}

// What every road reads and writes.
struct Strike {
  MatchPlayer* p;
  std::int32_t a;       // strength code
  std::int32_t d;       // lift spread
  std::uint16_t g;      // kick direction
  std::int32_t e;       // off-angle
  std::int32_t H;       // gauge steps
  std::int32_t K;       // reach of the kick
  std::int32_t m;       // miss of the contact point
  float contact_y;      // contact height
  float ball_y;         // the ball's predicted height now
  std::int32_t l = 0;   // speed
  std::int32_t t = 0;   // lift
  bool volley = false;
  bool strong_foot = false;  // the stronger foot, or two-footed
  std::int32_t h12 = 0;  // 12 x handicap
  std::int32_t R64 = 0, R96 = 0, R48 = 0;
};

bool below_reach(const Strike& s, std::int32_t r) { return s.ball_y > static_cast<float>(r); }
bool above_reach(const Strike& s, std::int32_t r) { return s.ball_y < static_cast<float>(r); }

// The reach of a computer player's lofted or driven kick: the distance to
// the goal point with a spread.
std::int32_t computer_reach(MatchPlayer* p) {
  const auto w = static_cast<std::int32_t>(std::sqrt(static_cast<double>(p->goal_dist_sq)));
  if (g_computer_players.skill_level < 3) return w * (8 + match_random_spread(4)) / 10;
  return w * (6 + match_random_spread(3)) / 10;
}

void lofted_kick(Strike& s) {
  MatchPlayer* p = s.p;
  if (p->control_kind != 0) s.K = computer_reach(p);
  const std::int32_t L =
      std::clamp(s.K * (100 + below(297 - r30(p, 4, 0) - r40(p, 3, 14) - r40(p, 6, 0))) / 100, 2048,
                 static_cast<std::int32_t>(kGoalLineX));
  std::int32_t M = below(s.d + (99 - r30(p, 4, 0)) * s.H / 100) + below(198 - r30(p, 4, 0) - r40(p, 6, 0)) / 5 +
                   L / 416 + 36;
  const std::uint16_t motion = motion_of(p);
  if (motion != 713 && below_reach(s, s.R96)) {
    if (motion == 218) {
      M = M * (70 + below(5)) / 100;
    } else if (gap(p->ball_angle, g_ball.m.direction) <= 16) {
      const std::int32_t fast = pace_limit(p, 6400), brisk = pace_limit(p, 4352);
      if (chance(r40(p, 6, 0) - 30) || (run_speed_at_set_up(p) < fast && p->speed <= fast)) {
        if (run_speed_at_set_up(p) >= brisk || p->speed > brisk) M = M * (66 + below(5)) / 100;
        else M = M * (72 + below(5)) / 100;
      } else {
        M = M * (58 + below(5)) / 100;
      }
    }
  }
  const std::int32_t speed = lob_speed_for_distance(p, s.g, L, M, -28, 1);
  g_ball.m.spin = -2560 - below(1024);
  std::int32_t h = below(198 - r30(p, 3, 0) - r40(p, 3, 14));
  if (kick_under_pressure(p)) h = 2 * h + 100;
  h += run_speed_at_set_up(p) / 64;
  if (p->kick_flags & kLastToucherFlag) h += 100;
  if (motion == 905 || above_reach(s, s.R96)) h /= 3;
  s.t = M * (1000 + below(h / 2)) / 1000;
  s.l = std::min(speed, 20480) * (1000 + below(h / 2)) / 1000;
  if (motion == 218) {
    g_ball.m.curl_side = static_cast<std::uint8_t>(mirror_of(p) ? 0 : 1);
    set_kick_quality(p);
    g_ball.m.curl = static_cast<std::uint16_t>(g_ball.m.curl * 100 / (150 + below(60)));
    g_ball.m.spin = 512 + below(1024);
  } else {
    set_kick_side_spin(p, s.g, s.e + h / 64);
  }
}

void driven_kick(Strike& s) {
  MatchPlayer* p = s.p;
  if (p->control_kind != 0) s.K = computer_reach(p);
  s.K = std::max(s.K, is(motion_of(p), {202, 238}) ? 5120 : 2048);
  s.t = below((99 - r30(p, 4, 0)) / 4) + s.K / 640 + 24;
  s.l = std::min(32 * below(198 - r40(p, 6, 0) - r30(p, 4, 0)) + (256 * s.K / s.t) / 2, 16384);
  g_ball.m.spin = -64 + below(64);
  if (p->speed > pace_limit(p, 5376)) p->speed -= 2048;
  set_kick_side_spin(p, s.g, s.e / 2);
}

// The spin of the shot by its motion (step 23); the default is a dipping
// shot or a plain top-spun one.
void shot_spin_by_motion(Strike& s) {
  MatchPlayer* p = s.p;
  const std::uint16_t motion = motion_of(p);
  const std::int32_t ball_speed = g_ball.m.speed;
  auto cut_for_ball_speed = [&] {
    if (gap(s.g, g_ball.m.direction) <= 32) s.l = std::max(s.l - ball_speed / 2, 0x3000);
  };
  if (is(motion, {215, 220, 222, 231, 585})) {
    g_ball.m.spin = 1024 + below(1024);
    return;
  }
  if (motion == 232) {
    s.t = std::max(s.t, 48);
    g_ball.m.spin = -256 - below(256);
    return;
  }
  if (is(motion, {240, 241, 248})) {
    g_ball.m.spin = -1536 - below(1024);
    return;
  }
  if (is(motion, {246, 250, 252})) {
    g_ball.m.spin = -2048 - below(1536);
    return;
  }
  if (is(motion, {449, 563}) || (motion >= 773 && motion <= 779)) {
    cut_for_ball_speed();
    g_ball.m.spin = -256 - below(256);
    return;
  }
  if (motion == 458) {
    s.t = 48 + below(16);
    g_ball.m.spin = -512 - below(512);
    s.l -= 188 * s.t;
    return;
  }
  if (motion == 905) {
    const std::int32_t vs = g_ball.prediction.vertical_speed[0];
    if (vs < -3008) {
      s.t = 4 - (15 + below(3)) * vs / 1880;
      s.l -= 188 * s.t / 4;
      return;
    }
    cut_for_ball_speed();
  }
  const std::int32_t a = s.a;
  if (s.t > 20 && mirror_of(p) == action_local::preferred_foot(p) && s.l > 30720 && below_reach(s, s.R64)) {
    std::int32_t S = r30(p, 4, 14) - 30;
    if (!word_bit(p, 6, 30)) S -= 60;
    if (p->contact_flag) S -= 20;
    if (longest_ball_distance(p) > 383) S += 20;
    if (ball_speed < 4096) S += 20;
    else if (run_speed_at_set_up(p) >= 6400 - s.h12) S -= 20;
    if (chance(S)) {
      g_ball.m.spin = -below(64);
      s.t = s.t * (12 + below(2)) / 10;
      return;
    }
  }
  if (chance(r30(p, 4, 14)) || chance(r40(p, 6, 0))) g_ball.m.spin = -(below(512) + 2 * a + 2048);
  else g_ball.m.spin = -(below(1024) + 2 * a + 2560);
}

// Kinds 0 and 3 in state 4: the shot.
void shot(Strike& s) {
  MatchPlayer* p = s.p;
  const std::uint16_t motion = motion_of(p);
  const std::int32_t skill = r30(p, 4, 0);
  const std::int32_t finish = r30(p, 4, 14);
  const std::int32_t ball_speed = g_ball.m.speed;
  const float touch_clock = action_local::ball_free_frames();
  const std::int32_t H = s.H;
  // 1-3. The power M.
  std::int32_t M = below((16 - H) * 64) + 128 * H + kick_speed_word(p) - 768;
  const bool off_ball = gap(p->facing, g_ball.m.direction) > 31 && ball_speed > 6144;
  if (off_ball) M -= M * below((99 - skill) / 10 + 8) / 100;
  if (!chance(r30(p, 4, 7) - 50) && s.a > 248) {
    const std::int32_t n = std::clamp((s.a - 248) / 2, 5, 10);
    const std::int32_t o = below(n);
    M -= below(M * (o - o * below(skill) / 200) / 200);
  }
  // 4, 5. The lift steps N.
  std::int32_t L = H;
  if (longest_ball_distance(p) < 320) {
    M = M * (90 + below(r50(p, 1, 0) / 20)) / 100;
    L = 11 * H / 10;
  }
  const std::int32_t N = touch_clock <= static_cast<float>(st(32)) ? trunc_i(L * 1.1f) & 0x1ff : L;
  // 6-8.
  if (s.a > 271) M -= below(chance(finish) ? M / 20 : M / 16);
  if (below_reach(s, s.R64)) M -= M * trunc_i(std::fabs(s.ball_y - s.contact_y)) / 1024;
  if (s.strong_foot) {
    if (p->contact_flag) {
      M = M * (80 + below(finish / 10 + 6)) / 100;
    } else {
      const std::int32_t q = below(finish / 10 + 9);
      if (q < 8) M = M * (chance(skill) ? (q + 192) / 2 : q + 92) / 100;
    }
  } else {
    const std::int32_t bonus = ability_bonus_amount(p, 24);
    M = M * (256 - bonus) / 256 - below(M * (256 - bonus) / (p->contact_flag ? 1536 : 2048));
  }
  // 9. The lift.
  std::int32_t o = 0, base = 0, add = 0;
  if (!p->contact_flag && chance(skill)) {
    o = 8 + (s.a > 256 ? 1 : 0);
    if (chance(skill - 40)) o += 2;
    if (chance(skill - 20)) o += below(skill / 25);
    base = N / 4;
    add = 18;
  } else {
    o = 5 + (s.a > 256 ? 1 : 0) + below(3);
    base = N / 2;
    add = 22;
  }
  s.t = N * (below((99 - skill) / 10 + base) + add) / o;
  // 10. A kick across the run loses strength.
  const auto c = static_cast<std::int32_t>(gap(p->facing, p->aim_angle_c));
  if (p->speed > 2048 && c > 31) s.a = s.a <= 256 ? s.a - c / 4 : s.a - c / 2;
  // 11. The run-in speed u.
  std::int32_t u = 0;
  if (gap(s.g, p->facing) <= 64 &&
      (gap(p->move_angle, g_ball.m.direction) >= 80 || (below_reach(s, s.R48) && ball_speed < 2048)))
    u = ball_speed / 8 + p->speed / 2;
  if (longest_ball_distance(p) > 384 && below_reach(s, s.R48) && touch_clock >= static_cast<float>(fr(80)))
    u += 2048;
  else if (touch_clock <= static_cast<float>(st(20))) u -= 3072;
  else if (touch_clock <= static_cast<float>(st(28))) u -= 2048;
  u = std::min(u, 4096);
  if (motion == 905 && u > 0) u = 0;
  // 12. A clean strike.
  if (s.strong_foot && below((99 - skill) / 3 + 4) == 0 && chance(skill - 40) && chance(finish - 40) && s.a > 250) {
    s.t = 24 + below(8);
    s.a += 8;
  }
  // 13, 14. The speed.
  M += u;
  if (kick_under_pressure(p)) {
    M = M * (90 + below(finish / 10)) / 100;
    if (s.a > 256) s.a = (s.a + 256) / 2;
  }
  s.l = s.a * M / (256 + below((99 - skill) / 10));
  if (p->contact_flag) {
    s.l = s.l * 256 / (272 + below(16));
    s.t += below(12);
  }
  // 15. A kick off the run loses speed.
  const std::int32_t brisk = 4352 - s.h12;
  if (gap(p->move_angle, g_ball.m.direction) <= 32 && ball_speed > 4096 && run_speed_at_set_up(p) > brisk)
    s.e += (run_speed_at_set_up(p) - brisk) / 512;
  const std::int32_t x = below(2 * finish), y = finish;
  if (s.e > 16) s.l = s.l * (x + 2 * y + 640) / (s.e + x + 2 * y + 624);
  // 16. A far shot past an opponent in its way.
  if (static_cast<std::int64_t>(p->goal_dist_sq) > kFarShotSq && chance(skill) && below(3) == 0 &&
      gap(s.g, p->attack_angle) <= 16) {
    const std::uint8_t q = set_pressing_pair_in_direction((p->side & 1) ^ 1, p->x, p->z, s.g, 8, 0x100000);
    if (is_player_id(q)) {
      const MatchPlayer& Q = player_by_id(q);
      const std::uint16_t to_q = angle_to_point(p->x, p->z, Q.x, Q.z);
      s.g = static_cast<std::uint16_t>(static_cast<std::uint16_t>(to_q - s.g) <= 0x8000 ? s.g - 1024 : s.g + 1024);
    }
  }
  // 17. The lift error.
  std::int32_t perr = below(16 * s.d / 10) + below((99 - skill) / 10 + s.a / 32);
  if (chance(99 - skill)) perr = perr * (N + 32) / 48;
  if (off_ball) perr += below((99 - skill) / 10 + 6);
  s.t = std::max(s.t + perr, 10);
  // 18. A miss costs speed.
  if (s.m > 16) s.l -= (s.m - 16) * (80 + below(64));
  // 19, 20. A ball met above or below the foot.
  if (above_reach(s, s.R64) && s.ball_y > s.contact_y + 8.0f) {
    const std::int32_t q = trunc_i((30 + below(28)) * (s.contact_y + 8.0f - s.ball_y) * 0.01f + 4.0f);
    s.l += (30 + below(30)) * (s.t - q) * 188 / 100;
    s.t = q;
  } else if (above_reach(s, s.R64) && s.ball_y < s.contact_y - 4.0f) {
    const std::int32_t over = trunc_i(s.contact_y - 4.0f - s.ball_y);
    if (is(motion, {449, 563, 905}) || (motion >= 773 && motion <= 779)) {
      const std::int32_t v = std::min(over, 16);
      s.t += v;
      s.l -= 188 * (v / 2);
    } else {
      const std::int32_t v = static_cast<float>(s.R64) > s.contact_y ? over / 4 : over / 2;
      if (perr < v) {
        s.t += (v - perr) / 4 + below(99 - skill) * (v - perr) / 200;
        s.l -= 188 * ((v - perr) / 2);
      }
    }
  }
  // 21. A volley.
  const float vs = g_ball.m.vertical_speed;
  if (gap(s.g, g_ball.m.direction) <= 32 && above_reach(s, s.R96) && p->action_param_f > 0x5FFF) {
    s.volley = true;
    const std::int32_t cv = -5 * trunc_i(vs * 0.005319149f);
    s.t = match_random_spread(cv / 40) + cv / 10;
  }
  // 22, 23. Top spin, else the spin of the motion.
  const bool rising_close = vs < -4512.0f && s.contact_y - s.ball_y < 24.0f;
  if (s.t > 32 && chance(finish - 30) && gap(p->facing, s.g) <= 48 && (vs > 1880.0f || rising_close) &&
      (gap(g_ball.m.direction, s.g) > 63 || ball_speed < 8192) &&
      ((record_flags(motion_record(motion)) & 1) != 0 || s.a > 247)) {
    g_ball.m.spin = 2048 + below(1024);
    s.t = s.t * (125 + below((99 - skill) / 10)) / 100;
  } else {
    shot_spin_by_motion(s);
  }
  // 24. The side spin.
  if (motion == 905 && gap(s.g, p->move_angle) <= 32) s.l += p->speed / 2;
  set_kick_side_spin(p, s.g, s.e);
  if (s.l < 30720 && kick_bends_toward_goal(s.g, p)) g_ball.m.curl = static_cast<std::uint16_t>(g_ball.m.curl * 100 / 130);
  else if (s.volley) g_ball.m.curl = static_cast<std::uint16_t>(g_ball.m.curl * 100 / (100 + below(100)));
}

// Kinds 0 and 3 outside state 4: the scripted kick and the free-kick shot.
void struck_ball(Strike& s) {
  MatchPlayer* p = s.p;
  choose_shot_curl(p, s.g);
  if (p->control_kind != 0) {
    const std::int32_t gauge = std::clamp(computer_kick_gauge(p), 0, kGaugeFull);
    power_gauge(p) = static_cast<std::uint8_t>(gauge);
    s.H = gauge / 8;
  }
  const std::int32_t spin_skill = r50(p, 4, 21);
  const std::int32_t q = below((99 - spin_skill) / 20 + 5);
  g_ball.m.spin = -1024 - below(1024);
  const bool curl = g_ball.m.curl > 96 ? false : (chance(spin_skill) || chance(r30(p, 4, 14)));
  s.t = std::max(s.H, 2) * (q + 40) / 8;
  s.l = s.a * (below((16 - s.H) * 64) + 64 * s.H + kick_speed_word(p) + 1024) / 256;
  int mode = 0;
  if (p->control_kind != 0 && g_computer_players.skill_setting >= 4 && chance(90)) mode = 1;
  else if (curl) mode = 1;
  else if (chance(80)) mode = 2;
  std::int32_t spin = g_ball.m.spin;
  if (mode == 1 && g_ball.m.curl <= 95) {
    spin = std::max(spin + 2688 - 28 * g_ball.m.curl, 512);
  } else if (mode != 0) {
    spin = std::clamp(spin + 1024 + 64 * below(6), 1024, 1408);
  } else {
    spin = std::clamp(spin + 768 + 64 * below(4), 768, 1024);
  }
  g_ball.m.spin = spin;
  const std::int32_t base = (99 - spin_skill) / 10 + 10;
  const std::int32_t c = s.a > 255 ? s.a * base / 256 : base;
  const std::int32_t v = below(c);
  s.t += v;
  s.l -= v * (80 + below(64));
}

// Kinds 0 and 3 in every state: the limits of the kick motion and the side
// spin of a hard kick.
void limit_by_motion(Strike& s) {
  MatchPlayer* p = s.p;
  switch (motion_of(p)) {
    case 10: s.t = std::max(s.t, 20); break;
    case 230: s.l = std::min(s.l, 20480); break;
    case 254:
    case 775: s.l = std::min(s.l, 0x6000); break;
    case 773:
    case 774:
      s.t = 20 + below(16);
      s.l = std::min(s.l, 10 * r30(p, 4, 7) + (gap(s.g, g_ball.m.direction) < 112 ? 0x4400 : 0x5400));
      break;
    default: break;
  }
  ball_scale_on_touch(p, s.l, s.t);
  if (p->action_state == kActGaugeKick || s.l <= 0x8FFF) return;
  auto spin = static_cast<std::int16_t>(g_ball.m.spin - (80 * s.l - 0x280000) / 4096);
  if (spin >= 1536 + below(1024)) spin = static_cast<std::int16_t>(1536 + below(1024));
  if (spin <= -1024 - below(1024)) spin = static_cast<std::int16_t>(-1024 - below(1024));
  g_ball.m.spin = spin;
}

// The kick cue of the shot reactions: 12 for a lofted or driven kick, else by
// the distance to the goal or the keeper, whichever is nearer.
int kick_cue(const MatchPlayer* p, std::uint16_t ball_state_at_start) {
  if (p->gauge_kick_kind != 0) return 12;
  const std::uint32_t q = std::min(p->goal_dist_sq, dist_sq_to_opposing_keeper(p));
  if (q < 4096u * 4096u) return ball_state_at_start == kBallDeflected ? 14 : 4;
  if (q >= 7680u * 7680u) return 7;
  return 6;
}

void launch(Strike& s, std::uint16_t ball_state_at_start) {
  MatchPlayer* p = s.p;
  // 1, 2.
  g_ball.m.y = pred_y(0);
  match_output().match_sound_cue(kMatchCueKick);
  action_kind(p) = kActionKindKicked;
  const std::int32_t S = min_kick_speed_for_motion(p, s.l);
  // 3. The aim allows for the curl.
  std::int32_t c = (r30(p, 4, 14) + r30(p, 4, 0)) / 2;
  if (word_bit(p, 5, 30)) c += 30;
  if (p->contact_flag) c /= 2;
  if (ball_in_play() && (chance(c + 10) || s.a < 240) && g_ball.m.curl != 0) {
    if (mirror_of(p) == action_local::preferred_foot(p) && chance(c - 40)) {
      const float gx = action_local::side_sign_of(p) * kCurlAimX;
      s.g = curve_corrected_direction(p, s.g, S, s.t, action_local::dist_sq_int(g_ball.m.x, g_ball.m.z, gx, 0.0f));
    } else {
      s.g = bend_direction_for_side_spin(s.g, frames_to_goal_distance(p, s.g, S, s.t));
    }
  }
  // 4, 5.
  launch_ball(p, s.g, std::clamp(S, kLeastLaunch, kMostLaunch), s.t, 0);
  set_ball_contact_part(p);
  g_ball_play.camera_cue_frames = fr(200);
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
  g_ball.m.flight_state = kKickedFlight;
  // 6, 7.
  const int k = kick_cue(p, ball_state_at_start);
  start_shot_reactions(p, k);
  std::uint8_t kind = k == 12 ? 6 : 1;
  if (get_game_state(1) == kSituationFreeKick) kind = 10;
  post_shot_event(p, kind);
}

// Set-up steps 4: the off-angle of the kick for its motion.
std::int32_t off_angle_for_motion(const MatchPlayer* p, std::uint16_t g) {
  const std::uint16_t motion = motion_of(p);
  if (is(motion, {10, 12, 208, 226, 230, 248, 249, 252, 257})) return 16;
  if (is(motion, {202, 204, 216, 220, 222, 223, 224, 227, 228, 238, 240, 241, 244, 245, 246, 247, 250, 251, 254,
                  258}))
    return 0;
  return static_cast<std::int32_t>(gap(p->move_angle, g));
}

}  // namespace

// Nothing in the match writes the player's kick-speed word yet: it reads as
// the speed of a full-strength kick.
std::int32_t kick_speed_word(const MatchPlayer*) {
  note_neighbour_call("kick_speed_word");
  return 0x8000;
}

void execute_gauge_kick(MatchPlayer* p, std::int32_t a, std::uint16_t b, std::int32_t d) {
  const std::uint16_t ball_state_at_start = g_ball.state;
  // 1. The miss: the contact point one frame of his run on, to the ball.
  const std::uint16_t motion = motion_of(p);
  motion_contact_point_at(p, motion, motion_frame_of(p), p->facing, static_cast<std::uint8_t>(mirror_of(p)));
  const float cx = g_bone_world_position.x + p->vx, cz = g_bone_world_position.z + p->vz;
  const float mx = cx - pred_x(0), mz = cz - pred_z(0);
  Strike s{p, a, d, 0, 0, 0, 0, trunc_i(std::sqrt(mx * mx + mz * mz)), g_bone_world_position.y, pred_y(0)};
  s.h12 = 12 * p->speed_cap;
  s.R64 = reach_height(p, 64);
  s.R96 = reach_height(p, 96);
  s.R48 = reach_height(p, 48);
  const std::uint32_t grade = (squad_word(p, 112) >> 13) & 7u;
  s.strong_foot = mirror_of(p) == action_local::preferred_foot(p) || grade > 5;
  // 2, 3.
  if (p->control_kind != 0) {
    g_ball.m.direction = b;
    power_gauge(p) = static_cast<std::uint8_t>(std::clamp(computer_kick_gauge(p), 0, 255));
  }
  if (is(motion, {206, 207, 208})) s.a = 216;
  // 4, 5.
  s.g = kick_direction_for_motion(p, b);
  s.e = off_angle_for_motion(p, s.g);
  off_angle(p) = static_cast<std::uint8_t>(std::min(s.e, 255));
  s.H = p->action_state == kActGaugeShot ? 16 : std::min<std::int32_t>(power_gauge(p), kGaugeFull) / 8;
  s.K = kReachPerStep * s.H;
  switch (p->gauge_kick_kind) {
    case kKindLofted: lofted_kick(s); break;
    case kKindDriven: driven_kick(s); break;
    default:
      if (p->action_state == kActGaugeKick) shot(s);
      else struck_ball(s);
      limit_by_motion(s);
      break;
  }
  launch(s, ball_state_at_start);
}
