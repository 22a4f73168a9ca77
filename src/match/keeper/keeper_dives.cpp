#include "match/keeper/keeper_dives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_body_contact.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/spring_smother.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/save_choices.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

using namespace action_local;
using keeper_fields::keeper_look_angle_word;
using keeper_fields::keeper_shot_alert;
using keeper_fields::keeper_timer;
using keeper_fields::s_of;
namespace kd = keeper_fields;

constexpr std::uint16_t kBallStateDeflected = 11;
constexpr std::uint16_t kBallStatePenalty = 9;
constexpr std::uint16_t kBallStateShotAtHands = 13;
constexpr std::int32_t kDiveReach = 64;
constexpr int kContactFrame = 18;
constexpr int kHandsOutBefore = 2, kHandsOutAfter = 6;
// A hurried dive is aimed this much nearer his line (about 42 degrees).
constexpr std::int32_t kHurriedAim = 7644;
constexpr std::int32_t kOffsetBase = 0x3e00;
constexpr std::int32_t kOffsetSpread = 4096;

// The three dive states differ in a few numbers.
struct DiveKind {
  std::uint8_t state;
  int take_off_frame;
  int brake_landing;  // percent kept a frame while landing
  int brake_slide;    // and while sliding out
};
constexpr DiveKind kMiddle{kActKeeperDiveMiddle, 8, 99, 99};
constexpr DiveKind kHigh{kActKeeperDiveHigh, 7, 99, 90};
constexpr DiveKind kLow{kActKeeperDiveLow, 5, 97, 94};
constexpr DiveKind kCross{kActKeeperCrossDive, 5, 99, 92};
// The sideways dive: the reach within which a hurried dive becomes a late
// one, and the ball speeds that hurry it.
constexpr std::uint32_t kLateDiveReachSq = 0x4c900u;  // 560 squared
constexpr std::int32_t kHurryingBall = 0x3000;
// The sideways dive meets the ball on motion frame 12, with the dives for a
// point within 320 of him or further; a keeper may wait for a better moment
// only while the ball will still be in front of his goal.
constexpr int kCrossContactFrame = 12;
constexpr std::uint32_t kCrossNearSq = 0x19000u;
constexpr float kCrossWaitLineX = 13209.0f;
constexpr std::uint16_t kBallStateShot = 4;
// The dives that lift him the whole way to the point's height, and the
// ground dives that do not lift him at all.
constexpr std::initializer_list<std::uint16_t> kCrossFullLiftDives = {964, 968, 972, 973, 976, 977};
constexpr std::initializer_list<std::uint16_t> kCrossGroundDives = {970, 974};
// The landing of each dive when he does not hold the ball.
struct CrossLanding {
  std::uint16_t dive, landing;
};
constexpr CrossLanding kCrossLandings[] = {{964, 985}, {966, 604}, {967, 987}, {968, 988}, {970, 990},
                                           {972, 992}, {973, 993}, {974, 994}, {976, 996}, {977, 997}};
constexpr std::int32_t kFastCrossBall = 0x2800;
// The sideways dive's parry: off his wanted angle by 0x4000 and up to
// 0x800; the late dives and the long stretched one (968); its pace from
// his own speed; the hands left out of the body's contact in flight.
constexpr std::int32_t kCrossOffsetBase = 0x4000, kCrossOffsetSpread = 0x800;
constexpr std::initializer_list<std::uint16_t> kCrossLateDives = {620, 621, 624, 625, 627};
constexpr std::uint16_t kCrossStretchDive = 968;
constexpr std::int64_t kCrossPacePerPower = 0x1100;
constexpr int kContactNoHandsInFlight = 22;

float fsince() { return ball_free_frames(); }
std::int32_t ability_50(const MatchPlayer* k) { return static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 50)); }
bool holds_ball(const MatchPlayer* k) { return g_ball_play.ball_controller == k->id; }
// -1 for a dive to side 1 (mirrored), +1 for side 0.
std::int32_t side_sign(MatchPlayer* k) { return kd::dive_side(k) ? -1 : 1; }

