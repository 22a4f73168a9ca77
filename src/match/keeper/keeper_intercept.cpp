/*
 * Decides whether the keeper leaves his positioning to meet the ball, and starts the action if he
 * does. The check predicts the ball at the motion's contact frame, collects the facts in a Look
 * and drops out at the first rule that forbids going. It then picks a motion and a mirror and
 * passes them to meet(), which compares the motion's contact point with the ball and ends in a
 * smother, a block or a low dive across. An attacker about to shoot takes a separate path, which
 * can also end in a spread. A true result means a new action has been entered; the refusals inside
 * meet() put the keeper's direction and mirror back.
 */
#include "match/keeper/keeper_intercept.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/sim_rate.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_cover.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/keeper/save_choices.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

using namespace action_local;
namespace kf = keeper_fields;

// The smother motions (the long one, the two runs and the low one) and the
// low block dive across.
constexpr std::uint16_t kLongSmother = 633, kSmotherNear = 635, kSmotherRun = 637, kSmotherLow = 439;
constexpr std::uint16_t kBlockDive = 622, kSpreadMotion = 431, kShuffleMotion = 1000, kStretchMotion = 650;
// The block motions at the body.
constexpr std::uint16_t kBlockLow = 339, kBlockKnee = 315, kBlockTurn = 343, kBlockWide = 599, kBlockStand = 341;
constexpr std::uint16_t kBlockReachWide = 600, kBlockReach = 598, kBlockReachNear = 340;
// Sub-states entered: the smother run's start, the spread's wait and the
// block's two steps.
constexpr std::uint16_t kSmotherStart = 0, kSpreadWait = 0x80, kBlockAtBody = 8, kBlockKept = 48, kDiveAcross = 0;
constexpr std::uint8_t kSituationInPlay = 1;
constexpr std::uint8_t kStateRun = kActRunWithBall, kStateTouch = kActTouch, kStateGauge = kActGaugeKick;
// The steps from which the gauge kick and the first-time strike hit the
// ball.
constexpr std::uint16_t kGaugeStrikeStep = 4, kFirstTimeStrikeStep = 3;
// The motions are timed to touch the ball on this frame. The look-ahead in keeper_intercept_check
// uses the same 18, so the two must change together.
constexpr int kContactFrame = 18;
// The lines of his goal: the goal line, just behind it, the net's back and
// the area's depth and width.
constexpr float kGoalLine = kGoalLineX, kBehindLine = 13529.0f, kNetBack = 13721.0f, kBallBeyond = 13481.0f;
// Points are compared as side-signed x, where his own goal is negative. A smother needs the ball
// deeper than kZoneEdge, which is 192 inside the area's edge at 9241.
constexpr float kAreaEdge = kBoxLineX, kZoneEdge = 9433.0f, kBoxWidth = kBoxHalfWidth, kGoalMouth = 1003.0f;
constexpr float kFarPostZ = 939.0f;
constexpr std::uint8_t kChanceByte = 0;  // we keep no keeper chance byte

float fx(std::int64_t v) { return static_cast<float>(v); }
std::int64_t sq(std::int64_t r) { return r * r; }
// Coordinates are truncated to integers and squared in 64 bits, so thresholds can be compared
// exactly with sq().
std::int64_t dsq(float x1, float z1, float x2, float z2) { return kf::dist_sq_wide(x1, z1, x2, z2); }
std::int64_t dsq_to(const MatchPlayer* a, float x, float z) { return dsq(a->x, a->z, x, z); }
bool owned() { return g_ball_play.ball_owner != 0; }
float frame_speed() { return sim_rate_factor(); }
bool my_side(const MatchPlayer* k, std::uint8_t id) { return is_player_id(id) && side_of_id(id) == (k->side & 1); }
// Gives 1 when turning from the first angle to the second in the increasing direction takes half a
// turn or less. Equal and exactly opposite angles also give 1.
std::uint8_t side_bit(std::uint16_t from, std::uint16_t to) { return u16(to - from) <= 0x8000u ? 1 : 0; }
// The grade is taken off before the conversion to frames, so a higher grade means a shorter
// reaction time.
std::int32_t grade_frames(const MatchPlayer* k, std::int32_t n) { return fr(n - ability_grade(k)); }
std::int32_t ability_over(const MatchPlayer* k, std::uint32_t base) {
  return static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), base));
}
// The quarter turn of a on the side of his own goal.
std::uint16_t quarter_toward_goal(const MatchPlayer* k, std::uint16_t a) {
  const std::uint16_t l = u16(a + 0x4000), r = u16(a - 0x4000);
  return gap(l, k->own_goal_angle) <= gap(r, k->own_goal_angle) ? l : r;
}

