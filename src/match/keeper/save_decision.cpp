#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_table.h"

namespace {

using namespace action_local;
using keeper_fields::keeper_look_angle;
using keeper_fields::keeper_shot_alert;
using keeper_fields::reach_base;
using keeper_fields::dist_sq_wide;
using keeper_fields::s_of;

// Lines of the keeper's end of the pitch (x, side-signed) and of his goal.
constexpr std::int32_t kLine = static_cast<std::int32_t>(kGoalLineX);
constexpr std::int32_t kBehindLine = 13497;
constexpr std::int32_t kBoxOuterX = 13657, kBoxInnerX = 9305, kBoxHalfZ = static_cast<std::int32_t>(kBoxHalfWidth),
                         kBoxHalfZInside = 5128;
constexpr std::int32_t kNearLineX = 13593, kFarBehindX = 13721;
constexpr std::int32_t kGoalPostZ = 939;
constexpr std::int32_t kCrossbarY = -624;
constexpr std::uint16_t kStumbleMotion = 295;
// The ball state of a penalty kick on its way (the keeper guesses).
constexpr std::uint16_t kBallStatePenalty = 9;

std::int32_t ti(float v) { return static_cast<std::int32_t>(v); }
std::int32_t ati(float v) { return std::abs(ti(v)); }
float fsince() { return ball_free_frames(); }
bool watching(MatchPlayer* k) { return keeper_shot_alert(k) != 0; }

// Reach measures over the keeper's body height H: Q(k) = (H k / base)^2
// (against squared distances), L(k) = -H k / base
// (against heights, negative upward).
std::int64_t q180(const MatchPlayer* k, std::int32_t c) { return keeper_fields::reach_sq(k, c, 180); }
std::int64_t q183(const MatchPlayer* k, std::int32_t c) { return keeper_fields::reach_sq(k, c, 183); }
float l180(const MatchPlayer* k, std::int32_t c) { return keeper_fields::reach_level(k, c, 180); }
float l183(const MatchPlayer* k, std::int32_t c) { return keeper_fields::reach_level(k, c, 183); }
std::int64_t sq(std::int64_t v) { return v * v; }


// The first player of the other side's active pair, or its second while the
// first is down or getting up.
const MatchPlayer* front_opponent(const MatchPlayer* k) {
  const ActivePlayerPair& pair = g_active_player_pair[(k->side & 1) ^ 1];
  const MatchPlayer* o = player_if_any(pair.active);
  if (o && (o->action_state == kActContactReaction || o->action_state == kActContactFall)) {
    if (const MatchPlayer* second = player_if_any(pair.second)) o = second;
  }
  return o;
}

// The margin of a dive at the ball's path: how far its direction lies off
// the line from the ball to the far post, at most 128.
std::uint32_t dive_margin(const MatchPlayer* k) {
  const float post_z = g_ball.m.z >= 0.0f ? -static_cast<float>(kGoalPostZ) : static_cast<float>(kGoalPostZ);
  const std::uint16_t to_post = angle_to_point(g_ball.m.x, g_ball.m.z, -s_of(k) * kLine, post_z);
  return std::min<std::uint32_t>(gap(ball_dir(), to_post), 128);
}

std::uint16_t pick_from(MatchPlayer* k, const std::uint16_t (&list)[5], std::int32_t height) {
  std::uint16_t best = list[0];
  float best_gap = 0.0f;
  for (int i = 0; i < 5; ++i) {
    const float g = std::fabs(contact_height(k, list[i]) - static_cast<float>(height));
    if (i == 0 || g < best_gap) {
      best = list[i];
      best_gap = g;
    }
  }
  // A low ball far from him: the dive that stretches farther.
  const int t = fr(18);
  if (best == list[0] && pred_y(t) > static_cast<float>(scale_by_ability(k, -496)) &&
      dist_sq_wide(k->x, k->z, pred_x(t), pred_z(t)) > sq(768))
    best = list[1];
  k->turn_step = u16(0x4000 / std::max(1, fr(motion_length(best))));
  return best;
}

}  // namespace

std::uint16_t pick_dive_motion(MatchPlayer* k, std::int32_t height) {
  static constexpr std::uint16_t kDives[5] = {963, 965, 975, 971, 969};
  return pick_from(k, kDives, height);
}

std::uint16_t pick_hurried_dive_motion(MatchPlayer* k, std::int32_t height) {
  static constexpr std::uint16_t kDives[5] = {618, 619, 626, 623, 622};
  return pick_from(k, kDives, height);
}