// The dive's contact point at the contact frame for a facing: x, height, z.
using Point = KeeperContactPoint;
Point contact_at(MatchPlayer* k, std::uint16_t motion, int frame, std::uint16_t facing) {
  return keeper_contact_point(k, motion, frame, facing, kd::dive_side(k));
}

// The hands meet the ball: held unless he must parry it; a parried ball
// is settled as his touch.
void dive_deflect(MatchPlayer* k, std::int32_t offset, std::int32_t power, std::int32_t loft) {
  if (keeper_dive_deflect(k, offset, power, loft)) keeper_settle_deflection(k);
}

void end_dive(MatchPlayer* k) {
  k->y = 0.0f;
  if (holds_ball(k)) {
    enter_state(k, kActKeeperLanding, static_cast<std::uint16_t>(KeeperLandingStep::kWithBall));
    return;
  }
  keeper_dive_end(k);
}

// While he still reacts: he slows, turned to his dive direction.
void recover_step(MatchPlayer* k) {
  reduce_player_speed(k, 1024);
  k->facing = u16(turn_angle_toward(k->wanted_angle, k->facing, 0x400));
  if (k->speed == 0) k->move_angle = k->facing;
  k->collision_class = 3;
}

void set_up(MatchPlayer* k, const DiveKind& kind) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  const int g = ability_grade(k);
  const int t = fr(18);
  // The reaction.
  if (fsince() < static_cast<float>(fr(15 - g)) && k->wait_timer != 0) {
    recover_step(k);
    kd::hurried(k) = 1;
    return;
  }
  const std::int32_t sd = side_sign(k);
  const std::int32_t dh = static_cast<std::int32_t>(kd::dive_height(k));
  const bool turned = gap(k->facing, k->wanted_angle) > 32;
  auto aim_of = [&](bool hurried) {
    std::int32_t f = k->wanted_angle;
    if (kind.state != kActKeeperDiveMiddle || hurried) f -= sd * kHurriedAim;
    if (kind.state != kActKeeperDiveMiddle && turned) f += sd * 5120;
    return u16(static_cast<std::uint32_t>(f));
  };
  const float dx = kd::dive_x(k), dz = kd::dive_z(k);
  std::uint16_t m = pick_dive_motion(k, dh);
  std::uint16_t f = aim_of(false);
  Point cp = contact_at(k, m, kContactFrame, f);
  auto need_of = [&](const Point& p) {
    const float d = std::sqrt((dx - p.x) * (dx - p.x) + (dz - p.z) * (dz - p.z));
    return static_cast<std::int32_t>(d * sim_rate_factor() / static_cast<float>(t + 1));
  };
  std::int32_t need = need_of(cp);
  std::uint16_t vd = angle_to_point(cp.x, cp.z, dx, dz);
  const float s = s_of(k);
  if (kd::hurried(k) == 0 && s * (static_cast<float>(st(16)) * k->vx + dx) < -kGoalLineX &&
      gap(vd, angle_to_point(0.0f, 0.0f, s, 0.0f)) >= 72 && need > 2048 && k->speed > 2048)
    kd::hurried(k) = 1;
  const std::int32_t top = 5 * ability_50(k) - 12 * k->speed_cap + 6784;
  std::int32_t run = set_keeper_run_speed(k, m, std::min(need, top), k->speed, vd);
  const bool watch = keeper_shot_alert(k) != 0;
  const bool guessing = g_ball.state == kBallStatePenalty || (g_ball.state == kBallStateShotAtHands && !watch);
  const bool short_run = kind.state == kActKeeperDiveLow ? top < need : run < need;
  if (!guessing && (short_run || kd::hurried(k) != 0)) {
    kd::hurried(k) = 1;
    m = pick_hurried_dive_motion(k, dh);
    f = aim_of(true);
    cp = contact_at(k, m, kContactFrame, f);
    need = need_of(cp);
    vd = angle_to_point(cp.x, cp.z, dx, dz);
    run = set_keeper_run_speed(k, m, std::min(need, top), k->speed, vd);
  }
  // Too late for a slow ball he was not watching.
  const bool gives_up = kind.state == kActKeeperDiveLow ? run != need : kd::hurried(k) != 0;
  if (!watch && gives_up && kd::start_frame(k) == 0 && ball_speed() < 12288 && fsince() >= static_cast<float>(fr(40))) {
    enter_state(k, kActKeeperPosition, kSubEntry);
    return;
  }
  mp->mirror = kd::dive_side(k);
  // The aim corrected toward the ball's path.
  for (int i = 0; i < 4 && gap(vd, ball_dir()) >= 64; ++i) {
    f = u16(static_cast<std::uint32_t>(f + sd * 0x400));
    cp = contact_at(k, m, kContactFrame, f);
    vd = angle_to_point(cp.x, cp.z, dx, dz);
  }
  k->wanted_angle = f;
  set_motion(mp, m, 0);
  mp->mirror = kd::dive_side(k);
  if (kind.state != kActKeeperDiveHigh || !turned) reblend(k, 6);
  if (!turned) {
    k->turn_step = u16(angle_distance(k->facing, f) / static_cast<std::uint32_t>(std::max(1, t)));
  } else {
    k->facing = f;
    k->turn_step = 0;
    reblend(k, 8);
  }
  // The lift that brings the hands to the ball's height by the contact frame.
  const int flight = std::max(1, fr(kContactFrame - kind.take_off_frame));
  k->vy = (static_cast<float>(dh) - cp.y) / static_cast<float>(flight);
  k->vy = std::clamp(k->vy, -static_cast<float>(5 * ability_50(k) + 0x200) / 16.0f, static_cast<float>(0xc00) / 16.0f);
  k->y = 0.0f;
  k->move_angle = vd;
  k->speed = run;
  k->move_speed = run;
  k->collision_class = 0;
  if (kind.state == kActKeeperDiveMiddle) keeper_timer(k) = static_cast<std::uint8_t>(st(0));
  k->sub_state = static_cast<std::uint16_t>(KeeperDiveStep::kTakeOff);
}