// What the checks share: the players, the ball point and the choice so far.
struct Look {
  MatchPlayer* k = nullptr;
  const MatchPlayer* o = nullptr;  // the opposing active player
  float s = 1.0f;
  std::int32_t h = 0;  // the pace penalty
  // Frames until contact: the look-ahead less the frames of the motion that are skipped.
  int n = 0;
  float px = 0.0f, pz = 0.0f;
  std::int64_t d = 0;   // his squared distance to the ball point
  std::int64_t da = 0;  // his squared distance to the pressing attacker
  // Angle between the line from the opponent to him and his own goal direction. A small value
  // means he stands between the opponent and the goal.
  std::uint32_t g = 0;  // the line gap
  bool shot = false;
  std::uint16_t aim = 0;
  std::uint16_t motion = 0;
  std::uint8_t mirror = 0;
  // True for a smother with the hands, false for a block with the body; meet() branches on it.
  bool dive = true;
  bool b2 = false;  // the path near an attacker about to shoot
  // His direction and mirror before meet() changes them. A refusal restores both, and a block uses
  // the old direction to carry on his run.
  std::uint16_t saved_move = 0;
  std::uint8_t saved_mirror = 0;
};

// Lowers a speed threshold by 12 for each point of pace penalty, so a slower keeper counts as
// running fast sooner: 4352 becomes 4112 at a penalty of 20.
std::int32_t pace(const Look& l, std::int32_t n) { return n - 12 * l.h; }

// Undoes what meet() may already have written and returns false, so callers can return it
// directly.
bool reject(Look& l) {
  l.k->move_angle = l.saved_move;
  if (MotionPlayer* mp = mp_of(l.k)) mp->mirror = l.saved_mirror;
  return false;
}

// Speed that covers the distance in n frames: 900 over 18 frames is 50 a frame, times the rate
// factor. The floor of one frame keeps the division valid when n is zero or negative.
std::int32_t needed_speed(float cx, float cz, float px, float pz, int n) {
  const auto dist = static_cast<std::int32_t>(std::trunc(std::hypot(px - cx, pz - cz)));
  return static_cast<std::int32_t>(std::trunc(fx(dist) * frame_speed())) / std::max(1, n);
}

// Step 16: the smother run.
bool start_smother(Look& l, std::int32_t v, std::int32_t cap, int k_offset) {
  MatchPlayer* k = l.k;
  if (!owned() && l.d > sq(1024)) {
    // For a loose ball more than 1024 away, the ball's predicted x is shifted by a twelfth of his
    // speed along his run. If that lies beyond the area's edge, he stays back when both are slow,
    // when a slow ball has been free for long, or when it rolls roughly the way he aims.
    const float x2 = pred_x(fr(12)) + fx(dir_step_x(k->move_angle, k->speed / 12));
    if (l.s * x2 > -kAreaEdge &&
        ((k->speed < 1536 && ball_speed() < 0x4000) ||
         (ball_free_frames() > static_cast<float>(st(32)) && ball_speed() < 0x2000) || gap(ball_dir(), l.aim) <= 96))
      return reject(l);
  }
  // The low smother does not suit a keeper running fast in a direction he is not facing.
  if (gap(k->facing, k->move_angle) > 31 && k->speed > 2048 && l.motion == kSmotherLow) return reject(l);
  k->collision_class = 3;
  k->speed = std::min(v, cap);
  kf::keeper_motion(k) = l.motion;
  kf::hurried(k) = 0;
  k->y = 0.0f;
  k->vy = 0.0f;
  if (l.motion == kSmotherLow) {
    // Spreads the height still missing over the 18 frames to contact. Heights are negative upward,
    // so a ball at -180 and hands at -90 give -5 a frame.
    const float c = keeper_contact_point(k, l.motion, kContactFrame, l.aim, l.mirror).y;
    k->vy = (pred_y(l.n) - c) / 18.0f;
  }
  // Skipping k_offset frames matches the shorter look-ahead: with fr(18) at 18 and an offset of 4,
  // the ball is predicted 14 frames on and the motion runs from frame 4 to 18.
  kf::start_frame(k) = static_cast<std::uint8_t>(k_offset);
  enter_state(k, kActKeeperSmother, kSmotherStart);
  return true;
}

// Step 17, the block motion at the body (rule 4's table); 0 rejects.
std::uint16_t block_motion(Look& l) {
  MatchPlayer* k = l.k;
  const float h8 = pred_y(st(8)), h0 = pred_y(0);
  const std::uint16_t to_ball = angle_to_point(k->x, k->z, pred_x(0), pred_z(0));
  const bool wide = k->speed > 3072 && gap(k->facing, k->move_angle) <= 32 && gap(k->facing, to_ball) <= 32 &&
                    gap(k->move_angle, to_ball) <= 32;
  const bool threat = l.o->action_state == kStateGauge && kf::claim_allowed_of(l.o) != 0;
  const bool near768 = l.d <= sq(768);
  const bool turned = gap(l.saved_move, k->wanted_angle) >= 48;
  if (h8 <= -480.0f && (h0 <= -480.0f || (h0 <= -336.0f && l.d <= sq(512) && match_random_below(5) == 0)))
    return ball_path_bearing(k, 0) ? kBlockLow : 0;
  if (h0 < -160.0f || threat) {
    if (h8 <= -320.0f) return kBlockLow;
    if (near768 && match_random_below(3) != 0) return kBlockKnee;
    if (l.g > 12 || threat || (k->speed > pace(l, 4352) && turned)) return kBlockTurn;
    return wide ? kBlockWide : kBlockStand;
  }
  // Within 544 the second draw gives another chance: 2/3 plus 3/4 of the remaining third makes
  // 11/12. Between 544 and 768 it stays at 2/3.
  if (near768 && (match_random_below(3) != 0 || (match_random_below(4) != 0 && l.d <= sq(544)))) {
    if (!wide) return kBlockReachNear;
    if (match_random_below(4) != 0 && match_random_chance(ability_over(k, 20) - 30)) return kBlockReachWide;
    return kBlockReach;
  }
  if (l.g < 13 && (k->speed <= pace(l, 4352) || !turned)) return wide ? kBlockWide : kBlockStand;
  return kBlockTurn;
}