std::int32_t set_keeper_run_speed(MatchPlayer* k, std::uint16_t motion, std::int32_t wanted, std::int32_t distance,
                                  std::uint16_t direction) {
  const std::int32_t a = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 20));
  const std::int32_t j = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 50));
  // Heights are negative upward: a motion that meets the ball higher leaves
  // him less run.
  const std::int32_t hc = ti(contact_height(k, motion));
  std::int32_t cap;
  if (k->speed >= 3072 && gap(k->move_angle, direction) >= 96) {
    cap = 1536;
  } else if (motion == 621) {
    cap = std::min(std::max(distance + 2 * a, 5 * a + 3072), 5 * a + 6144);
  } else {
    cap = std::min(std::max(7 * a + 2 * hc + distance + 5 * j + 1024, 5 * a + 2 * hc + 4352), 5 * a + hc + 6144);
    if (motion == 431 || motion == 433) cap += 1536;
  }
  if (g_ball.state == kBallStatePenalty) cap += 1536;
  if (distance >= 1536 && gap(direction, k->move_angle) >= 24) cap = std::max(cap * 3 / 4, 5 * a + 3584);
  const std::int32_t w = distance > 3072 && distance - 3072 > wanted ? distance - 3072 : wanted;
  k->speed = std::max(0, std::min(w, cap));
  return k->speed;
}