// The sideways dive toward the point where the ball crosses his line: he
// waits out his reaction (longer for a ball far from his hands' height),
// then launches himself across with the dive of that point's height, close
// to it or far from it, or the late dive when he is near and hurried, so
// that the hands meet the point on motion frame 12. A fast keeper whose run
// would fall short of the point may wait for a better moment, re-aiming at
// the ball a frame further on.
void cross_set_up(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  const std::int32_t n = fr(12);
  const std::int32_t b = k->speed_cap;
  // His reaction.
  std::int32_t t = fr(15 - ability_grade(k));
  const auto reflexes = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 20));
  if (reflexes < 95 && ball_speed() > kFastCrossBall) {
    if (pred_y(n) > -static_cast<float>(scale_by_ability(k, 128))) t += 1;
    else if (pred_y(n) < -static_cast<float>(scale_by_ability(k, 432))) t += fr(2);
  }
  if (fsince() < static_cast<float>(t) && k->wait_timer != 0) {
    keeper_recover_step(k);
    if (k->action_state != kActKeeperCrossDive) return;
    if (ball_speed() > kHurryingBall) kd::hurried(k) = 1;
    if (fsince() == static_cast<float>(st(1))) start_walk_to_point(k);
    return;
  }
  const float dx = kd::dive_x(k), dz = kd::dive_z(k);
  const std::int32_t dh = static_cast<std::int32_t>(kd::dive_height(k));
  if (pred_x(n) != dx && ball_speed() > 5888 - 12 * b) kd::hurried(k) = 1;
  const std::int32_t sd = side_sign(k);
  const std::uint16_t a = u16(angle_to_point(k->x, k->z, dx, dz) + sd * 0x4000);
  const std::uint32_t near2 = dist_sq_int(k->x, k->z, dx, dz);
  std::uint16_t m = near2 <= kCrossNearSq ? pick_near_dive_motion(k, dh) : pick_far_dive_motion(k, dh);
  // The dive direction, the hands' point on the contact frame, the speed
  // that brings them to the dive point by then and the run to it.
  std::uint16_t dive_dir = 0, run_dir = 0;
  std::int32_t e = 0;
  Point cp{};
  auto aim = [&](std::uint16_t motion) {
    dive_dir = u16(a - sd * 12 * k->turn_step);
    cp = contact_at(k, motion, kCrossContactFrame, dive_dir);
    const float dist = std::sqrt((dx - cp.x) * (dx - cp.x) + (dz - cp.z) * (dz - cp.z));
    e = static_cast<std::int32_t>(dist * sim_rate_factor() / static_cast<float>(std::max(1, n)));
    run_dir = angle_to_point(cp.x, cp.z, dx, dz);
  };
  aim(m);
  std::int32_t w = set_keeper_run_speed(k, m, e, k->speed, run_dir);
  if (dh < -(kd::reach_base(k) * 576 / 183)) kd::hurried(k) = 1;
  const bool watch = keeper_shot_alert(k) != 0;
  const MatchPlayer* o = player_if_any(g_active_player_pair[(k->side & 1) ^ 1].active);
  // Near the point: the late dive, when he is hurried or the ball gives him
  // no time for the full one.
  if (near2 < kLateDiveReachSq && !dive_turns_toward_own_goal(k, dive_dir, kd::dive_side(k) != 0)) {
    const auto agility = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 20));
    const bool free_or_ours = g_ball_play.ball_owner == 0 || g_ball_play.out_of_possession[k->team & 1] == 1;
    const bool no_time = g_ball.state != kBallStatePenalty && w > 0x800 && (e < w || ball_speed() > 0x1800) &&
                         (g_ball.state != kBallStateShotAtHands || !watch) &&
                         (watch || fsince() <= static_cast<float>(fr(40))) && free_or_ours && ball_speed() > 0x2fff &&
                         (w < e || ball_speed() > 0x6000 + 40 * agility || fsince() < static_cast<float>(st(20)));
    if (kd::hurried(k) != 0 || no_time) {
      const std::uint16_t bearing = angle_to_point(k->x, k->z, g_ball.m.x, g_ball.m.z);
      const float reach = static_cast<float>(ball_speed()) * static_cast<float>(fr(18)) / sim_rate_factor();
      const auto r2 = static_cast<std::uint32_t>(reach * reach);
      const int crowd = count_players_in_cone(k, bearing, 32, r2, 2) + count_players_in_cone(k, bearing, 32, r2, 1);
      if (kd::hurried(k) != 0 || crowd > 0 || ball_speed() > 0x5000 || fsince() <= static_cast<float>(fr(40))) {
        kd::hurried(k) = 1;
        m = pick_late_dive_motion(k, dh);
        aim(m);
      }
    }
  }
  w = set_keeper_run_speed(k, m, e, k->speed, run_dir);
  // A fast keeper short of the point waits for a better moment.
  const bool must_go = std::fabs(pred_x(n)) > kCrossWaitLineX || g_ball.state == kBallStateShot ||
                       k->speed <= 6400 - 12 * b;
  if (!must_go) {
    const bool opponent_far = o == nullptr || dist_sq_int(o->x, o->z, k->x, k->z) > 1024u * 1024u;
    if (((ball_speed() < 5888 - 12 * b && opponent_far) || opponent_gap_to_ball_path(k, n) > 0x40000u) &&
        static_cast<float>(w) < static_cast<float>(e) - sim_rate_factor()) {
      kd::dive_x(k) = std::trunc(pred_x(n + 1));
      kd::dive_height(k) = std::trunc(pred_y(n + 1));
      kd::dive_z(k) = std::trunc(pred_z(n + 1));
      return;
    }
  }
  // The launch.
  set_motion(mp, m, 0);
  k->wanted_angle = dive_dir;
  mp->mirror = kd::dive_side(k);
  k->collision_class = 0;
  reblend(k, 4);
  if (gap(k->facing, a) <= 32) {
    k->turn_step = u16(angle_distance(k->facing, dive_dir) / static_cast<std::uint32_t>(std::max(1, n)));
  } else {
    k->facing = dive_dir;
    k->turn_step = 0;
    reblend(k, 8);
  }
  k->speed = w;
  k->move_speed = w;
  k->move_angle = run_dir;
  k->y = 0.0f;
  // The lift over seven frames of flight that brings the hands to the
  // point's height: the dives of the whole lift take all of it, the ground
  // dives none, the others leave 16 of it.
  float lift = 0.0f;
  if (!is(m, kCrossGroundDives)) {
    const float p = static_cast<float>(dh);
    float h = cp.y;
    if (!is(m, kCrossFullLiftDives) && std::fabs(p - h) >= 16.0f) h += p > h ? 16.0f : -16.0f;
    lift = (p - h) * sim_rate_factor() / static_cast<float>(std::max(1, fr(7)));
    lift = std::clamp(lift, -static_cast<float>(5 * ability_50(k) + 0x200), static_cast<float>(0xc00));
  }
  k->vy = lift / sim_rate_factor();
  k->sub_state = static_cast<std::uint16_t>(KeeperDiveStep::kTakeOff);
}