// Step 17: the block (state 137) or the low dive across (state 141).
bool start_block(Look& l) {
  MatchPlayer* k = l.k;
  const MatchPlayer* o = l.o;
  // 0x63fff is one less than 640 squared, so this refuses a ball that will be 640 or more away and
  // above his reach. The reach height is 144 at a reach base of 183 and grows with the base.
  if (dsq_to(k, pred_x(st(8)), pred_z(st(8))) > 0x63fff && pred_y(st(8)) < fx(kf::reach_height(k, 144)))
    return reject(l);
  if (block_dive_check(k, l.g, l.n)) {
    const std::uint16_t b = quarter_toward_goal(k, angle_to_point(k->x, k->z, o->x, o->z));
    // The dive across needs him to be moving roughly that way already, or to be slow. Otherwise he
    // falls through to the ordinary block rules.
    if (gap(b, k->move_angle) <= 32 || k->speed <= 1024) {
      k->wait_timer = static_cast<std::uint8_t>(std::clamp(st(0), 0, 255));
      kf::dive_side(k) = side_bit(guard_angle(k), b);
      kf::dive_x(k) = k->x + fx(dir_step_x(b, 2048));
      kf::dive_z(k) = k->z + fx(dir_step_z(b, 2048));
      k->collision_class = 0;
      // meet() has turned his run toward the contact point; this state aims by the dive point
      // instead, so the run's direction is put back.
      k->move_angle = l.saved_move;
      kf::hurried(k) = 1;
      kf::keeper_motion(k) = kBlockDive;
      kf::start_frame(k) = 1;
      enter_state(k, kActKeeperDiveMiddle, kDiveAcross);
      k->wanted_angle = u16(kf::dive_side(k) ? b + 0x4000 : b - 0x4000);
      return true;
    }
  }
  if (l.g > 39) return reject(l);
  // Within 1536 and a line gap of 24 the block goes ahead. Farther out it needs a gap of 8 or
  // less, a fast run, a distance up to 2048 and a coin toss: 1800 away with a gap of 5 at speed
  // 5000 and no penalty succeeds half the time.
  if ((l.d > sq(1536) || l.g > 24) &&
      (l.g > 8 || k->speed <= pace(l, 4864) || l.d > sq(2048) || match_random_below(2) != 0))
    return reject(l);
  const std::uint16_t m = block_motion(l);
  if (m == 0) return reject(l);
  MotionPlayer* mp = mp_of(k);
  if (!mp) return reject(l);
  set_motion(mp, m, 0);
  const std::uint16_t look = kf::keeper_look_angle(k);
  // The mirror decides which side he covers. For the wide block it follows the opponent's facing;
  // otherwise random draws choose between the opponent's facing and his own guard direction as the
  // reference, so his side is not fixed by the position alone.
  std::uint8_t mirror;
  if (m == kBlockWide) {
    mirror = side_bit(look, o->facing);
  } else if (gap(look, guard_angle(k)) < 16 && match_random_below(2) == 0) {
    if (match_random_below(3) == 0) match_random_below(2);
    mirror = side_bit(o->facing, look);
  } else if (match_random_below(3) != 0) {
    mirror = side_bit(guard_angle(k), look);
  } else {
    mirror = side_bit(o->facing, look);
  }
  mp->mirror = mirror;
  reblend(k, 8);
  k->move_angle = l.saved_move;
  k->collision_class = 0;
  kf::start_frame(k) = 1;
  // These three motions enter at their own step and turn him to the wanted angle at once; the
  // others keep his present facing.
  const bool kept = m == kBlockStand || m == kBlockTurn || m == kBlockWide;
  enter_state(k, kActKeeperStance, kept ? kBlockKept : kBlockAtBody);
  if (kept) k->facing = k->wanted_angle;
  return true;
}

