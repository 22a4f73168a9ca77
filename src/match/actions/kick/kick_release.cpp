// The kick release. Called once, at the contact frame of a kick motion, by
// the kick states 5 and 6 and the set-piece kick state. The kick kind picks
// the model that spreads the kicker's wish:
//
//   kinds 2, 9       a pass to the receiver himself (to where he stands when
//                    he is slow and turned away, else to where he runs)
//   kinds 0, 10, 11  a pass to the target point; these and 2, 9 share one
//                    error model (pass_error_model)
//   kinds 1, 4       a pass into the receiver's run, played along the ground
//   kinds 3, 7       the same lofted; these four share a second model
//                    (lead_error_model)
//   kind 5           a long ball up the line
//   kind 6           a plain ball ahead; every kind but 5 and 8 becomes 6
//                    when there is no receiver
//   kind 8           the power-gauge kick over the kick distance
//
// Each model draws its errors from the match random stream in a fixed
// order: the order is part of the game (a changed order changes every
// pass), so each draw below is its own statement. Then every kick is limited
// by the kick motion (the per-motion limits), gets its side spin, is
// launched and posted as a pass.
#include "match/actions/kick/kick_release.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/kick/kick_against_ball.h"
#include "match/actions/kick/kick_curve.h"
#include "match/actions/kick/kick_path_search.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/kick/kick_pressure.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/team_relations.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_clock.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_contact.h"
#include "match/motion/movement_routines.h"
#include "match/setpieces/set_piece_resume.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/match_output.h"

using namespace action_local;
using meeting_fields::mirror_of;
using meeting_fields::toward;

namespace {

// How the latest kick is filed: a pass into a run, a lofted one.
constexpr std::uint8_t kLastKickIntoRun = 9;
constexpr std::uint8_t kLastKickLofted = 16;

// Every player's guide direction is the +x direction.
constexpr std::uint16_t kGuideDirection = 0;
constexpr std::uint32_t kNearMarkerSq = 0x240000;
constexpr std::uint32_t kNearGoalSq = 0x1440000;  // 4608 squared
constexpr std::uint32_t kCloseToGoalSq = 0x900000;
constexpr std::uint32_t kReceiverNearGoalSq = 0x1000000;
constexpr std::int32_t kPlainDistance = 4096;
constexpr std::int32_t kPlainSpeed = 16384;
constexpr std::int32_t kNoReceiverKind = 6;
constexpr std::int32_t kLiftToVertical = 188;
constexpr float kSlowRate = 0.8f;
constexpr std::uint8_t kKickedFlight = 4;
constexpr std::uint8_t kAfterKick = 3;
constexpr std::uint16_t kChaseSub = 64;
constexpr std::uint8_t kPassEventCross = 4, kPassEventLong = 7, kPassEventPlain = 1;

// Ability fields (word, bit) of the squad record.
struct Field {
  int word, bit;
};
constexpr Field kAccuracy{3, 0}, kKickPower{3, 7}, kBalance{1, 0}, kLofting{3, 14}, kCrossing{3, 21},
    kComposure{7, 0}, kCalm{6, 0}, kShotPower{4, 7}, kLongBall{13, 0};
constexpr int kReachWord = 9, kReachBit = 14, kReachWidth = 6;

std::int32_t raw(const MatchPlayer* p, Field f) {
  return static_cast<std::int32_t>(squad_ability(squad_player_of(*p), f.word, f.bit));
}
std::int32_t pct(const MatchPlayer* p, Field f, int base) {
  return static_cast<std::int32_t>(rescale_percent(static_cast<std::uint32_t>(raw(p, f)), static_cast<std::uint32_t>(base)));
}
std::int32_t below(std::int32_t n) { return match_random_below(n); }
std::int32_t spread(std::int32_t n) { return match_random_spread(n); }
bool chance(std::int32_t n) { return match_random_chance(n); }
std::int32_t igap(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(gap(a, b)); }
std::int32_t trunc_dist(float x1, float z1, float x2, float z2) {
  const double dx = static_cast<double>(x2) - x1, dz = static_cast<double>(z2) - z1;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}
// A receiver byte that names one of the 22 players; 0, 255 and the 128 a
// pass start leaves when it found no pass all mean none.
bool names_player(std::uint8_t id) { return is_player_id(id) && id < kMatchPlayerSlots; }
std::uint8_t receiver_or_none(std::uint8_t id) { return names_player(id) ? id : kNoPlayer; }

// 0x800000 / X held within [lo, hi]; a kick over no distance turns the most.
std::uint32_t turn_for_distance(std::int32_t x, std::int32_t lo, std::int32_t hi) {
  constexpr std::int32_t kTurnNumerator = 0x800000;
  if (x <= 0) return static_cast<std::uint32_t>(hi);
  return static_cast<std::uint32_t>(std::clamp(kTurnNumerator / x, lo, hi));
}

struct Release {
  MatchPlayer* k = nullptr;
  MatchPlayer* R = nullptr;  // the receiver, nullptr for none
  int kind = 0;
  int kind_in = 0;  // the kind the kick came with
  int rel = 0;
  bool nlt = false, fb = false, strong = false;
  std::int32_t a = 0, p = 0, b = 0, q = 0, k21 = 0, s = 0, F = 0, h12 = 0, grade = 0;
  std::uint16_t aim = 0, motion = 0;
  float tx = 0.0f, tz = 0.0f;  // the target of steps 2-4
  std::int32_t X = 0;
  std::int32_t G = 0;  // kinds 1, 3, 4, 7: squared distance of T to the attacked goal
  std::uint16_t D0 = 0, wanted = 0;
  // Results.
  std::uint16_t d = 0;
  std::int32_t Q = 0, o = 0, t = 0, Xd = 0;