void cross_dive_deflect(MatchPlayer* k);

// Knocked out of the sideways dive: on the ground at once, turning on
// toward his dive side by 455 a frame and slowing to 93% (to 95% but no
// slower than 0x400 in the slowing step); at the motion's end he rises
// (stopping in the slowing step) to meet the loose ball.
void cross_dive_knocked_out(MatchPlayer* k) {
  constexpr std::int32_t kTurn = 455;
  constexpr std::uint16_t kRiseMotion = 678;
  MotionPlayer* mp = mp_of(k);
  const bool slowing = k->sub_state == static_cast<std::uint16_t>(KeeperDiveStep::kKnockedOutSlowing);
  k->y = 0.0f;
  const bool mirrored = mp != nullptr && mp->mirror != 0;
  k->facing = u16(static_cast<std::int32_t>(k->facing) + (mirrored ? kTurn : -kTurn));
  k->speed = slowing ? std::max(k->speed * 95 / 100, 0x400) : k->speed * 93 / 100;
  if (!motion_done(k)) return;
  if (mp) set_motion(mp, kRiseMotion, 0);
  if (slowing) k->speed = 0;
  enter_state(k, kActKeeperGroundBall, kSubEntry);
}

// The sideways dive in flight reaches motion frame 12: the hands meet the
// ball when it is within their reach; unless he now holds it he lands with
// the landing motion of his dive.
void cross_dive_contact_frame(MatchPlayer* k, std::int32_t ball_speed_then) {
  if (!holds_ball(k) && keeper_ball_contact_test(k, kDiveReach)) {
    cross_dive_deflect(k);
    keeper_turn_to_ball(k, ball_speed_then);
  }
  if (!holds_ball(k)) {
    MotionPlayer* mp = mp_of(k);
    const std::uint16_t m = motion_of(k);
    for (const auto& [dive, landing] : kCrossLandings) {
      if (dive != m || mp == nullptr) continue;
      const std::uint8_t mirror = mp->mirror;
      set_motion(mp, landing, 0);
      mp->mirror = mirror;
      break;
    }
    reblend(k, 2);
  }
  set_landing_speed(k);
  k->sub_state = static_cast<std::uint16_t>(KeeperDiveStep::kLanding);
}