bool choose_keeper_dive(MatchPlayer* k, std::uint32_t j_in, std::uint32_t i_in, std::uint16_t v, std::uint16_t u) {
  (void)j_in;
  (void)v;
  const std::int64_t I = i_in;
  const int t = fr(18);
  const int g = ability_grade(k);
  const float s = s_of(k);
  const float since = fsince();
  const std::int32_t speed = k->speed, bspeed = ball_speed();
  const std::uint16_t bdir = ball_dir();
  const bool watch = watching(k);
  // A ball already past him.
  if (gap(k->facing, k->move_angle) <= 32 && gap(k->ball_angle, bdir) >= 64 &&
      (since >= static_cast<float>(fr(64)) || bspeed < 12288))
    return false;
  if (motion_of(k) == kStumbleMotion) return false;
  if (!someone_in_possession() && since <= static_cast<float>(st(3))) return false;
  if (dist_sq_wide(k->x, k->z, pred_x(t), pred_z(t)) >= sq(2048)) return false;
  // An opponent in the way who will get there first.
  if (const MatchPlayer* q = front_opponent(k)) {
    const std::int64_t d2 = dist_sq_wide(k->x, k->z, q->x, q->z);
    const std::uint16_t to_q = angle_to_point(k->x, k->z, q->x, q->z);
    if (!watch && speed < pace_limit(k, 5376) && gap(v, to_q) <= 32 && d2 > sq(256) && pred_y(st(16)) > -608.0f &&
        static_cast<std::int64_t>(k->ball_dist_sq) > d2)
      return false;
  }
  // The contact frame: the ball at the look-ahead, or where it reaches his
  // line first.
  int c = t;
  if (since >= static_cast<float>(fr(15 - g))) {
    if (ati(pred_x(t + 1)) > kLine) {
      for (int f = st(4); f < t; ++f) {
        if (ati(pred_x(f)) >= kLine) {
          c = f;
          break;
        }
      }
    }
  } else {
    for (int f = st(4); f < t; ++f) {
      if (ati(pred_x(f)) >= kLine) {
        c = f;
        break;
      }
      if (gap(u, bdir) >= 80 && watch && gap(k->facing, bdir) >= 64) {
        const float fx = static_cast<float>(f);
        const std::uint16_t ac = angle_to_point(k->x + fx * k->vx, k->z + fx * k->vz, pred_x(f), pred_z(f));
        if (gap(ac, bdir) < 64 && gap(v, ac) > gap(v, angle_to_point(k->x, k->z, pred_x(f + 1), pred_z(f + 1)))) {
          c = f;
          break;
        }
      }
    }
  }
  if (st(4) >= t) c = st(4);
  if (c < t - st(8)) return false;
  const float cx = pred_x(c), cy = pred_y(c), cz = pred_z(c);
  const std::int64_t jc = dist_sq_wide(k->x, k->z, cx, cz);
  const std::uint16_t vc = angle_to_point(k->x, k->z, cx, cz);
  // His reaction.
  std::int32_t r = fr(15 - g);
  if (speed >= 1536) r = gap(k->move_angle, vc) <= 32 ? r * 7 / 10 : r * 10 / 7;
  if (!(since > static_cast<float>(r))) return false;
  // Above his reach for a dive (the jump for it is not taken).
  if (cy < l183(k, 704)) return false;
  if (jc < q180(k, 432) || bspeed < 6144) return false;
  // Passing wide of his post.
  if (ati(cx) >= 13449 && ati(k->z) < kGoalPostZ && ati(cz) > kGoalPostZ && std::fabs(cx) > std::fabs(k->x)) return false;
  // He can run to it.
  if (bspeed < 16384 && (jc > q180(k, 656) || cy < l183(k, 600)) && speed >= pace_limit(k, 6400) && ati(cx) < kLine)
    return false;
  if (jc > q183(k, 640) && s * k->target_x < -13337.0f) return false;
  if (watch && bspeed >= 8192 && jc > q183(k, 1024)) return false;
  if ((!watch || bspeed < 8192) &&
      (jc > q180(k, 656) || pred_y(t) < l180(k, 592) || since < static_cast<float>(st(16))))
    return false;
  if (speed > pace_limit(k, 4352) && gap(vc, k->move_angle) >= 48) return false;
  // The side he dives to.
  std::uint8_t b;
  if (gap(u, vc) <= 16 && gap(k->facing, vc) <= 16 && gap(bdir, vc) <= 48)
    b = u16(k->own_goal_angle - vc) <= 0x8000u ? 1 : 0;
  else
    b = u16(vc - u) <= 0x8000u ? 1 : 0;
  const std::uint16_t d = u16(b ? vc - 0x4000 : vc + 0x4000);
  if (gap(k->facing, d) >= 80) return false;
  const std::uint32_t m = std::min<std::uint32_t>(dive_margin(k), 48);
  const std::uint32_t g1 = gap(vc, bdir);
  const bool long_slow = since >= static_cast<float>(fr(80)) && bspeed < 16384;
  const std::uint32_t limit_a = long_slow ? 64 + speed / 512 : (s * pred_x(c + 1) < -13433.0f ? 72 : 64);
  if (g1 > limit_a) return false;
  const std::uint32_t g3 =
      gap(bdir, angle_to_point(k->x + k->vx, k->z + k->vz, pred_x(t + 1), pred_z(t + 1)));
  if (!watch && gap(u, bdir) <= 64 && (g1 < m || g1 < 48)) return false;
  const std::uint16_t vt = angle_to_point(k->x, k->z, pred_x(c + 1), pred_z(c + 1));
  const std::uint32_t limit_b = long_slow ? 63 + speed / 192 : 63;
  if (g1 >= limit_b && g3 > m + 2 && g3 > 50 && I < q180(k, 832) &&
      (I > q180(k, 432) || pred_y(t) < l180(k, 592)) && ati(pred_x(t + 1)) < kLine &&
      (speed < pace_limit(k, 6400) / 2 || I < jc || pred_y(t) < l180(k, 592)))
    return false;
  if (s * pred_x(t + 1) < -kLine && gap(vc, bdir) <= 32 && pred_y(t) < -496.0f) return false;
  // The working gap.
  std::uint32_t w = g1;
  if (watch && speed > pace_limit(k, 4352) && jc < sq(768) && gap(u, bdir) <= 32 && jc > q180(k, 512) &&
      since > static_cast<float>(fr(15 - g)) && g1 <= 32 && s * pred_x(t + 8) < -kLine && pred_y(t + 8) > -688.0f &&
      s * pred_x(t + 1) > -13849.0f)
    w = std::max<std::uint32_t>(49, m + 1);
  const std::uint32_t gm = gap(vc, k->move_angle), gf = gap(k->facing, k->move_angle);
  if (gf <= 16 && speed > pace_limit(k, 4352) && gm >= 16 && gm > gap(k->move_angle, vt)) return false;
  if (speed > pace_limit(k, 3840) && gm <= 16 && w >= 16 && gm < gap(vt, k->move_angle) &&
      gap(k->move_angle, bdir) > 24 && (pred_y(st(0)) < l180(k, 592) || gap(vc, u) <= 80))
    w = 49;
  if (watch && s * pred_x(t + 1) < -kLine && (bspeed < 12288 || gap(u, bdir) <= 48)) w = 49;
  const bool dive_now = w >= m && w >= 48 && w <= 64 + static_cast<std::uint32_t>(speed) / 192;
  if (!dive_now) {
    // The late dive to the ball at the look-ahead.
    if (gap(k->move_angle, bdir) > 48 || gap(u, bdir) > 112 || speed <= pace_limit(k, 4352) || !watch ||
        I <= q183(k, 640))
      return false;
  }
  if (pred_y(t) <= l180(k, 476) && since < static_cast<float>(fr(12 - g))) return false;
  // The dive.
  k->wait_timer = static_cast<std::uint8_t>(std::clamp(fr(std::max(0, g)), 0, 255));
  k->collision_class = 0;
  k->wanted_angle = d;
  keeper_fields::dive_side(k) = gap(bdir, vc) <= 16 ? (u16(vc - d) <= 0x8000u ? 1 : 0) : b;
  keeper_fields::dive_x(k) = static_cast<float>(ti(cx));
  keeper_fields::dive_z(k) = static_cast<float>(ti(cz));
  keeper_fields::dive_height(k) = static_cast<float>(ti(pred_y(t)));
  keeper_fields::hurried(k) = 0;
  keeper_fields::start_frame(k) = 0;
  const float ht = pred_y(t);
  std::uint8_t state = kActKeeperDiveMiddle;
  if (ht > l180(k, 176)) state = kActKeeperDiveLow;
  else if (ht < l180(k, 476)) state = kActKeeperDiveHigh;
  enter_state(k, state, static_cast<std::uint16_t>(KeeperDiveStep::kSetUp));
  return true;
}

