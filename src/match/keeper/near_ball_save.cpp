// The near-ball save test, gate by gate (the numbers are the steps of the
// header's outline, in the order the test runs them). Terms: n the
// look-ahead (12 frames at 60 Hz); P(f) the predicted ball at frame f; C =
// (X, Y, Z) the point where the ball crosses his line, or P(n) when it
// stays in front of it; s = +1 for side 0, -1 for side 1; H his body
// height; b his pace penalty (each cap 4352 - 12 b and so on); G(k) his
// reaction allowance; d1 and d2 the squared distances to C from where he
// will be after n frames and from where he is; heights negative upward.
#include "match/keeper/near_ball_save.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/save_choices.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/motion_player.h"

namespace {

using namespace action_local;
namespace kf = keeper_fields;

constexpr int kContactFrame = 12;
constexpr std::uint32_t kNearSq = 768u * 768u;
constexpr float kBoxDepthX = 9305.0f;
constexpr float kSteepX = 13593.0f, kFarBehindX = 13721.0f;
constexpr float kPostsHalfWidth = 939.0f, kBarY = -624.0f;
constexpr std::uint16_t kStumbleStep = 915;
constexpr std::uint8_t kStepAsideSub = 7;
constexpr std::uint16_t kPunchLow = 614, kPunchMid = 615, kPunchHigh = 616;
constexpr std::uint16_t kTrap = 944, kTrapLow = 945, kTrapSide = 946, kTrapSideLow = 947;
constexpr std::uint16_t kPickUp = 353, kRunPickUp = 346, kLowPickUp = 941, kSlideBlock = 979, kSlideSide = 980;
// The keeper's chance byte (a percentage) has no writer yet.
constexpr std::int32_t kKeeperChance = 0;

std::int32_t grace(const MatchPlayer* k, std::int32_t v) { return fr(v - ability_grade(k)); }
bool since_below(const MatchPlayer* k, std::int32_t v) { return ball_free_frames() < static_cast<float>(grace(k, v)); }
bool owned() { return g_ball_play.ball_owner != 0; }
// -H x c / base (a height), and (H x c / base)^2.
float hgt(const MatchPlayer* k, std::int32_t c, std::int32_t base) { return kf::reach_level(k, c, base); }
std::int64_t rsq(const MatchPlayer* k, std::int32_t c, std::int32_t base) { return kf::reach_sq(k, c, base); }
std::uint32_t clip_sq(std::int64_t v) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xffffffff)); }
const MatchPlayer* opposing_active(const MatchPlayer* k) {
  return player_if_any(g_active_player_pair[(k->side & 1) ^ 1].active);
}
float frame12_height(MatchPlayer* k, std::uint16_t m) {
  const std::uint8_t mirror = mp_of(k) ? mp_of(k)->mirror : 0;
  return keeper_contact_point(k, m, kContactFrame, k->wanted_angle, mirror).y;
}

// Everything the branches read, worked out once.
struct Look {
  std::int32_t n = 0;
  int f = 0;
  float s = 1.0f;
  SaveStarterValues v;
  std::int64_t d1 = 0;
  std::int64_t limit = 0;  // L
  std::int32_t r = 0;      // the body reach
  float cn_x = 0.0f;       // Cn = P(n + 1)
};

// Into state 135 with the chosen motion, its mirror and the run.
bool meet(MatchPlayer* k, const Look& l, std::uint8_t state = kActKeeperMeet) {
  prepare_meeting_run(k, l.n);
  k->collision_class = 0;
  enter_state(k, state, kSubEntry);
  return true;
}

std::uint8_t closer_mirror(MatchPlayer* k, std::int32_t n) {
  return closer_contact_variant(k, static_cast<std::uint16_t>(kf::keeper_motion(k)), kContactFrame, k->wanted_angle, n);
}