// Step 14: the motion's contact point against the ball, the speed it
// needs, the refusals, then the run's direction.
bool meet(Look& l, int k_offset) {
  MatchPlayer* k = l.k;
  const MatchPlayer* o = l.o;
  MotionPlayer* mp = mp_of(k);
  if (!mp || motion_record(l.motion) == nullptr) return reject(l);
  const std::uint16_t look = kf::keeper_look_angle(k);
  KeeperContactPoint c = keeper_contact_point(k, l.motion, kContactFrame, l.aim, l.mirror);
  const std::uint16_t ca = angle_to_point(c.x, c.z, l.px, l.pz);
  // A run with the wrong mirror for this ball is refused here. If he is more than 768 nearer the
  // ball than the opponent, he first gets another approach mode and a short decision timer.
  // hold_frames is the same word as the needed speed in the keeper's fields, which is why it is
  // compared with a speed.
  if (l.motion == kSmotherRun && !owned() && gap(ball_dir(), k->move_angle) <= 96 &&
      l.mirror != side_bit(k->move_angle, look)) {
    const std::int64_t od = dsq_to(o, l.px, l.pz);
    if (std::sqrt(static_cast<double>(l.d)) + 768.0 < std::sqrt(static_cast<double>(od)) &&
        kf::approach_mode(k) != 4 && kf::hold_frames(k) < pace(l, 6400)) {
      kf::approach_mode(k) = 4;
      kf::decision_timer(k) = static_cast<std::uint8_t>(std::clamp(fr(st(4)), 0, 255));
    }
    return reject(l);
  }
  // The distance is measured from the motion's contact point, not from his body, because the hands
  // have to arrive on time.
  std::int32_t v = needed_speed(c.x, c.z, l.px, l.pz, l.n);
  if (l.motion == kSmotherLow && v > (320 - l.h) * 12) return reject(l);
  // Limits how much he can speed up: at speed 4000 with a scaled ability of 10 the cap is 5044, if
  // his top speed allows it. A slow keeper still gets 3072.
  const std::int32_t cap = std::max(std::min(k->speed + 1024 + 2 * ability_over(k, 20), k->top_speed), 3072);
  if (v > cap) {
    if (!l.b2) return reject(l);
    // Near the shooter he meets the ball nearer his goal.
    const float back = fx(static_cast<std::int64_t>(v - k->top_speed) * l.n) / frame_speed();
    const std::uint16_t to_goal = angle_to_point(l.px, l.pz, kf::own_goal_x(k), 0.0f);
    l.px += fx(dir_step_x(to_goal, static_cast<std::int32_t>(back)));
    l.pz += fx(dir_step_z(to_goal, static_cast<std::int32_t>(back)));
    v = needed_speed(c.x, c.z, l.px, l.pz, l.n);
  }
  if (l.dive && l.motion == kSmotherNear &&
      !motion_meets_ball(k, kSmotherNear, l.aim, k->speed * 9 / 10, 0, 0, l.n, kContactFrame,
                         g_motion_table.base_rate, 2))
    return reject(l);
  if (!l.b2) {
    // He does not rush out for a distant loose ball still on the pitch when the pressing attacker
    // is far off. With the opponent at speed 4096, far means beyond 1536.
    const std::int64_t run = o->speed / 8 + 1024;
    if (k->speed < pace(l, 5888) && l.d > sq(1024) && l.motion != kSmotherNear && l.motion != kSmotherLow &&
        std::fabs(g_ball.m.x) < kGoalLine && !owned() && run * run < l.da)
      return reject(l);
    if (k->speed > pace(l, 4352) && gap(l.aim, k->move_angle) > 63) return reject(l);
  }
  if (l.dive) {
    if (kf::claim_allowed_of(k) == 0) return reject(l);
    // A fast ball that is loose, or that he touched last, must have been free longer than his
    // reaction time before he can smother it.
    if ((!owned() || newest_toucher() == k->id) && ball_speed() > 8192 &&
        ball_free_frames() <= static_cast<float>(grade_frames(k, 24)))
      return reject(l);
    if (l.s * l.px > -kZoneEdge) return reject(l);
    if (v > k->speed + 2560 && l.motion != kLongSmother) return reject(l);
    // When the ball's fixed landing point is nearer to him than the meeting point, going to the
    // latter would take him past it.
    if (g_ball_play.frozen_landing_x != kNoPoint &&
        static_cast<std::int64_t>(marker_dist_sq(k, fx(g_ball_play.frozen_landing_x), fx(g_ball_play.frozen_landing_z))) <
            l.d)
      return reject(l);
    if (const MatchPlayer* owner = player_if_any(g_ball_play.ball_owner); owner && owner != k &&
        dsq_to(owner, g_ball.m.x, g_ball.m.z) < l.d) {
      if (my_side(k, newest_toucher())) return reject(l);
      if (gap(owner->facing, ball_dir()) <= 32 && gap(look, ball_dir()) <= 32) return reject(l);
    }
    // He would arrive much too fast along his present line. A loose ball is then refused rather
    // than overrun.
    if (gap(ca, k->move_angle) <= 64 && v + 2048 < k->speed) {
      if (!owned()) return reject(l);
      if (dsq_to(k, o->x, o->z) <= sq(512)) v = k->speed - 2560;
    }
  }
  mp->mirror = l.mirror;
  // Faces the aim, turned back by up to 0x3000 toward the way he watches: an aim 0x5000 away from
  // it ends 0x2000 away.
  k->wanted_angle = u16(turn_angle_toward(look, l.aim, 0x3000));
  if (l.motion == kSmotherNear || k->speed < pace(l, 4864) || v < pace(l, 4864) ||
      gap(k->facing, k->move_angle) > 32) {
    k->move_angle = ca;
  } else {
    // 0x64000 is 640 squared: with an attacker nearer than that, he may accept a sharper change of
    // direction.
    const std::uint32_t limit = l.da > 0x64000 ? 31 : 47;
    if (gap(ca, k->move_angle) > limit) return reject(l);
    // A fast run bends by at most 0x1000, or 22.5 degrees. At exactly the threshold the second
    // formula gives the same step, since 8960 - 4864 is 4096.
    const std::int32_t step = k->speed > pace(l, 4864) ? 0x1000 : std::max(0, 8960 - 12 * l.h - k->speed);
    k->move_angle = u16(turn_angle_toward(ca, k->move_angle, static_cast<std::uint32_t>(step)));
  }
  return l.dive ? start_smother(l, v, cap, k_offset) : start_block(l);
}