  std::int32_t& dev() { return k->action_param_b; }
  std::int32_t& last() { return k->action_param_f; }
  float Tx() const { return static_cast<float>(k->action_flags); }
  float Tz() const { return static_cast<float>(k->action_param_d); }
  float sign() const { return side_sign_of(k); }
};

void raise_dev(Release& r, std::uint16_t dir) { r.dev() = std::max(r.dev(), igap(dir, r.aim)); }

// The end speed lost to pressure (not-last-toucher and off-balance terms).
std::int32_t hurried_end_speed(const Release& r, std::int32_t u, bool flag_term) {
  const std::int32_t a = below((99 - r.a) / 5 + 8);
  if (flag_term) {
    const std::int32_t c = below(99 - 4 * r.s);
    return u - (96 * a + c / 2 + 1536);
  }
  const std::int32_t tenth = 2 * u / 10;
  const std::int32_t c = below(99 - 4 * r.s);
  return u - (96 * a + tenth + c / 2 + 1024);
}

std::int32_t falling_ball_loss(std::int32_t u) {
  const float v = g_ball.m.vertical_speed;
  if (v < -1504.0f) u -= static_cast<std::int32_t>((-v - 1504.0f) / 2.0f + 2048.0f);
  return u;
}

// d pointed back inside the touch line when the searched target lies beyond
// it: to (target x, edge - below(spread)) on the target's side.
void keep_inside_touch_line(Release& r, std::int32_t edge, std::int32_t wobble) {
  const float kz = static_cast<float>(g_pass_aim_point.aim_point_z);
  if (!(std::fabs(kz) > kTouchLineZ)) return;
  const float z = static_cast<float>(edge - below(wobble)) * (kz < 0.0f ? -1.0f : 1.0f);
  r.d = angle_to_point(g_ball.m.x, g_ball.m.z, static_cast<float>(g_pass_aim_point.aim_point_x), z);
}

// The chasers of a pass: the side's pair for the kick target; the partner
// goes after the ball (a pass with power) or becomes the receiver; the
// second of the pair follows when he is nearer the kicker than the receiver.
void send_chasers(Release& r) {
  MatchPlayer* k = r.k;
  const int side = k->side & 1;
  choose_pressing_pair_for_point(side, static_cast<float>(g_pass_aim_point.aim_point_x),
                                 static_cast<float>(g_pass_aim_point.aim_point_z), 1, 0);
  const std::uint8_t pid = pressing_partner(k);
  MatchPlayer* P = names_player(pid) ? &player_by_id(pid) : nullptr;
  if (P && P != r.R && P != k && !player_is_engaged(P)) {
    if (r.last() != 0) {
      if (!player_job_reserved(P)) enter_state(P, kActRunToBall, kChaseSub);
    } else {
      r.R = P;
      k->receiver = P->id;
      r.last() = 0;
    }
  }
  if (pid == g_active_player_pair[side].second) return;
  const std::uint8_t yid = g_team_positions.pressing_pair[side][1];
  if (!names_player(yid) || yid == k->id || (r.R && yid == r.R->id)) return;
  MatchPlayer& Y = player_by_id(yid);
  if (player_is_engaged(&Y) || player_job_reserved(&Y)) return;
  const std::uint32_t to_receiver = r.R ? k->dist_sq[player_slot(r.R->id)] : 0xffffffffu;
  if (k->dist_sq[player_slot(yid)] < to_receiver) enter_state(&Y, kActRunToBall, kChaseSub);
}

// Kinds 2, 9 and the kinds without a case of their own.
void pass_error_model(Release& r) {
  MatchPlayer* k = r.k;
  MatchPlayer* R = r.R;
  const std::int32_t a = r.a, X = r.X;
  // 1-3. The distance, the marker of the receiver, the searched direction.
  std::int32_t g = X;
  if (r.nlt) {
    const std::int32_t w = below((99 - a) / 10);
    g = X + spread(X * (w + 10) / 100);
  }
  const std::uint32_t co = marker_dist_sq(k, R->x, R->z);
  const std::int32_t range = std::max(g, static_cast<std::int32_t>(R->ball_dist));
  const std::uint16_t cl = toward(kick_direction_search(k, r.wanted, range, 0), r.aim, turn_for_distance(X, 3072, 4096));
  raise_dev(r, cl);
  // 4. Direction error f and distance error W.
  std::int32_t f = 10 * (99 - a);
  if (!r.strong) f += ability_bonus_amount(k, below(5 * a));
  std::int32_t W = 0;
  if (r.fb) {
    W = 200 - below(2 * r.b);
    f += 1280 - below(3 * r.b);
  }
  f += 16 * r.grade;
  W += r.grade / 2;
  if (!r.strong) W += ability_bonus_amount(k, W);
  if (r.nlt && !chance(r.rel - 50)) {
    f += 1246 - 10 * a;
    W = 100 - below((99 - a) / 2);
  }
  // 5-6. The direction; the distance, always short off the weaker foot.
  r.d = kick_aim_window(k, static_cast<std::uint16_t>(cl + spread(f & 0xffff)));
  std::int32_t V;
  if (r.fb || !r.strong || below(3) != 0) V = g * (1000 - below(W)) / 1000;
  else V = g * (1000 + below(W)) / 1000;
  // 7. Speed floor h and cap l.
  const std::int32_t F = r.F, p = r.p, last = r.last(), dev = r.dev();
  std::int32_t h, l;
  if (last != 0 || r.nlt || r.grade >= 48) {
    h = F / 2 + 160 * V / 144 + 5632;
    if (co < kNearMarkerSq) h += 512;
    l = F + 9216;
  } else {
    h = V < 1024 ? F + 6656 : F + (V - 1024) / 2 + 7168;
    l = F + 8704;
    if (co < kNearMarkerSq) {
      h += 5 * p + 1024;
      l += 5 * p + 512;
    }
  }
  l += 20 * r.rel - 1000;
  h -= 128 * dev;
  const bool across = igap(r.d, 0x4000) <= 32 || igap(r.d, 0xC000) <= 32;
  if (R->action_state == kActThrowIn || (across && std::fabs(R->z) > 7961.0f)) h -= 4608;
  if (last == 0 && chance(a - 40)) {
    if (in_penalty_box(R, k->side & 1) ||
        (R->goal_dist_sq < kReceiverNearGoalSq && igap(r.d, g_ball.ball_goal_angle) <= 48)) {
      h += 10 * p + 512;
      l += 10 * p;
    }
  }
  if (last != 0 && V < 4096 && chance(a - 40) && dist_sq_int(r.tx, r.tz, kGoalLineX * r.sign(), 0.0f) <= kNearGoalSq)
    h = std::min(h, R->top_speed + 2048);
  if (r.nlt) {
    const std::int32_t x = below(25 * (99 - a));
    l += x - below(99 - 5 * r.s) / 2 - 512;
  }
  if (r.fb) {
    const std::int32_t x = below(15 * (99 - a));
    l += x - below(99 - 3 * r.s) / 2 - 1024;
  }
  if (V < 3072 && last != 0 && l > 9472 - r.h12 && igap(r.d, kGuideDirection) <= 16) l = F + 14336;
  else if (last >= 512) l = std::min(l, F + 18432);
  const bool soft_cap = r.grade >= 80 && !chance(a - 40) && r.motion != 232;
  h = std::min(h, soft_cap ? 5 * p + 3840 : std::max(l, 2048));
  // 8. Loft.
  std::int32_t cb = kick_loft_for_distance(k, V, p + 384);
  if (r.nlt && r.grade <= 64) cb += below(a / 10) + 4;
  if (r.motion == 457 || r.motion == 870) {
    motion_contact_height(k, r.motion, 0);
    const float contact = g_bone_world_position.y;
    const float ball = pred_y(0);
    if (ball > contact + 4.0f) cb = static_cast<std::int32_t>(contact - ball) / 8;
  }
  // 9. The speed search's inputs.
  const std::int32_t c = V / (below(2 * (99 - a)) + 768);
  std::int32_t e7 = last / 128 - c - p / 5;
  e7 -= below((99 - a) / 5);
  e7 += 12 + below((99 - p) / 20);
  if (r.fb) e7 -= 2 * (below((99 - a) / 10) + 2);
  const std::int32_t kg = igap(R->move_angle, angle_to_point(R->x, R->z, r.tx, r.tz));
  const std::int32_t turn_term = R->speed > 4352 - r.h12 ? kg / 4 : kg / 8;
  const std::int32_t lead = fr(V * e7 / 4096 + turn_term + (6400 - R->speed - r.h12) / 512);
  std::int32_t u = r.grade < 32 ? F + 28672 : F - 128 * (r.grade / 4) + 28272;
  if (r.nlt) u = hurried_end_speed(r, u, false);
  if (r.fb) u = hurried_end_speed(r, u, true);
  u = falling_ball_loss(u);
  std::int32_t Mg = below(32 * dev - 12 * a + 1188) + F / 4 - r.h12 + 6400;
  if (r.fb) Mg += spread(2048 / (r.b / 10 + 1));
  r.t = 256 - below(512);
  h -= h * below(99 - a) / 1000;
  // 10. The speed that meets the receiver.
  const std::int32_t bS = search_kick_speed_for_receiver(k, R, r.d, r.t, u, h, Mg, h + 2 * X, X, lead, cb, 0);
  keep_inside_touch_line(r, 8665, 64);
  // 11. The speed error.
  std::int32_t m;
  if (kicker_under_pressure(k)) {
    m = 2 * below(198 - a - pct(k, kCalm, 40)) - r.b + 199;
    if (!r.strong) m += ability_bonus_amount(k, 60);
  } else {
    m = below(99 - a);
    if (!r.strong) m += scale_by_grade(k, 64) - 64;
  }
  const std::int32_t entry = k->entry_speed;
  if (entry > 6400 - r.h12) m += (entry + r.h12 - 6400) / 32;
  if (r.nlt) m += below(99 - a) + 50;
  if (!chance(r.rel - 50) || !chance(a)) m += 2 * (r.grade + (r.nlt ? 30 : 0));
  const std::int32_t A = static_cast<std::int32_t>(squad_ability_bits(squad_player_of(*k), kReachWord, kReachBit, kReachWidth));
  const float jump_reach = static_cast<float>(-(A + 148) * 144 / 183);
  std::int32_t U;
  if (pred_y(0) < jump_reach && r.grade >= 80) U = m * (below(99 - a) + 150) / 100;
  else U = bS * m / 28672;
  if (r.motion == 774 || r.motion == 775) U += 100;
  U = std::min(U, 500);
  if (r.strong && chance(p - 40) && !r.fb) r.Q = bS * (1000 + spread(U / 2)) / 1000;
  else r.Q = bS * (1000 - spread(U)) / 1000;
  r.o = cb * (1000 + spread(U / 2)) / 1000;
  r.Xd = V;
  // 12. The chasers.
  send_chasers(r);
}

// Kinds 1, 3, 4 and 7: into the receiver's run, on the ground or lofted.
void lead_error_model(Release& r) {
  MatchPlayer* k = r.k;
  MatchPlayer* R = r.R;
  const std::int32_t a = r.a, p = r.p, F = r.F, X = r.X;
  const bool low = r.kind == 1 || r.kind == 4;
  // 1-2. Distance and errors.
  const std::int32_t rr = below((99 - a) / 10);
  const std::int32_t X1 = X + (r.nlt ? below(X * (rr + 10) / 100) : below(X * rr / 50));
  std::int32_t e = 10 * (99 - a);
  std::int32_t W = (99 - p) / 5;
  if (!r.strong) {
    W += ability_bonus_amount(k, 4 - below(r.b / 20));
    e += low ? ability_bonus_amount(k, 1024 - below(5 * a)) : ability_bonus_amount(k, 2048 - below(10 * a));
  }
  std::int32_t Wd = 0;
  if (r.fb) {
    W += below(r.b / 20) - 4;
    Wd = 200 - below(2 * r.b);
    e += 1280 - below(3 * r.b);
  }
  e += 16 * r.grade;
  Wd += r.grade / 2;
  W -= below(r.grade / 16);
  if (!r.strong) Wd += ability_bonus_amount(k, Wd);
  if (r.nlt && !chance(r.rel - 50)) {
    e += 1246 - 10 * a;
    Wd += 100 - below(r.rel);
  }
  // 3-5. Direction, distance, lead frames and loft.
  r.d = kick_aim_window(k, static_cast<std::uint16_t>(r.D0 + spread((e * kick_contact_window(k) / 16) & 0xffff)));
  std::int32_t V;
  if (!r.fb && r.strong && below(3) == 0) V = X1 * (1000 - below(Wd)) / 1000;
  else V = X1 * (1000 + below(Wd)) / 1000;
  std::int32_t L = W - V / (below(2 * (99 - a)) + 1024);
  r.o = kick_loft_for_distance(k, V, 384);
  if (igap(k->facing, g_ball.m.direction) >= 64 && r.nlt && r.grade <= 64) r.o += below(a / 10) + 2;
  // 6. The receiver's run.
  if (R->speed > (6400 - r.h12) / 2 && igap(R->move_angle, r.d) <= 32) L -= 3;
  else L += (R->top_speed - R->speed) / 1024 + igap(R->move_angle, r.d) / 32;
  // 7. End speed u, margin h.
  std::int32_t u = 2 * F + 30720 - below(14 * (99 - r.s));
  const std::int32_t dev = r.dev(), last = r.last();
  std::int32_t h;
  if (chance(r.rel)) h = R->top_speed - 192;
  else h = R->top_speed - 256 + below(32 * dev + 12 * (99 - a));
  const std::int32_t div = a / 40 + 64;
  h += V / div;
  h += below(V / div);
  std::int32_t l;
  const float Tz = std::fabs(r.Tz());
  const float kz = std::fabs(k->z);
  if (low) {
    // 8. Along the ground.
    if (r.motion != 232) r.o = std::min(r.o, 24);
    l = R->top_speed + 16 * igap(r.d, kGuideDirection) - 30 * a + F / 2 + 1946;
    if (r.fb) l -= 1024;
    if (V > 2 * last && last < 1536) l += 512;
    std::int32_t D = std::clamp(V - 2048, 0, 6144);
    D -= D * below(a) / 200;
    r.t = 1024 - below(1024);
    const std::int32_t g2 = igap(r.d, kGuideDirection);
    const std::int32_t c = 64 - std::abs(64 - g2);
    if ((k->kick_state_byte & 2) || (g2 >= 14 - V / 2048 && Tz > kz && static_cast<std::int32_t>(Tz) > 6681)) {
      h -= 512;
      l -= 32 * c;
    } else if (g2 < 24) {
      l += 7 * D / 10;
    } else {
      D += 16 * c;
      if (r.G > static_cast<std::int32_t>(kNearGoalSq)) {
        L += c / 6;
        h -= 12 * c;
      }
      if (r.G < static_cast<std::int32_t>(kCloseToGoalSq)) {
        h += 1024;
        l += 20 * p + 2048 + D;
      } else {
        l += D;
      }
    }
  } else {
    // 9. Lofted.
    const bool plain = raw(k, kLongBall) < 80 && !chance(a - 60);
    const std::int32_t j = plain ? 3072 : 2048;
    r.o += V / (2 * (r.q + 2 * r.k21 + j) - below(2 * a));
    r.o += below(8);
    if (raw(k, kLongBall) < 80 && !chance(a - 60)) r.o += below(a / 20) + 10;
    else r.o += below(a / 10) + 16;
    if (r.D0 != r.aim) V += a / 20 + 4;
    r.o = std::clamp(r.o, 24, 80);
    const std::int32_t entry = k->entry_speed;
    if (r.strong) {
      if (entry <= 6656 - r.h12 || chance(a - 30)) r.t = -3584 - below(1024);
      else r.t = -2560 - below(1024);
    } else {
      r.t = -2560 - below(1024);
    }
    if (r.strong && chance(a - 20)) r.t -= 512 + below(512);
    if (chance(a - 40) && r.strong && entry <= 4864 - r.h12) {
      l = R->top_speed + below(10 * (99 - a));
      l += 15 * F / 10 + V / 2 - 256 * dev - 10 * a - 1058;
      l += below(2048);
    } else {
      l = R->top_speed + 15 * F / 10 + below(2048) + 256 * (18 - dev);
    }
    const std::int32_t g3 = igap(r.d, kGuideDirection);
    const std::int32_t c = 64 - std::abs(64 - g3);
    if (last < 1536) l += 1024;
    if (Tz > kz && static_cast<std::int32_t>(Tz) > 5657) {
      h -= 32 * (16 + c);
      l -= 32 * (64 + c);
      if (V > 8192 && (k->kick_state_byte & 2)) l -= 1024;
      L += c / 16 + 8;
      if (V > 2048) V -= 512;
    } else {
      l += 8 * c;
    }
  }
  // 10-11. Start speed, end speed and loft under pressure.
  const std::int32_t S = std::max(std::min(2 * V + 2560, u - 4096), 8192);
  std::int32_t Z = r.fb ? below((99 - a) / 16 + 2) : 0;
  if (r.nlt) {
    u = hurried_end_speed(r, u, false);
    if (r.grade >= 32) Z += below((99 - a) / 16 + 2);
  }
  r.o += std::min(Z, r.o);
  if (low && V > 7168 && chance(a - 40)) r.o = 12 * r.o / 10;
  u = falling_ball_loss(u);
  if (!chance(a - 20)) {
    const std::int32_t w = below(99 - a);
    l += below(l * w / 1000);
  }
  l = std::min(l, 22528);
  // 12. The speed that meets the run.
  const std::int32_t bS = search_kick_speed_for_receiver(k, R, r.d, r.t, u, l, h, S + V / 4, V, fr(L), r.o, 1);
  keep_inside_touch_line(r, 8473, 256);
  // 13. The speed error.
  std::int32_t m;
  const std::int32_t entry = k->entry_speed;
  if (low) {
    if (kicker_under_pressure(k)) m = 2 * below(99 - a) - r.b + 199;
    else m = below(99 - a);
  } else {
    if (kicker_under_pressure(k) || (!chance(a - 10) && entry > 6400 - r.h12)) m = 2 * below(198 - a - r.q) - r.b + 199;
    else m = below(297 - 2 * a - r.q);
  }
  if (!r.strong) m += ability_bonus_amount(k, 100);
  if (r.nlt) m += below(99 - a) + 50;
  const std::int32_t E = low ? 6400 : 4352;
  if (entry > E - r.h12) m += (entry + r.h12 - E) / 32;
  if (!chance(r.rel - 50) || !chance(a)) m += 2 * (r.grade + (r.nlt ? 30 : 0));
  if (r.motion == 774 || r.motion == 775) m += 100;
  std::int32_t U = low ? (kick_contact_window(k) * m / 16) * bS / 28672 : bS * m / 28672;
  U = std::min(U, 500);
  // 14. Speed and loft.
  if (r.strong && chance(p - 40) && !r.fb) {
    r.Q = low ? bS * (1000 + spread(U / 2)) / 1000 : bS * (1000 + below(U / 4)) / 1000;
  } else {
    r.Q = low ? bS * (1000 - below(U)) / 1000 : bS * (1000 - below(U / 4)) / 1000;
  }
  r.o = r.o * (1000 + spread(U / 2)) / 1000;
  g_ball_play.last_kick_kind = low ? kLastKickIntoRun : kLastKickLofted;
  r.Xd = V;
}

// The per-motion limits of the launch speed.
void limit_by_motion(Release& r) {
  std::int32_t& Q = r.Q;
  const std::int32_t c = std::abs(r.o) * kLiftToVertical / 4;
  float& clock = g_loose_ball.frames_since_touch;
  MotionPlayer* mp = motion_player_of(*r.k);
  const auto slow_rate = [&]() {
    if (mp) mp->rate = kSlowRate * g_motion_table.base_rate;
  };
  const auto hurry = [&](int entry) { clock -= static_cast<float>(st(entry)); };
  const auto as_208 = [&]() { Q = std::min(Q, r.kind == 5 ? 28672 : 24576); };
  const auto as_223 = [&]() { Q = std::min(Q, r.kind == 5 ? 24576 : 18944); };
  const std::uint16_t m = r.motion;
  if (is(m, {11, 203, 236})) {
    Q = std::min(Q, 20992);
  } else if (is(m, {37, 220, 222, 254, 305, 360, 445, 549, 584, 585})) {
    Q = std::min(Q, 19968);
  } else if (is(m, {179, 181, 397})) {
    Q = std::min(Q, 16384);
    hurry(4);
  } else if (m == 180) {
    Q = std::min(Q, 17408);
    hurry(4);
  } else if (is(m, {201, 580})) {
    Q = std::min(Q, 32768 - c);
  } else if (is(m, {207, 213, 216, 217})) {
    Q = std::min(Q, 30720 - c);
  } else if (m == 226) {
    Q = std::min(Q, 28672 - c);
  } else if (is(m, {208, 209, 215, 224, 225, 227})) {
    as_208();
  } else if (is(m, {231, 517})) {
    Q = kick_power_against_ball(r.k, Q, r.o, 10240, 6144);
    as_208();
  } else if (is(m, {223, 229, 230, 446})) {
    as_223();
  } else if (m == 687) {
    hurry(2);
    if (r.strong) Q = std::min(Q, 24576);
    else as_223();
  } else if (m == 232) {
    Q = std::min(Q * 8 / 5, 12288);
  } else if (m == 395) {
    if (Q < 12288) {
      Q = 12288;
      slow_rate();
    } else if (Q > 22528) {
      Q = 22528;
    }
  } else if (is(m, {396, 399, 515, 563, 773, 774, 776, 778})) {
    const std::int32_t base = igap(r.d, g_ball.m.direction) >= 112 ? 25600 : 22528;
    Q = std::min(Q, 10 * pct(r.k, kShotPower, 30) + base);
  } else if (is(m, {449, 775, 777, 779})) {
    Q = std::min(Q, 23552);
  } else if (is(m, {457, 835, 870})) {
    Q = kick_power_against_ball(r.k, Q, r.o, 4096, 6144);
  } else if (m == 577) {
    if (Q > 12288) Q = std::max(std::min(Q, g_ball.m.speed * 8 / 5), 12288);
    else if (Q < 12288) slow_rate();
    hurry(4);
  } else if (m == 578) {
    Q = std::clamp(Q, 10240, 20480);
    if (Q < 12288) slow_rate();
    hurry(4);
  } else if (is(m, {838, 844})) {
    Q = std::min(kick_power_against_ball(r.k, Q, r.o, 2048, 6144), 16384);
  } else {
    Q = std::min(Q, 29696 - c);
  }
}

void post_pass(Release& r) {
  MatchPlayer* k = r.k;
  const std::uint8_t rcv = receiver_or_none(k->receiver);
  if (r.kind == 3 || r.kind == 7) {
    post_pass_event(k, rcv, kPassEventCross, 1);
    set_ball_state(kBallSetPieceKick);
    flag_markers_of(rcv);
    hold_ball_landing_point();
    return;
  }
  if (r.kind == 5) {
    set_ball_state(kBallControlled);
    g_ball.arrival_frames = 1;
    post_pass_event(k, rcv, player_zone_code(kNoPlayer) == 4 ? kPassEventLong : kPassEventPlain, 0);
    return;
  }
  std::uint8_t code = r.kind == 1 ? 4 : r.kind == 2 ? 2 : r.kind == 4 ? 3 : 1;
  if (r.R && (r.R->action_state == kActKickRun || r.R->action_state == kActKickRunOther) && r.R->sub_state >= sub_code(KickRunStep::kFollowStart) && r.R->sub_state <= sub_code(KickRunStep::kFollowRun))
    code = 3;
  switch (get_game_state(1) & 0xff) {
    case kSituationFreeKick: code = 12; break;
    case kSituationCorner: code = 16; break;
    case kSituationGoalKick: code = 10; break;
    default: break;
  }
  post_pass_event(k, rcv, code, 1);
  set_ball_state(kBallSetPieceKick);
  flag_markers_of(rcv);
}

void launch(Release& r) {
  MatchPlayer* k = r.k;
  // 1. The claim delay.
  float clock = -static_cast<float>(st(2));
  if (r.nlt) clock -= static_cast<float>(fr(below(3)));
  g_loose_ball.frames_since_touch = clock;
  // 2-4. Motion limits, side spin, spin.
  limit_by_motion(r);
  const int mirror = mirror_of(k);
  if (record_flags(motion_record(r.motion)) & 2) g_ball.m.curl_side = static_cast<std::uint8_t>(mirror);
  else if (igap(r.d, k->facing) > 24)
    g_ball.m.curl_side = static_cast<std::uint16_t>(r.d - k->facing) <= 0x8000 ? 1 : 0;
  else g_ball.m.curl_side = static_cast<std::uint8_t>(mirror ? 0 : 1);
  g_ball.m.curl = static_cast<std::uint16_t>(88 + below(40));
  g_ball.m.spin = r.t;
  g_ball.m.y = pred_y(0);
  // 5. Launch.
  const std::int64_t xd = r.Xd;
  const std::uint32_t xd2 = static_cast<std::uint32_t>(std::min<std::int64_t>(xd * xd, 0xffffffffLL));
  launch_ball(k, curve_corrected_direction(k, r.d, r.Q, r.o, xd2), r.Q, r.o, 0);
  set_ball_contact_part(k);
  g_ball_play.camera_cue_frames = st(8);
  g_ball.m.flight_state = kKickedFlight;
  // 6. The pass event.
  post_pass(r);
  // 7. Bookkeeping.
  g_ball_play.touch_run = 0;
  match_output().match_sound_cue(kMatchCueSetPieceKick);
  meeting_fields::ball_contact_mode(k) = kAfterKick;
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
  k->receiver = r.R ? r.R->id : receiver_or_none(k->receiver);
  k->kick_distance = r.Xd;
  // Only the set piece's own kick, once its take set-up has placed the
  // taker and the ball, sets play running again: a kick from open play
  // that lands in the first frames of the stoppage leaves the restart as
  // it is.
  const int situation = get_game_state(1) & 0xff;
  if ((situation == kSituationFreeKick || situation == kSituationCorner || situation == kSituationGoalKick) &&
      restart_set_up_done())
    resume_play_from_set_piece();
}

// The ball ahead of the ball's predicted point by X along d, with the side's
// pair sent at it.
void plain_target(Release& r) {
  g_pass_aim_point.aim_point_x = static_cast<std::int32_t>(pred_x(0)) + dir_step_x(r.d, r.X);
  g_pass_aim_point.aim_point_z = static_cast<std::int32_t>(pred_z(0)) + dir_step_z(r.d, r.X);
}

MatchPlayer* partner_of(const MatchPlayer* k) {
  const std::uint8_t id = pressing_partner(k);
  return names_player(id) ? &player_by_id(id) : nullptr;
}

}  // namespace