// The sideways dive's landing: he turns on toward his dive side, at half
// the turn without the ball, and comes down; from twice the motion's loop
// window end he slides out on the ground.
void cross_dive_landing(MatchPlayer* k) {
  const MotionPlayer* mp = motion_player_of(*k);
  std::uint16_t step = turn_step_for_motion(k, 45);
  if (!holds_ball(k)) step = static_cast<std::uint16_t>(step / 2);
  k->turn_step = step;
  k->y = std::min(0.0f, k->y - k->vy);
  const bool mirrored = mp != nullptr && mp->mirror != 0;
  k->facing = u16(static_cast<std::int32_t>(k->facing) + (mirrored ? step : -static_cast<std::int32_t>(step)));
  k->speed = k->speed * 99 / 100;
  const int window_end = 2 * static_cast<int>(record_window_end_half(motion_record(motion_of(k))));
  if (motion_frame_of(k) >= static_cast<float>(window_end)) {
    k->y = 0.0f;
    k->sub_state = static_cast<std::uint16_t>(KeeperDiveStep::kSlide);
    return;
  }
  if (motion_done(k)) end_dive(k);
}

// The sideways dive's hands meet the ball. The late dives push it on with
// his pace; the long stretched dive (968) a little less and wider; the
// others look at the ball a moment longer (the clock moves on by 8 frames
// and up to a tenth of his agility) and, unless he has had long enough to
// see it, only take the pace off it.
void cross_dive_deflect(MatchPlayer* k) {
  const std::uint16_t m = motion_of(k);
  const std::int32_t pace = static_cast<std::int32_t>(static_cast<std::int64_t>(k->speed) * k->speed / kCrossPacePerPower);
  if (is(m, kCrossLateDives)) {
    const std::int32_t offset = kCrossOffsetBase + match_random_below(kCrossOffsetSpread);
    const std::int32_t power = pace + match_random_below(0x800);
    dive_deflect(k, offset, power, 4);
    return;
  }
  if (m == kCrossStretchDive) {
    const std::int32_t offset = kOffsetBase + match_random_below(kOffsetSpread);
    const std::int32_t power = pace + match_random_below(0x800) - 0x800;
    const std::int32_t loft = 4 + match_random_below(3);
    dive_deflect(k, offset, power, loft);
    return;
  }
  const auto agility = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 20));
  g_loose_ball.frames_since_touch += static_cast<float>(fr(8 + match_random_below(agility / 10)));
  const std::int32_t offset = kCrossOffsetBase + match_random_below(kCrossOffsetSpread);
  std::int32_t power = 0;
  if (!match_random_chance(kKeeperSaveChance) && fsince() >= static_cast<float>(fr(48)))
    power = pace + match_random_below(0x800);
  else
    power = -match_random_below(0x200);
  const std::int32_t loft = 4 + match_random_below(3);
  dive_deflect(k, offset, power, loft);
}