// The reach radius of the paths of a ball the other side plays.
std::int64_t reach_radius(const MatchPlayer* k) { return k->top_speed / 24 - 3 * kChanceByte + 640; }

// Branch B, path B2: an attacker about to shoot in front of him.
bool near_shooter(Look& l, std::uint16_t ga, int k_offset) {
  MatchPlayer* k = l.k;
  const MatchPlayer* o = l.o;
  const std::uint16_t look = kf::keeper_look_angle(k);
  l.b2 = true;
  const std::int64_t r = reach_radius(k);
  if (l.d > r * r) {
    // Each bit is a separate objection to the spread: ball too high or far, a shot already rising,
    // a wrong angle to the attacker's goal direction, a good position on the line that makes it
    // needless, a run going elsewhere, or watching his own goal. A single one rules it out.
    std::uint32_t bits = 0;
    if (pred_y(l.n) < -128.0f || l.d > sq(1280)) bits |= 1;
    if (l.shot && pred_y(st(2)) < -128.0f) bits |= 0x10;
    if (gap(angle_to_point(k->x, k->z, l.px, l.pz), ga) > 100) bits |= 2;
    if (l.g <= 16 && (l.g <= 8 || dsq(l.px, l.pz, kf::own_goal_x(k), 0.0f) >= sq(1024))) {
      if (l.d > sq(1024)) bits |= 4;
      if (gap(ga, guard_angle(k)) <= 112) bits |= 8;
    }
    const std::uint16_t b = quarter_toward_goal(k, angle_to_point(k->x, k->z, pred_x(0), pred_z(0)));
    if (k->speed > 2048 && gap(k->move_angle, b) >= 40) bits |= 0x20;
    if (gap(look, k->own_goal_angle) <= 16) bits |= 0x40;
    if (bits == 0) {
      // He spreads himself across the shooter's line.
      k->wait_timer = static_cast<std::uint8_t>(std::clamp(st(0), 0, 255));
      kf::dive_side(k) = side_bit(guard_angle(k), b);
      k->wanted_angle = b;
      kf::dive_x(k) = std::trunc(k->x + fx(dir_step_x(b, 2048)));
      kf::dive_z(k) = 0.0f;
      k->collision_class = 0;
      kf::keeper_motion(k) = kSpreadMotion;
      kf::start_frame(k) = 1;
      enter_state(k, kActKeeperRush, kSpreadWait);
      return true;
    }
    // The distance at which he still holds back while well on the line: speed/16 plus 8 times (64
    // + gap). Speed 3200 and a gap of 100 give 200 + 1312 = 1512. Returning plain false is enough
    // here, as his direction and mirror are still unchanged.
    const std::int64_t hold = k->speed / 16 + (192 - (128 - static_cast<std::int64_t>(gap(look, o->facing)))) * 8;
    if (l.g < 12 && l.d >= hold * hold) return false;
    if (!attacker_in_shooting_action(o, k, l.g)) return false;
    // meet() still measures with the smother motion chosen by the caller; start_block picks the
    // motion that is actually played.
    l.aim = look;
    l.mirror = side_bit(look, guard_angle(k));
    l.dive = false;
    return meet(l, k_offset);
  }
  if (gap(k->move_angle, look) <= 32 && gap(k->move_angle, ball_dir()) >= 80 && gap(k->move_angle, k->facing) <= 32 &&
      motion_of(k) != kShuffleMotion && k->speed > pace(l, 6400)) {
    l.motion = kLongSmother;
    kf::dive_x(k) = std::trunc(l.px);
    kf::dive_z(k) = std::trunc(l.pz);
    l.mirror = side_bit(guard_angle(k), l.aim);
    l.dive = true;
    return meet(l, k_offset);
  }
  l.aim = look;
  l.mirror = gap(guard_angle(k), k->facing) <= 32 ? side_bit(look, guard_angle(k)) : side_bit(k->move_angle, look);
  l.dive = false;
  return meet(l, k_offset);
}

}  // namespace