void kick_release(MatchPlayer* k) {
  Release r;
  r.k = k;
  r.kind = r.kind_in = k->kick_kind;
  r.aim = k->kick_aim_angle;
  r.motion = motion_of(k);
  r.nlt = (k->kick_state_byte & 1) != 0;
  r.fb = k->contact_flag != 0;
  r.strong = mirror_of(k) == static_cast<int>(squad_ability_bits(squad_player_of(*k), 0, 0, 1));
  r.a = pct(k, kAccuracy, 30);
  r.p = pct(k, kKickPower, 50);
  r.b = pct(k, kBalance, 50);
  r.q = pct(k, kLofting, 40);
  r.k21 = pct(k, kCrossing, 50);
  r.s = raw(k, kComposure);
  r.F = foot_power_factor(k);
  r.h12 = 12 * k->speed_cap;
  r.grade = k->action_param_a;
  // 1. Receiver and relation.
  if (names_player(k->receiver)) {
    r.R = &player_by_id(k->receiver);
    r.rel = team_relation_byte(k, r.R) + 1;
  } else if (r.kind != 5 && r.kind != 8) {
    r.kind = kNoReceiverKind;
  }
  k->kick_kind = static_cast<std::uint8_t>(r.kind);
  const int side = k->side & 1;
  // 2. Target and distance by kind.
  switch (r.kind) {
    case 1:
    case 3:
    case 4:
    case 7: {
      if (is(r.motion, {397, 774, 775})) r.kind = 1, k->kick_kind = 1;
      r.tx = r.Tx(), r.tz = r.Tz();
      r.X = trunc_dist(g_ball.m.x, g_ball.m.z, r.tx, r.tz);
      r.G = static_cast<std::int32_t>(std::min<std::uint32_t>(dist_sq_int(r.tx, r.tz, kGoalLineX * r.sign(), 0.0f), 0x7fffffffu));
      const std::uint16_t N = kick_direction_search(k, r.aim, r.X, 0);
      r.D0 = toward(N, r.aim, turn_for_distance(r.X, 2048, 4096));
      raise_dev(r, r.D0);
      if (r.kind == 3 || r.kind == 7) r.X -= std::min(r.X / 4, 64 * r.dev());
      lead_error_model(r);
      break;
    }
    case 5: {
      const std::int32_t z = static_cast<std::int32_t>(std::fabs(k->z));
      r.X = z > k->kick_distance ? k->kick_distance : std::max(z, 2048);
      r.d = kick_aim_window(k, r.aim);
      r.t = 256 - below(512);
      const std::int32_t least = below(8192) + 2 * r.p + 14336;
      r.Q = std::min(search_kick_speed_for_range(k, r.X, least, r.t), 29696);
      plain_target(r);
      g_pass_aim_point.aim_point_x -= static_cast<std::int32_t>(384.0f * r.sign());
      r.o = kick_loft_for_distance(k, r.X, 480);
      set_pressing_pair_facing_point(k, side, static_cast<float>(g_pass_aim_point.aim_point_x),
                                     static_cast<float>(g_pass_aim_point.aim_point_z), 0);
      r.R = partner_of(k);
      g_match_clock.wait_frames = 0;
      r.Xd = r.X;
      break;
    }
    case 6:
    case 8: {
      std::uint16_t dir;
      if (r.kind == 8) {
        r.X = k->kick_distance;
        dir = r.aim;
        const std::int32_t off = igap(r.aim, kGuideDirection);
        r.last() = off <= 32 ? 512 : 0;
        r.Q = std::min(search_kick_speed_for_range(k, r.X, r.X + 16 * off + 7168, 0), 30720);
      } else {
        r.X = kPlainDistance;
        r.Q = kPlainSpeed;
        if ((get_game_state(1) & 0xff) == kSituationOpenPlay)
          dir = toward(kick_direction_search(k, r.aim, kPlainDistance, 0), r.aim, 4096);
        else dir = g_ball.m.direction;
      }
      r.o = kick_loft_for_distance(k, r.X, 384);
      if (r.kind == kNoReceiverKind && (r.kind_in == 3 || r.kind_in == 7)) {
        const std::int32_t div = below(1024) + 2048;
        r.o += r.X / div;
        r.o += below(16) + 16;
        r.o = std::clamp(r.o, 32, 80);
      }
      r.d = kick_aim_window(k, dir);
      r.t = 256 - below(512);
      plain_target(r);
      choose_pressing_pair_for_point(side, static_cast<float>(g_pass_aim_point.aim_point_x),
                                     static_cast<float>(g_pass_aim_point.aim_point_z), 1, 0);
      r.R = partner_of(k);
      r.Xd = r.X;
      break;
    }
    default: {
      // Kinds 2 and 9 at the receiver himself; the rest at the target point.
      MatchPlayer* R = r.R;
      r.wanted = r.aim;
      r.tx = r.Tx(), r.tz = r.Tz();
      if ((r.kind == 2 || r.kind == 9) && R->speed < 5888 - r.h12) {
        if (R->ball_dist >= 1024 && igap(R->move_angle, kGuideDirection) > 48) {
          r.tx = R->x, r.tz = R->z;
        } else {
          const float lead = static_cast<float>(static_cast<std::int32_t>(R->ball_dist) / 128);
          r.tx = R->x + R->vx * lead, r.tz = R->z + R->vz * lead;
        }
        r.wanted = angle_to_point(pred_x(0), pred_z(0), r.tx, r.tz);
      }
      r.X = trunc_dist(pred_x(0), pred_z(0), r.tx, r.tz);
      if (r.kind == 2 || r.kind == 9) r.last() = 0;
      pass_error_model(r);
      break;
    }
  }
  launch(r);
}