void turn_into_dive(MatchPlayer* k) {
  k->facing = u16(turn_angle_toward(k->wanted_angle, k->facing, std::max<std::uint32_t>(k->turn_step, 1)));
}

void dive_body_meets_ball(MatchPlayer* k, const DiveKind& kind, std::int32_t ball_speed_then);

void dive_step(MatchPlayer* k, const DiveKind& kind) {
  keeper_look_angle_word(k) = k->wanted_angle;
  const std::int32_t sd = side_sign(k);
  const std::int32_t ball_speed_then = ball_speed();
  switch (static_cast<KeeperDiveStep>(k->sub_state)) {
    case KeeperDiveStep::kSetUp:
      if (kind.state == kActKeeperCrossDive) cross_set_up(k);
      else set_up(k, kind);
      break;
    case KeeperDiveStep::kTakeOff:
      turn_into_dive(k);
      if (kind.state != kActKeeperCrossDive && motion_frame_of(k) <= 4.0f && fsince() <= static_cast<float>(st(4)) &&
          g_ball.state == kBallStateDeflected && !holds_ball(k)) {
        enter_state(k, kActKeeperPosition, kSubEntry);
        return;
      }
      if (motion_frame_of(k) >= static_cast<float>(kind.take_off_frame))
        k->sub_state = static_cast<std::uint16_t>(KeeperDiveStep::kFlight);
      break;
    case KeeperDiveStep::kFlight:
      turn_into_dive(k);
      k->y = std::min(0.0f, k->y + k->vy);
      if (kind.state == kActKeeperCrossDive) {
        if (motion_frame_of(k) >= static_cast<float>(kCrossContactFrame)) cross_dive_contact_frame(k, ball_speed_then);
        break;
      }
      // The hands are out at the dive's height from a pair before the
      // contact frame to a few frames past it; the ball is met in that
      // window, else he lands once it has passed.
      if (motion_frame_of(k) >= static_cast<float>(kContactFrame - kHandsOutBefore) && !holds_ball(k) &&
          keeper_ball_contact_test(k, kDiveReach)) {
        if (kind.state == kActKeeperCrossDive) {
          cross_dive_deflect(k);
          keeper_turn_to_ball(k, ball_speed_then);
        } else {
          const std::int32_t half = k->speed / 2;
          const std::int32_t power = half - match_random_below(512) + match_random_below(std::max(1, half));
          std::int32_t loft = 2;
          if (kind.state == kActKeeperDiveMiddle) loft = 4 + match_random_below(4);
          else if (kind.state == kActKeeperDiveHigh) loft = match_random_below(6);
          dive_deflect(k, kOffsetBase + match_random_below(kOffsetSpread), power, loft);
          if (kind.state != kActKeeperDiveLow) keeper_turn_to_ball(k, ball_speed_then);
        }
        k->sub_state = static_cast<std::uint16_t>(KeeperDiveStep::kLanding);
      } else if (motion_frame_of(k) >= static_cast<float>(kContactFrame + kHandsOutAfter)) {
        k->sub_state = static_cast<std::uint16_t>(KeeperDiveStep::kLanding);
      }
      break;
    case KeeperDiveStep::kLanding: {
      if (kind.state == kActKeeperCrossDive) {
        cross_dive_landing(k);
        if (k->action_state != kind.state) return;
        break;
      }
      // The low dive that kept the ball turns about at the edge of his area.
      if (kind.state == kActKeeperDiveLow) {
        const float f = motion_frame_of(k), key = static_cast<float>(key_frame_of(motion_of(k)));
        if (f >= key + 8.0f && f <= key + 18.0f && keeper_turn_out_of_area(k)) return;
      }
      k->facing = u16(static_cast<std::uint32_t>(k->facing - sd * 182));
      k->y = std::min(0.0f, k->y - k->vy);
      k->speed = k->speed * kind.brake_landing / 100;
      if (motion_done(k)) {
        end_dive(k);
        return;
      }
      if (motion_frame_of(k) >= static_cast<float>(motion_loop_end_frame(k)) && motion_loop_end_frame(k) > 0) {
        k->y = 0.0f;
        k->sub_state = static_cast<std::uint16_t>(KeeperDiveStep::kSlide);
      }
      break;
    }
    case KeeperDiveStep::kKnockedOutSlowing:
    case KeeperDiveStep::kKnockedOut:
      if (kind.state == kActKeeperCrossDive) {
        cross_dive_knocked_out(k);
        if (k->action_state != kind.state) return;
        break;
      }
      [[fallthrough]];
    case KeeperDiveStep::kSlide:
    default:
      k->speed = k->speed * kind.brake_slide / 100;
      if (motion_done(k)) {
        end_dive(k);
        return;
      }
      break;
  }
  if (k->action_state != kind.state) return;
  if (!holds_ball(k)) dive_body_meets_ball(k, kind, ball_speed_then);
  // Once down, an attacker who runs into him meets his body.
  if (kind.state == kActKeeperCrossDive) {
    if (!holds_ball(k) && k->sub_state >= static_cast<std::uint16_t>(KeeperDiveStep::kLanding)) keeper_contact_foul_check(k);
    return;
  }
  // Down low across an attacker's path his body may meet the attacker.
  if (kind.state != kActKeeperDiveLow) return;
  if (!holds_ball(k) && k->sub_state > static_cast<std::uint16_t>(KeeperDiveStep::kFlight)) keeper_contact_foul_check(k);
  else keeper_smother_contact(k);
}