// Here a is the attacker, k the keeper and g the line gap. A state that settles nothing breaks out
// of the switch to the last test, where a ball struck as a shot within the last st(4) frames still
// counts.
bool attacker_in_shooting_action(const MatchPlayer* a, const MatchPlayer* k, std::uint32_t g) {
  const std::int64_t d = dsq_to(a, g_ball.m.x, g_ball.m.z);
  const MatchPlayer* o = player_if_any(active_player_of_side((k->side ^ 1) & 1));
  if (o && dsq_to(k, o->x, o->z) > sq(1024) && ball_speed() < 4352 - 12 * a->speed_cap) return false;
  switch (a->action_state) {
    case kActGaugeKick:
      // 0x24000 is 384 squared: the ball must be within that distance of him, and his kick must
      // have reached its striking step.
      if (d < 0x24000 && a->sub_state >= kGaugeStrikeStep) return true;
      break;
    case kActFirstTimeStrike:
      if (d < 0x24000 && a->sub_state >= kFirstTimeStrikeStep) return true;
      break;
    case kActDivingHeader: case kActVolleyShot:
      if (g >= 16) return true;
      // With a small line gap, a header or volley counts only while the ball is within 512 of the
      // keeper; it then goes through the same distance rule as the other first-time plays.
      if (dsq_to(k, pred_x(0), pred_z(0)) > sq(512)) return false;
      [[fallthrough]];
    case kActFirstTimePlay: case kActScissorVolley: case kActOverheadKick: case kActRunningVolley:
    case kActStoopingVolley: case kActFirstTimeRunningPlay:
      if (d < 0x40000 || g >= 16) return true;
      if (d > sq(1024)) return false;
      break;
    default: break;
  }
  if (g_ball.state == kBallDeflected && ball_free_frames() < static_cast<float>(st(16))) return false;
  return g_ball.state == kBallShot && ball_free_frames() <= static_cast<float>(st(4));
}

bool block_dive_check(const MatchPlayer* k, std::uint32_t g, int n) {
  const MatchPlayer* o = player_if_any(active_player_of_side((k->side ^ 1) & 1));
  if (!o) return false;
  const std::int64_t d = dsq_to(k, pred_x(0), pred_z(0));
  // The line gap must be from 8 to 55, and from 40 upward the ball must also be within 2048.
  if (g >= 56 || g < 8 || (g >= 40 && d > sq(2048))) return false;
  const float goal_x = kf::own_goal_x(k);
  if (gap(o->facing, angle_to_point(o->x, o->z, goal_x, 0.0f)) >= 20) {
    // The far post is across the goal from the opponent: from z = 1500 he is taken to aim at z =
    // -939.
    const float pz = o->z >= 0.0f ? -kFarPostZ : kFarPostZ;
    const std::uint16_t to_post = angle_to_point(o->x, o->z, goal_x, pz);
    const std::uint32_t t = gap(to_post, angle_to_point(o->x, o->z, k->x, k->z));
    if (t >= 8) {
      // A far-post line well clear of the keeper, 14 or more, passes in 11 of 12 cases (3/4 plus
      // 2/3 of the remaining quarter); a narrower opening passes in 2 of 3.
      const bool roll = t >= 14 ? (match_random_below(4) != 0 || match_random_below(3) != 0) : match_random_below(3) != 0;
      if (roll && gap(o->facing, to_post) <= 24) return true;
    }
  }
  const float high = fx(kf::reach_height(k, 144)), higher = fx(kf::reach_height(k, 96));
  if (g <= 8 || d > sq(2560) || (d >= sq(1024) && pred_y(n) < high)) return false;
  const bool ok = (g < 24 || d <= sq(256)) && (g < 16 || d > sq(1152) || pred_y(n) >= higher) &&
                  (k->speed <= 6400 - 12 * k->speed_cap || gap(k->move_angle, guard_angle(k)) <= 56) &&
                  (gap(k->move_angle, ball_dir()) > 64 || k->speed <= 2048);
  // Together with the tests above, this path passes only with a line gap of 9 to 23 and the ball
  // more than 1280 and at most 2560 away.
  return ok && d > sq(1280);
}