// The gather of the wide table, and the narrow one when that does not meet
// the ball (it must then give another motion).
bool gather_that_meets(MatchPlayer* k, std::int32_t n) {
  kf::keeper_motion(k) = 255;
  choose_gather_motion(k, n, true);
  const std::int32_t first = kf::keeper_motion(k);
  if (keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return true;
  choose_gather_motion(k, n, false);
  return kf::keeper_motion(k) != first && keeper_motion_meets_ball(k, n, closer_mirror(k, n));
}

// The punch whose contact height is nearer the crossing height (616 on a
// tie).
void choose_punch(MatchPlayer* k, float y) {
  const float h615 = frame12_height(k, kPunchMid), h616 = frame12_height(k, kPunchHigh);
  kf::keeper_motion(k) = std::fabs(h616 - y) <= std::fabs(h615 - y) ? kPunchHigh : kPunchMid;
}

// The body trap: the sideways pair when the aim lies well off his bearing
// to the ball and the point is not at hand.
void choose_trap(MatchPlayer* k, const Look& l, std::int64_t side_d) {
  const float y = l.v.y;
  const float h944 = frame12_height(k, kTrap), h945 = frame12_height(k, kTrapLow);
  const std::uint32_t g = gap(k->wanted_angle, angle_to_point(k->x, k->z, pred_x(l.n), pred_z(l.n)));
  const bool sideways = g >= 16 && g <= 112 && side_d > 0x6400;
  const bool upper = y < h945 - 40.0f || std::fabs(y - h944) < std::fabs(y - h945);
  kf::keeper_motion(k) = upper ? (sideways ? kTrapSide : kTrap) : (sideways ? kTrapSideLow : kTrapLow);
}

bool ball_goes_in_behind(const Look& l) {
  return l.s * pred_x(st(0)) > -kGoalLineX && l.s * l.v.x < -kGoalLineX;
}

// A. A low ball.
bool low_ball(MatchPlayer* k, const Look& l) {
  const SaveStarterValues& v = l.v;
  const float s = l.s;
  const std::int64_t body = rsq(k, 384, 183);
  if (v.d2 < l.limit || v.d2 < rsq(k, 224, 180) || v.g_c < 40) {
    if (get_game_state(1) == kSituationOffside && opponent_gap_to_ball_path(k, l.n) > 1024u * 1024u) {
      enter_state(k, kActEaseOff, kStepAsideSub);
      return false;
    }
    return try_keeper_gather_late(k, v);
  }
  if (v.d2 > rsq(k, 480, 180) && v.d2 > static_cast<std::int64_t>(l.r) * l.r && v.g_18 >= 48) return false;
  if (!owned() && since_below(k, 20) && v.d2 < body) return false;
  const std::uint16_t look = kf::keeper_look_angle(k);
  if ((gap(k->facing, look) <= 16 && ball_speed() < 0x1400) || v.d2 < rsq(k, 224, 180)) return false;
  if (!owned() && (since_below(k, 11) || (since_below(k, 15) && v.d2 < body))) return false;
  if (gap(k->facing, look) > 63) return false;
  if (k->speed > pace_limit(k, 4352) && gap(k->move_angle, v.a_c) > 4 && v.g_n >= 45 &&
      gap(k->move_angle, v.a_n) < gap(k->move_angle, v.a_c))
    return try_keeper_gather_late(k, v);
  std::uint32_t q = since_below(k, 15) ? 64 : 68;
  if (ball_free_frames() >= static_cast<float>(fr(40)) && k->speed >= 4352 && ball_speed() < 0x5000 &&
      gap(k->facing, k->move_angle) <= 32)
    q += static_cast<std::uint32_t>(k->speed / 192);
  if (s * pred_x(st(0)) >= -13529.0f && (std::fabs(l.cn_x) >= 13529.0f || v.g_c <= q)) {
    dive_set_up(k, v);
    const bool far_fast = v.d2 >= rsq(k, 480, 183) && ball_speed() >= 0x5000;
    enter_state(k, far_fast ? kActKeeperDiveLow : kActKeeperCrossDive, kSubEntry);
    return true;
  }
  return try_keeper_gather_late(k, v);
}

// B. A ball at middle height.
bool middle_ball(MatchPlayer* k, const Look& l) {
  const SaveStarterValues& v = l.v;
  const std::int32_t n = l.n;
  if (v.d2 >= l.limit && v.d2 >= rsq(k, 224, 180) && v.g_c >= 40 && v.g_c < 96) return try_keeper_side_dive(k, v);
  if (!owned() && since_below(k, 20)) return false;
  keeper_choose_aim(k, n);
  const int kind = keeper_meeting_kind(k, clip_sq(v.d2));
  const bool attacker_on_path = opponent_gap_to_ball_path(k, n) < 0x19000u;
  if (kind != 0) {
    if (kind == 1 && pred_y(n) < frame12_height(k, kTrap) - 56.0f) return false;
    choose_trap(k, l, l.d1);
    if (kind == 2 || attacker_on_path) choose_punch(k, v.y);
    if (!keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return false;
    return meet(k, l);
  }
  if (v.y <= hgt(k, 295, 180)) {
    if (attacker_on_path) {
      choose_punch(k, v.y);
      if (!keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return false;
    } else if (!keeper_running_at_aim(k, clip_sq(v.d2))) {
      if (!gather_that_meets(k, n)) return false;
    } else {
      if (k->speed < (320 - k->speed_cap) * 12) return false;
      k->wanted_angle = v.a_c;
      if (!choose_stoop_motion(k, v.y, n)) return false;
      if (!keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return false;
    }
    if (!keeper_reaction_time_ok(k)) return false;
    return meet(k, l);
  }
  if (keeper_running_at_aim(k, clip_sq(v.d2)) && choose_stoop_motion(k, v.y, n) &&
      keeper_motion_meets_ball(k, n, closer_mirror(k, n)))
    return meet(k, l);
  if (k->speed > pace_limit(k, 4352)) return false;
  if (k->ball_dist_sq > 256u * 256u && gap(ball_dir(), k->ball_angle) <= 16) return false;
  if (!gather_that_meets(k, n) || !keeper_reaction_time_ok(k)) return false;
  const auto m = static_cast<std::uint16_t>(kf::keeper_motion(k));
  if (m >= 960 && m <= 962 && ball_free_frames() <= static_cast<float>(st(24))) return false;
  const KeeperContactPoint c = keeper_contact_point(k, m, kContactFrame, k->wanted_angle, mp_of(k) ? mp_of(k)->mirror : 0);
  if (kf::dist_sq_wide(c.x, c.z, pred_x(n), pred_z(n)) > 2560ll * 2560ll &&
      gap(k->wanted_angle, angle_to_point(k->x, k->z, pred_x(n), pred_z(n))) <= 32) {
    if (!choose_stoop_motion(k, v.y, n) || !keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return false;
  }
  return meet(k, l);
}

// C.6 and C.8: the pick-up at his feet (159) or a gather (135); a pick-up
// that does not meet the ball tries the dive at the crossing.
bool high_gather(MatchPlayer* k, const Look& l, bool trap_kind) {
  const SaveStarterValues& v = l.v;
  const std::int32_t n = l.n;
  if (l.f != n || ball_goes_in_behind(l)) return false;
  if (!trap_kind && keeper_running_at_aim(k, clip_sq(v.d2))) {
    if (!choose_stoop_motion(k, v.y, n)) return false;
  } else {
    kf::keeper_motion(k) = 255;
    choose_gather_motion(k, n, true);
  }
  if (!trap_kind && !keeper_reaction_time_ok(k)) return false;
  if (static_cast<std::uint16_t>(kf::keeper_motion(k)) == kPickUp) {
    if (gap(k->facing, k->wanted_angle) > 63) return false;
    const std::int32_t pspeed = g_ball.prediction.speed[prediction_frame(n)];
    std::uint16_t m = 0;
    if (!trap_kind) {
      m = pspeed <= 0x5800 ? (v.d2 > 0x63ff ? kLowPickUp : kPickUp) : (v.d2 > 0x3fff ? kSlideSide : kSlideBlock);
    } else if (pspeed <= 0x5800 && ball_free_frames() > static_cast<float>(grace(k, 24))) {
      const bool running = k->speed > pace_limit(k, 4352) && gap(k->facing, k->move_angle) <= 32;
      m = v.d2 < 0x400 ? kPickUp : running ? kRunPickUp : kLowPickUp;
    } else {
      m = v.d2 > 0x2400 ? kSlideSide : kSlideBlock;
    }
    kf::keeper_motion(k) = m;
    if (keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return meet(k, l, kActKeeperLowPickUp);
    return !trap_kind && try_keeper_dive_at_crossing(k, v);
  }
  if (!keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return !trap_kind && try_keeper_dive_at_crossing(k, v);
  return meet(k, l);
}

// C. A high ball.
bool high_ball(MatchPlayer* k, const Look& l) {
  const SaveStarterValues& v = l.v;
  const std::int32_t n = l.n;
  const float s = l.s;
  if (early_in_fall_motion(k)) return false;
  if (v.y < hgt(k, 688, 183) && (v.y <= hgt(k, 864, 183) || k->own_goal_dist_sq >= 1536u * 1536u)) return false;
  if (v.g_c >= 40 && v.g_c <= 96 && v.d2 >= l.limit && v.d2 >= rsq(k, 224, 180)) return try_keeper_dive_at_crossing(k, v);
  const float jump = keeper_jump_reach(k);
  if (v.y < jump - 28.0f && (s * v.x > -13353.0f || ball_speed() > 0x800)) return false;
  if (!owned() && since_below(k, 20)) return false;
  k->collision_class = 0;
  const int kind = keeper_meeting_kind(k, clip_sq(v.d2));
  if (kind == 0 && v.y <= hgt(k, 535, 180)) {
    if (ball_speed() < 0x1400 && v.y < jump) return false;
    return high_gather(k, l, false);
  }
  if (kind == 0) {
    keeper_choose_aim(k, n);
    if (v.d2 <= 0x10000 && (gap(k->facing, k->move_angle) > 16 || k->speed <= pace_limit(k, 5888))) {
      if (!gather_that_meets(k, n)) return false;
    } else if (keeper_running_at_aim(k, clip_sq(v.d2))) {
      if (!choose_stoop_motion(k, v.y, n) || !keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return false;
    } else if (v.d2 > rsq(k, 224, 180)) {
      return try_keeper_dive_at_crossing(k, v);
    } else if (!gather_that_meets(k, n)) {
      return false;
    }
    if (!keeper_reaction_time_ok(k)) return false;
    return meet(k, l);
  }
  keeper_choose_aim(k, n);
  const float h944 = frame12_height(k, kTrap);
  const std::uint32_t path_gap = opponent_gap_to_ball_path(k, n);
  if (pred_y(n) < h944 - 64.0f || s * v.x >= -9369.0f) {
    if (v.d2 <= 0x31000 && l.limit < 0x31000) return high_gather(k, l, true);
    const bool room = k->speed <= k->top_speed - 256 && v.d2 >= 1280ll * 1280ll &&
                      (path_gap > 512u * 512u || gap(kf::keeper_look_angle(k), v.a_c) <= 64);
    if (room) {
      if (!keeper_running_at_aim(k, clip_sq(v.d2)) || !choose_stoop_motion(k, v.y, n)) return false;
    } else {
      kf::keeper_motion(k) = kPunchLow;
    }
    if (!keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return false;
    return meet(k, l);
  }
  if (pred_y(st(0)) < -648.0f && s * pred_x(n) < -13449.0f) return false;
  const bool far_attacker = path_gap >= 1024u * 1024u;
  bool punch = gap(kf::keeper_look_angle(k), v.a_c) > 64;
  if (punch && kind == 1 && far_attacker && match_random_chance(kKeeperChance)) punch = false;
  if (punch) {
    kf::keeper_motion(k) = kPunchLow;
  } else if (!(keeper_running_at_aim(k, clip_sq(v.d2)) && choose_stoop_motion(k, v.y, n))) {
    choose_trap(k, l, kf::dist_sq_wide(k->x, k->z, pred_x(n), pred_z(n)));
  }
  if (!keeper_motion_meets_ball(k, n, closer_mirror(k, n))) return false;
  return meet(k, l);
}

}  // namespace

namespace {

bool near_ball_save(MatchPlayer* k) {
  Look l;
  const std::int32_t n = fr(12);
  l.n = n;
  l.s = kf::s_of(k);
  const float s = l.s;
  const std::int32_t b = k->speed_cap;
  const std::uint16_t look = kf::keeper_look_angle(k);
  const bool watch = kf::keeper_shot_alert(k) != 0;
  // 1. Nearness.
  if (kf::dist_sq_wide(k->x, k->z, pred_x(n), pred_z(n)) >= kNearSq) return false;
  // 2. The crossing point, inside his area.
  int f = n;
  if (std::fabs(pred_x(n)) > kGoalLineX) {
    for (int i = st(6); i < n; ++i) {
      if (std::fabs(pred_x(i)) >= kGoalLineX) {
        f = i;
        break;
      }
    }
  }
  l.f = f;
  SaveStarterValues& v = l.v;
  v.x = pred_x(f);
  v.y = pred_y(f);
  v.z = pred_z(f);
  if (std::fabs(v.z) > kBoxHalfWidth || std::fabs(v.x) < kBoxDepthX) return false;
  // 3. His own touch.
  const float since = ball_free_frames();
  if (newest_toucher() == k->id && since <= static_cast<float>(grace(k, 15))) return false;
  // 4. A steeply crossing ball: fresh, under the bar, between the posts.
  if (std::fabs(v.x) > kSteepX) {
    if (!since_below(k, 15) || std::fabs(pred_x(st(2))) > kSteepX) return false;
    if (std::fabs(pred_x(n) / 2.0f) > kGoalLineX && std::fabs(v.x) > kFarBehindX) return false;
    if (v.y < kBarY || std::fabs(v.z) > kPostsHalfWidth || gap(k->facing, look) > 87) return false;
  }
  // 5. Where he will be, and the distances to C.
  float ex = k->x + k->vx * static_cast<float>(n), ez = k->z + k->vz * static_cast<float>(n);
  const std::int32_t run_cap = pace_limit(k, 6400);
  if (k->speed > run_cap) {
    const auto step = static_cast<std::int32_t>(static_cast<float>(run_cap) / 256.0f * 12.0f);
    ex = k->x + static_cast<float>(dir_step_x(k->move_angle, step));
    ez = k->z + static_cast<float>(dir_step_z(k->move_angle, step));
  }
  l.d1 = kf::dist_sq_wide(ex, ez, v.x, v.z);
  v.d2 = kf::dist_sq_wide(k->x, k->z, v.x, v.z);
  const float cn_x = pred_x(n + 1), cn_z = pred_z(n + 1);
  l.cn_x = cn_x;
  v.next_abs_x = std::fabs(cn_x);
  const MatchPlayer* o = opposing_active(k);
  // 6. Running past the point.
  if (std::fabs(v.x) < 9497.0f && k->speed > 2560 && std::fabs(ex) < kBoxLineX && std::fabs(k->x) > std::fabs(v.x) &&
      std::fabs(cn_x) > std::fabs(v.x) && (!o || kf::dist_sq_wide(o->x, o->z, v.x, v.z) > 768ll * 768ll))
    return false;
  // 7. The bearings to C and to the ball one frame on.
  v.a_c = angle_to_point(k->x, k->z, v.x, v.z);
  if (k->speed > pace_limit(k, 4864) && gap(v.a_c, k->move_angle) > 95) return false;
  v.g_c = gap(v.a_c, ball_dir());
  if (gap(look, ball_dir()) <= 32 && watch && s * pred_x(n / 2) > -kGoalLineX && s * cn_x < -kGoalLineX) v.g_c = 51;
  v.a_n = angle_to_point(k->x, k->z, cn_x, cn_z);
  v.g_n = gap(v.a_n, ball_dir());
  // 8. The reach limit L.
  const bool mid_band = v.y <= hgt(k, 295, 180) && v.y > hgt(k, 476, 180);
  if (mid_band) {
    if (since >= static_cast<float>(fr(40)) && gap(v.a_c, k->facing) <= 16 && k->speed >= pace_limit(k, 4096))
      l.limit = ball_speed() <= 0x6800 ? 0x38400 : 0x9000;
    else
      l.limit = motion_of(k) == kStumbleStep || k->speed < 0x400 ? 0x6400 : 0x9000;
  } else if (k->speed <= pace_limit(k, 4096) || (ball_speed() >= 0x3000 && gap(ball_dir(), look) <= 95)) {
    l.limit = 0x9000;
  } else {
    l.limit = pred_y(n) > hgt(k, 520, 180) && gap(v.a_c, k->facing) <= 16 && gap(v.a_c, k->move_angle) <= 16 ? 0x31000
                                                                                                         : 0x24000;
  }
  if (l.d1 > rsq(k, 384, 180) && l.d1 > l.limit && since > static_cast<float>(fr(48))) return false;
  // 9. A team-mate nearer the ball.
  const std::uint8_t mate_id = g_active_player_pair[k->side & 1].active;
  const MatchPlayer* m = mate_id != k->id ? player_if_any(mate_id) : nullptr;
  if (m && m->ball_dist_sq < k->ball_dist_sq) {
    const bool in_front = gap(angle_to_point(k->x, k->z, m->x, m->z), look) <= 32;
    const bool mate_nearer = k->dist_sq[m->id] < k->ball_dist_sq || gap(look, ball_dir()) <= 96;
    if (k->speed < pace_limit(k, 4864) && m->speed < pace_limit(m, 4352) && gap(m->facing, ball_dir()) >= 96 &&
        in_front && !watch && mate_nearer)
      return false;
    if (m->action_state == kActMeetBall && motion_frame_of(m) <= 10.0f) return false;
  }
  // 10. A settled keeper (his settle countdown has run out) with the ball
  // going on past him.
  if (!watch && v.d2 > rsq(k, 480, 183) && (k->speed < pace_limit(k, 4352) || gap(k->ball_angle, v.a_c) > 31) &&
      gap(k->ball_angle, ball_dir()) <= 95)
    return false;
  // 11. The body reach.
  std::int32_t r = k->speed < 0x400 && g_ball.state == kBallDeflected ? 384 : 464;
  if (gap(k->facing, k->move_angle) <= 32) r += k->speed / 64;
  r = scale_by_ability(k, r);
  l.r = r;
  v.r2 = static_cast<std::int64_t>(r) * r;
  if (since > static_cast<float>(grace(k, 12)) && v.d2 > v.r2 && gap(k->facing, look) > 32) return false;
  // 12. The later bearing.
  v.g_18 = gap(angle_to_point(k->x, k->z, pred_x(fr(18)), pred_z(fr(18))), ball_dir());
  if (k->speed > (320 - b) * 12 && gap(k->facing, k->move_angle) <= 32 &&
      gap(k->move_angle, v.a_c) < gap(k->move_angle, v.a_n) && gap(k->move_angle, ball_dir()) >= 33 &&
      gap(k->move_angle, ball_dir()) <= 64 && gap(k->move_angle, v.a_c) <= 16) {
    v.g_c = 51;
    v.g_18 = 51;
  }
  if (l.d1 > rsq(k, 832, 180)) v.g_18 = 128;
  // 13. By the crossing height.
  if (v.y > hgt(k, 176, 180)) return low_ball(k, l);
  if (v.y > hgt(k, 476, 180)) return middle_ball(k, l);
  return high_ball(k, l);
}

}  // namespace

bool keeper_near_ball_save_test(MatchPlayer* k) {
  // The choices write the aim, the motion and the run as they go; a test
  // that starts no save leaves his record and his mirror as they were.
  const MatchPlayer before = *k;
  MotionPlayer* mp = mp_of(k);
  const std::uint8_t mirror = mp ? mp->mirror : 0;
  if (near_ball_save(k)) return true;
  if (k->action_state == before.action_state && k->sub_state == before.sub_state) {
    *k = before;
    if (mp) mp->mirror = mirror;
  }
  return false;
}