// The sideways dive's body meets a ball the hands did not: the hands are
// left out until he has flown unless the dive was hurried; up to his
// flight, or once his motion has played out, or for a ball slower than
// 0x3800 it goes off as a parry does, else it rebounds off him; lifted a
// little before frame 13, then as a parry lifts.
void cross_dive_body_meets_ball(MatchPlayer* k, std::int32_t ball_speed_then) {
  const std::int32_t sub = k->sub_state;
  const bool in_flight = sub == static_cast<std::int32_t>(KeeperDiveStep::kTakeOff) ||
                         sub == static_cast<std::int32_t>(KeeperDiveStep::kFlight);
  const int set = in_flight && kd::hurried(k) == 0 ? kContactNoHandsInFlight : kContactWholeBody;
  const MotionPlayer* mp = motion_player_of(*k);
  const bool played_out = mp != nullptr && mp->played != 0;
  const bool parry = sub <= static_cast<std::int32_t>(KeeperDiveStep::kFlight) || played_out || ball_speed() < 0x3800;
  const std::uint16_t dir =
      parry ? keeper_deflect_direction(k, kCrossOffsetBase + match_random_below(kCrossOffsetSpread), false)
            : rebound_direction(k);
  const std::int32_t half = k->speed / 2;
  const std::int32_t power = half - match_random_below(0x200) + match_random_below(std::max(1, half));
  const std::int32_t loft = motion_frame_of(k) < 13.0f ? match_random_below(8) : keeper_parry_lift();
  if (ball_contact_check(k, set, dir, power, loft, kContactPlay, 0)) {
    keeper_turn_to_ball(k, ball_speed_then);
    keeper_settle_deflection(k);
  }
}