// k_offset is the number of frames by which the save motion starts late into its course; it
// shortens the look-ahead by as much.
bool keeper_intercept_check(MatchPlayer* k, int k_offset) {
  const int side = k->side & 1, other = side ^ 1;
  if (get_game_state(1) != kSituationInPlay || g_ball_play.ball_controller == k->id || !in_own_box(k)) return false;
  const MatchPlayer* o = player_if_any(active_player_of_side(other));
  if (!o) return false;
  const MatchPlayer* a = press_keeper(k);
  // With no pressing attacker the distance is set to 65536, far beyond the thresholds it meets.
  const std::int64_t da = a ? dsq_to(k, a->x, a->z) : sq(0x10000);
  const float s = kf::s_of(k);
  const std::uint16_t look = kf::keeper_look_angle(k);
  // With no attacker near, or the ball almost at him and the attacker over 1536 away, he goes only
  // for his team's ball running out behind the goal line or for a fast ball under shot alert.
  if (da > sq(4096) || (da > sq(1536) && dsq_to(k, pred_x(0), pred_z(0)) <= sq(384))) {
    const bool own_ball_out = std::fabs(pred_x(fr(4) + k_offset)) >= kBallBeyond && keeper_team_ball_test(k);
    if (!own_ball_out &&
        !(kf::keeper_shot_alert_of(k) != 0 && gap(ball_dir(), k->facing) <= 47 && ball_speed() >= 6144))
      return false;
  }
  if (motion_of(k) == kStretchMotion && (motion_frame_of(k) < 40.0f || k_offset != 0)) return false;
  if (g_ball_play.ball_owner == k->id) return false;
  Look l;
  l.k = k;
  l.o = o;
  l.s = s;
  l.h = k->speed_cap;
  l.n = fr(18) - k_offset;
  l.da = da;
  const bool fast_other =
      owned() && !my_side(k, newest_toucher()) && ball_speed() > 4096;
  // Heights are negative upward: the ball may be up to 192 high at contact, or 256 when the other
  // side has a fast ball under control.
  const bool low = pred_y(l.n) >= (fast_other ? -256.0f : -192.0f);
  l.px = pred_x(l.n);
  l.pz = pred_z(l.n);
  l.d = dsq_to(k, l.px, l.pz);
  if (owned() && (o->action_state == kStateRun || o->action_state == kStateTouch)) {
    // Compares the two halfway through the look-ahead. If the opponent is nearer then and will
    // also be within 384 of the ball at the end, the keeper would come second.
    const int m = l.n / 2;
    if (dsq_to(o, pred_x(m), pred_z(m)) < dsq_to(k, pred_x(m), pred_z(m)) && l.d > sq(896) &&
        dsq_to(o, l.px, l.pz) <= sq(384))
      return false;
  }
  if (std::fabs(std::trunc(l.pz)) >= kBoxWidth) return false;
  const float spx = s * l.px;
  if (newest_toucher() != k->id && gap(look, guard_angle(k)) <= 64 && spx < -kBehindLine) return false;
  if (spx < -kBehindLine && std::fabs(l.pz) > kGoalMouth) return false;
  if (spx < -kNetBack) return false;
  if (const MatchPlayer* t = player_if_any(active_player_of_side(side)); t && t != k) {
    const std::int64_t td = dsq_to(t, l.px, l.pz);
    // Leaves the ball to a nearer team-mate on the same bearing who is in front of him, unless
    // that player is in one of the listed states. This applies only from 1024 outward, so a close
    // ball stays his.
    if (td < l.d && l.d > sq(320) &&
        gap(angle_to_point(t->x, t->z, l.px, l.pz), angle_to_point(k->x, k->z, l.px, l.pz)) <= 32 &&
        t->action_state != kActFirstTimePlay && t->action_state != kActContactReaction && t->action_state != kActEaseOff && l.d >= sq(1024) &&
        gap(angle_to_point(k->x, k->z, t->x, t->z), look) <= 32)
      return false;
  }
  l.aim = angle_to_point(k->x, k->z, l.px, l.pz);
  if (gap(l.aim, look) >= 32 && l.d <= sq(1024) && gap(k->facing, look) <= 32) l.aim = look;
  // On a fast run the aim is pulled up to 0x2000 toward his running direction, since he cannot
  // turn sharply into the save.
  if (k->speed > pace(l, 4352) && gap(k->move_angle, l.aim) <= 48)
    l.aim = u16(turn_angle_toward(k->move_angle, l.aim, 0x2000));
  l.g = gap(angle_to_point(o->x, o->z, k->x, k->z), k->own_goal_angle);
  // Close to the goal's centre the angle to his goal swings widely with small steps, so the gap
  // counts half: 20 becomes 10 and passes the test for under 16 below.
  if (dsq_to(k, kf::own_goal_x(k), 0.0f) <= sq(256)) l.g /= 2;
  l.shot = attacker_shot_imminent(o, l.g < 16);
  if (!l.shot && ball_speed() > 8192 && gap(ball_dir(), guard_angle(k)) >= 96 && gap(l.aim, look) > 32) return false;
  // When the ball is far off his facing, the aim becomes his facing turned by at most 0x1000
  // toward it.
  if (gap(l.aim, k->facing) > 48) l.aim = u16(turn_angle_toward(l.aim, k->facing, 0x1000));
  if (k->speed > pace(l, 6400) && gap(k->move_angle, l.aim) > 32) return false;
  if (gap(l.aim, look) >= 80 || !low) return false;
  // Must be taken before meet() runs, which overwrites both.
  l.saved_move = k->move_angle;
  const MotionPlayer* mp = mp_of(k);
  l.saved_mirror = mp ? static_cast<std::uint8_t>(mp->mirror) : 0;
  const float h = pred_y(l.n);
  const bool running = k->speed >= pace(l, 4352) && l.d >= sq(384);
  const std::int64_t od = dsq_to(o, l.px, l.pz);

  if ((my_side(k, newest_toucher()) || g_ball_play.ball_owner == k->id) && od >= sq(384)) {
    // A loose ball nobody challenges.
    if (o->action_state == kStateTouch && match_random_chance(kChanceByte) && gap(o->wanted_angle, ball_dir()) > 16)
      return false;
    // The ground he covers by contact, plus 128. Speed 4800 at a rate factor of 60 is 80 a frame,
    // plus 16 below the fast threshold; over 18 frames that reaches 96 x 18 + 128 = 1856.
    std::int64_t r = static_cast<std::int64_t>(fx(k->speed) / frame_speed());
    if (k->speed <= pace(l, 6400)) r += 16;
    if (l.d > sq(r * l.n + 128)) return false;
    kf::dive_x(k) = std::trunc(l.px);
    kf::dive_z(k) = std::trunc(l.pz);
    if (running) {
      l.motion = closer_contact_frame(k, h, kSmotherRun, kSmotherLow);
    } else {
      if (!owned() && ball_speed() > 8192 && gap(ball_dir(), l.aim) <= 96) return false;
      l.motion = closer_contact_frame(k, h, kSmotherNear, kSmotherLow);
    }
    l.mirror = side_bit(look, ball_dir());
    return meet(l, k_offset);
  }

  // A ball the other side plays or challenges.
  if (ball_speed() > 5120 && !owned() &&
      ball_free_frames() <= static_cast<float>(grade_frames(k, ball_speed() / 8192 + 22)))
    return false;
  if (running) {
    l.motion = closer_contact_frame(k, h, kSmotherRun, kSmotherLow);
  } else {
    l.motion = closer_contact_frame(k, h, kSmotherNear, kSmotherLow);
    if (!l.shot && k->speed < 1536 && da >= sq(1024) && l.motion == kSmotherLow) return false;
  }
  const std::uint16_t ga = o->goal_angle;
  // True for the ordinary path. 0x51000 and 0x40000 are 576 and 512 squared: without a shot
  // coming, only an opponent touching the ball this close, and moving roughly against or beside
  // him, leads to the shooter's path.
  const bool b1 = ((!owned() || l.d >= sq(1024)) && gap(look, ga) <= 48) ||
                  (!l.shot && (o->action_state != kStateTouch || da >= 0x51000 || l.d >= 0x40000 ||
                               gap(o->wanted_angle, k->move_angle) > 104));
  if (!b1) return near_shooter(l, ga, k_offset);
  // His scaled ability widens the distance at which he still challenges for a ball the opponent
  // will be close to (0x31000 is 448 squared): an ability of 20 gives 680.
  const std::int64_t bold = 2 * ability_over(k, 40) + 640;
  if (l.d > bold * bold && !player_at_top_speed(k) && dsq_to(o, pred_x(st(8)), pred_z(st(8))) <= 0x31000) {
    if (!(o->action_state == kStateTouch && da < 0xc4000 && l.d < 0x40000 &&
          gap(o->wanted_angle, k->move_angle) >= 105))
      return false;
  }
  if (da < l.d) return false;
  // The meeting point, carried on by his run for st(8) frames, would be outside his area, where a
  // smother is no use to him.
  if (s * (l.px + fx(st(8)) * k->vx) > -kAreaEdge && k->speed >= pace(l, 4352) &&
      dsq_to(k, pred_x(st(10)), pred_z(st(10))) <= sq(512)) {
    // He plays it as a field player would.
    k->return_state = kActFirstTimeKick;
    if (resume_interrupted_action(k)) {
      k->return_state = 255;
      return true;
    }
    return false;
  }
  std::int64_t r = reach_radius(k);
  if (const MatchPlayer* owner = player_if_any(g_ball_play.ball_owner);
      owner && owner != k && !my_side(k, g_ball_play.ball_owner) &&
      (k->speed < pace(l, 4352) || gap(k->facing, k->move_angle) > 31) && dsq_to(owner, l.px, l.pz) <= sq(448))
    r = r * 6 / 10;
  // An opposing owner near the meeting point cuts the radius to six tenths when the keeper is slow
  // or not running straight: 890 becomes 534.
  if (l.d > r * r) return false;
  kf::dive_x(k) = std::trunc(l.px);
  kf::dive_z(k) = std::trunc(l.pz);
  l.mirror = gap(ball_dir(), look) > 63 ? side_bit(look, ball_dir()) : side_bit(l.aim, look);
  return meet(l, k_offset);
}