bool keeper_save_decision(MatchPlayer* k) {
  const int t = fr(18);
  const int g = ability_grade(k);
  const float s = s_of(k);
  const float since = fsince();
  // The frames he still needs before he can react.
  int n = 0;
  while (n < st(8) && static_cast<float>(fr(15 - g)) > static_cast<float>(n) + since) ++n;
  const std::int32_t cap = pace_limit(k, 6400);
  float cvx = k->vx, cvz = k->vz;
  if (k->speed > cap && k->speed > 0) {
    cvx = cvx * static_cast<float>(cap) / static_cast<float>(k->speed);
    cvz = cvz * static_cast<float>(cap) / static_cast<float>(k->speed);
  }
  const float kx = k->x + static_cast<float>(n) * cvx, kz = k->z + static_cast<float>(n) * cvz;
  float bx = pred_x(t);
  const float bz = pred_z(t), b1x = pred_x(t + 1), b1z = pred_z(t + 1);
  const std::int32_t xt = ati(bx), zt = ati(bz);
  const bool watch = watching(k);
  // Outside his box only the jumps would be tried; they are not taken here.
  // Near the line.
  if (xt > kNearLineX) {
    if (ati(pred_x(st(2))) > kLine && xt > kFarBehindX) return false;
    if (pred_y(t) < static_cast<float>(kCrossbarY)) return false;
    if (zt > kGoalPostZ && !watch) return false;
  }
  // A point behind the line is held just behind it.
  if (s * bx < -static_cast<float>(kBehindLine)) bx = -static_cast<float>(kBehindLine) * s;
  // A ball going out off an opponent: he lets it go and stays where he is.
  const std::uint8_t last = newest_toucher();
  if (ati(pred_x(t + 2)) > kLine && !watch && last >= 1 && last <= 22 && side_of_id(last) != (k->side & 1)) {
    if (ati(k->z) >= 960) {
      g_ball.sim.x = k->x;
      g_ball.sim.z = k->z;
    }
    return false;
  }
  if (ati(bx) > kBoxOuterX || ati(bx) < kBoxInnerX || zt > kBoxHalfZInside) return false;
  if (xt > kBoxOuterX || xt < kBoxInnerX || zt > kBoxHalfZ) return false;
  const std::int64_t J = dist_sq_wide(kx, kz, bx, bz);
  const std::int64_t I = dist_sq_wide(kx + cvx, kz + cvz, b1x, b1z);
  const MatchPlayer* opp = front_opponent(k);
  const std::int64_t O = opp ? dist_sq_wide(opp->x, opp->z, bx, bz) : sq(0x7fff);
  const std::uint16_t u = keeper_look_angle(k);
  const std::uint16_t aim = angle_to_point(kx, kz, b1x, b1z);
  const std::uint32_t gp = gap(aim, ball_dir());
  // Above his reach.
  if (pred_y(t) < l180(k, 864)) return false;
  // Far from him early on: the rush out and the lob save are not taken.
  if ((J > q180(k, 896) || (since <= static_cast<float>(st(4)) && J > q180(k, 640))) &&
      s * pred_x(t - 2) > -static_cast<float>(kLine) && since <= static_cast<float>(fr(48)))
    return false;
  // Just touched, and not coming his way yet.
  if (since < static_cast<float>(fr(7 - g)) && ati(b1x) < kLine && gp > 48 && I < q180(k, 832)) return false;
  // A free ball beside him.
  const bool c1 = (J > I || J > q180(k, 656)) && O > J + 0x40000 &&
                  (J > q180(k, 656) || (J > 4096 && gap(u, ball_dir()) >= 112));
  if (c1 && pred_y(t + 1) > l180(k, 476) && ati(b1x) < kLine && gp > 64) return false;
  // The opponent first.
  if (!watch && opp && J > O && pred_y(t) > -640.0f &&
      gap(u, angle_to_point(k->x, k->z, opp->x, opp->z)) <= 56)
    return false;
  const std::uint16_t v = angle_to_point(k->x, k->z, bx, bz);
  return choose_keeper_dive(k, static_cast<std::uint32_t>(std::min<std::int64_t>(J, 0xffffffff)),
                            static_cast<std::uint32_t>(std::min<std::int64_t>(I, 0xffffffff)), v, u);
}