// The lift of a ball off his body up to the contact frame: in the dive at
// middle height his own rise in 1024ths (nothing for any dive he makes),
// in the high dive a small spread raised toward 16, in the low dive as a
// parry lifts.
std::int32_t early_body_loft(const MatchPlayer* k, const DiveKind& kind) {
  if (kind.state == kActKeeperDiveMiddle) return static_cast<std::int32_t>(std::trunc(k->vy / 1024.0f));
  if (kind.state == kActKeeperDiveHigh) {
    std::int32_t loft = match_random_spread(8);
    if (loft < 16) loft += match_random_below(16 - loft);
    return loft;
  }
  return keeper_parry_lift();
}

// The body meets a ball the hands did not; once past the contact frame it
// is lifted as a parry lifts, and the ball off him is anybody's at once.
void dive_body_meets_ball(MatchPlayer* k, const DiveKind& kind, std::int32_t ball_speed_then) {
  if (kind.state == kActKeeperCrossDive) {
    cross_dive_body_meets_ball(k, ball_speed_then);
    return;
  }
  const std::int32_t sub = k->sub_state;
  const int set = kd::hurried(k) ? kContactWholeBody : kContactNoHands;
  // Once he is down, a fast ball that meets a motion already played through
  // rebounds off him; else it goes off as a parry does.
  const MotionPlayer* mp = motion_player_of(*k);
  const bool rebound = sub > 2 &&
                       !(g_ball.state == kBallStatePenalty &&
                         match_random_chance(static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 20)) - 40)) &&
                       mp != nullptr && mp->played != 0 && ball_speed() >= 0x3800;
  const std::uint16_t dir =
      rebound ? rebound_direction(k) : keeper_deflect_direction(k, kOffsetBase + match_random_below(kOffsetSpread), false);
  const std::int32_t half = k->speed / 2;
  const std::int32_t power = std::max(0, half - match_random_below(512) + match_random_below(std::max(1, half)));
  // The lift is drawn only for a ball his body meets.
  if (!ball_contact_check(k, set, dir, power, 0, kContactTest, 0)) return;
  const std::int32_t loft = motion_frame_of(k) > static_cast<float>(kContactFrame) ? keeper_parry_lift() : early_body_loft(k, kind);
  if (ball_contact_check(k, set, dir, power, loft, kContactPlay, 0)) {
    keeper_turn_to_ball(k, ball_speed_then);
    keeper_settle_deflection(k);
    g_ball.contact_lock = static_cast<std::uint8_t>(st(0));
    if (kind.state == kActKeeperDiveLow) keeper_body_contact(k);
  }
}

}  // namespace

void keeper_turn_to_ball(MatchPlayer* k, std::int32_t ball_speed) {
  const std::int64_t v = static_cast<std::int64_t>(ball_speed) * ball_speed;
  k->move_angle = u16(turn_angle_toward(ball_dir(), k->move_angle, static_cast<std::uint32_t>(std::min<std::int64_t>(v >> 20, 0x8000))));
}

KeeperContactPoint keeper_contact_point(MatchPlayer* k, std::uint16_t motion, int frame, std::uint16_t facing,
                                        std::uint8_t mirror) {
  const float y = k->y;
  k->y = 0.0f;
  motion_contact_point(k, motion, frame, facing, mirror);
  k->y = y;
  return {g_bone_world_position.x, g_bone_world_position.y, g_bone_world_position.z};
}

void keeper_state_141_update(MatchPlayer* k) { dive_step(k, kMiddle); }
void keeper_state_142_update(MatchPlayer* k) { dive_step(k, kHigh); }
void keeper_state_143_update(MatchPlayer* k) { dive_step(k, kLow); }
void keeper_state_138_update(MatchPlayer* k) { dive_step(k, kCross); }
