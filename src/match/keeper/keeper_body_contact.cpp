/*
 * Settles what happens when the keeper and the nearest opposing presser run into each other: the
 * attacker hurdles him, falls over him, or the contact goes on to be judged as a foul. One entry
 * handles a keeper who touched the ball last; another handles contact in general and returns the
 * attacker's id when the contact needs judging, else 0. The foul check runs that second entry and
 * passes a returned id to the contest code. Distances are compared squared, so limits such as
 * 0x10000 stand for 256 units.
 */
#include "match/keeper/keeper_body_contact.h"

#include <cmath>
#include <cstdint>

#include "match/actions/carry/carry_states.h"
#include "match/actions/contest/contact_judgement.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/contest/shoulder_challenges.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/shared_fields.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/keeper/keeper_fields.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

using namespace action_local;

// The attacker's motions: the two hurdles, the sidestep out of motion 213,
// the knock-over.
constexpr std::uint16_t kHurdleRun = 266, kHurdleJump = 269, kTurnRun = 270, kSidestepHurdle = 506, kFromMotion = 213;
constexpr std::uint16_t kKnockedOver = 460;
constexpr std::uint16_t kSlideA = 773, kSlideB = 774;
constexpr std::uint16_t kKnockedOverStep = 0x50;
constexpr std::uint8_t kHurdleBlend = 8;
constexpr int kWholeBodyAgainstFeet = 4;
constexpr int kTripKind = 2;

std::uint32_t dist2(float x1, float z1, float x2, float z2) { return dist_sq_int(x1, z1, x2, z2); }
std::uint16_t bearing(const MatchPlayer* from, const MatchPlayer* to) {
  return angle_to_point(from->x, from->z, to->x, to->z);
}
bool on_ball(const MatchPlayer* k) {
  return g_ball_play.ball_owner == k->id || g_ball_play.ball_controller == k->id;
}

struct Point2 {
  float x, z;
};

// The contact point of the player's current motion at its current frame.
Point2 contact_point_now(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return {p->x, p->z};
  // The result arrives in the global g_bone_world_position, which the next query overwrites, so
  // callers get a copy.
  motion_contact_point_at(p, mp->motion_id, mp->frame, p->facing, mp->mirror);
  return {g_bone_world_position.x, g_bone_world_position.z};
}

void start_hurdle(MatchPlayer* p, std::uint16_t motion) {
  start_motion(p, motion, 0);
  reblend(p, kHurdleBlend);
  enter_state(p, kActKnockOnRun, kSubEntry);
}

// The hurdle over a keeper who is down: out of motion 213 the sidestep;
// else the jump for a quick attacker who makes it, the run over him
// otherwise.
void hurdle_keeper(MatchPlayer* k, MatchPlayer* p) {
  if (motion_of(p) == kFromMotion) {
    start_motion(p, kSidestepHurdle, 0);
    reblend(p, kHurdleBlend);
    enter_state(p, kActKnockOnRun, sub_code(KnockOnRunStep::kSidestep));
    return;
  }
  // This points from the keeper to the attacker, the same direction as a + 0x8000 in
  // keeper_smother_contact.
  p->wanted_angle = bearing(k, p);
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror ^= 1;
  const std::int32_t skill = shared_fields::ability_pct_a(p);
  // The roll stands first, so it is drawn even when direction or pace then rules out the jump. A
  // skill of 80 rolls against 50.
  if (match_random_chance(skill - 30) && gap(p->facing, p->move_angle) <= 32 && p->speed > pace_limit(k, 4352)) {
    start_hurdle(p, kHurdleJump);
    // Skill quickens the jump: 80 gives 116 / 100, a rate 1.16 times as high.
    if (MotionPlayer* mp = motion_player_of(*p)) mp->rate = mp->rate * static_cast<float>(skill / 5 + 100) / 100.0f;
    return;
  }
  start_hurdle(p, kHurdleRun);
}

// The attacker falls over the keeper: motion 460 at the pace that the gap
// between their contact points gives.
void knock_over(MatchPlayer* p, Point2 c) {
  start_motion(p, kKnockedOver, 0);
  // Measured after motion 460 has started, so it is that motion's contact point. Points 300 and
  // 400 apart on the two axes give a pace of 500.
  const Point2 own = contact_point_now(p);
  p->move_speed = static_cast<std::int32_t>(std::sqrt(static_cast<float>(dist2(c.x, c.z, own.x, own.z))));
  enter_state(p, kActContactReaction, kKnockedOverStep);
}

// The attacker lies ahead of the keeper along his move direction (the
// quarter of the move angle decides the axis; each edge belongs to the
// quarter below it).
bool ahead_of_keeper(const MatchPlayer* k, const MatchPlayer* p) {
  const std::uint16_t m = k->move_angle;
  // This quarter wraps through zero, hence the "or". An angle of 0x2000 still compares x, while
  // 0x2001 compares z.
  if (m <= 0x2000 || m > 0xe000) return p->x >= k->x;
  if (m <= 0x6000) return p->z <= k->z;
  if (m <= 0xa000) return p->x <= k->x;
  return p->z >= k->z;
}

std::int32_t anticipation_50(const MatchPlayer* p) {
  return static_cast<std::int32_t>(rescale_percent(ability(p, 84, 16), 50));
}

}  // namespace

void keeper_smother_contact(MatchPlayer* k) {
  if (newest_toucher() != k->id) return;
  MatchPlayer* p = nearest_presser(k, 0);
  if (!p || player_is_busy(p)) return;
  const std::int32_t limit = pace_limit(k, 4352);
  // One of the two at the limit is enough to go on; he leaves when both are slower.
  if (k->speed < limit && p->speed < limit) return;
  if (ball_free_frames() > static_cast<float>(st(32)) && g_ball.m.y < -128.0f) return;
  const std::uint16_t a = bearing(p, k);
  const float ahead = static_cast<float>(st(8));
  // The attacker is projected along his velocity, but the ball is taken where it is now.
  std::uint32_t d2 = dist2(p->x + ahead * p->vx, p->z + ahead * p->vz, g_ball.m.x, g_ball.m.z);
  const std::uint32_t pb = dist2(p->x, p->z, g_ball.m.x, g_ball.m.z);
  // A slide close enough to the ball, within 384 or 512 units by motion, counts as reaching it, so
  // zero forces the branch below.
  if ((motion_of(p) == kSlideA && pb <= 384u * 384u) || (motion_of(p) == kSlideB && pb <= 512u * 512u)) d2 = 0;
  const std::uint32_t kp = dist2(k->x, k->z, p->x, p->z);
  if (kp > 0x40000u) return;
  // The keeper is looking at an attacker who is nearer to him than to the ball, so nothing is
  // done.
  if (gap(keeper_fields::keeper_look_angle(k), u16(a + 0x8000)) <= 48 && kp < pb) return;
  if (d2 < 0x10000u) {
    if (ball_contact_body_part(k, p, kWholeBodyAgainstFeet)) {
      put_opponent_in_contact_state(k, p, kTripKind);
    } else if (p->speed > 1663 && match_random_chance(anticipation_50(p))) {
      p->wanted_angle = u16(a + 0x8000);
      if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror ^= 1;
      start_hurdle(p, kHurdleJump);
    }
    return;
  }
  if (gap(p->facing, a) <= 24 && (on_ball(k) || dist2(k->x, k->z, pred_x(0), pred_z(0)) < d2))
    knock_over(p, contact_point_now(k));
}

std::uint8_t keeper_body_contact(MatchPlayer* k) {
  if (!ball_in_play()) return 0;
  MatchPlayer* p = nearest_presser(k, 0);
  if (!p) return 0;
  if (player_is_busy(p)) {
    // A busy attacker is let through on one roll in three, if he is already running over the
    // keeper and the keeper's own motion has barely begun. The later busy tests still keep him
    // from starting another hurdle or fall here.
    const bool running_over = is(motion_of(p), {kHurdleRun, kTurnRun});
    if (!running_over || match_random_below(3) != 0 || motion_frame_of(k) > 2.0f) return 0;
  }
  const Point2 c = contact_point_now(k);
  const std::uint16_t a = bearing(p, k);
  const std::uint32_t kp = dist2(k->x, k->z, p->x, p->z);
  const std::uint32_t cp = dist2(c.x, c.z, p->x, p->z);
  const std::uint32_t bp = dist2(p->x, p->z, pred_x(0), pred_z(0));
  // The limits are 288 units between the bodies and 256 from the keeper's contact point; the
  // attacker must also be facing well away from him.
  if (kp > 82944u && cp > 0x10000u && gap(p->facing, a) > 56) return 0;
  if (kp <= 0x4000u && cp >= 0x6400u && gap(p->facing, a) > 64) return 0;
  if (cp > 0x40000u || kp > 0x90000u) return 0;
  // Both distances must be large enough, 64 units from the contact point and 192 between the
  // bodies; if either is shorter, the contact counts as close.
  if (cp >= 0x1000u && kp >= 0x9000u) {
    // Apart: he hurdles the keeper, or is knocked over running at him.
    const std::uint16_t to_ball = angle_to_point(p->x, p->z, pred_x(0), pred_z(0));
    // The hurdle needs cp under 160 units and the knock-over below needs 384 or more, so one call
    // cannot start both.
    if (gap(to_ball, p->facing) <= 64 && bp < 0x64000u && cp < 0x6400u && !player_is_busy(p)) hurdle_keeper(k, p);
    if (keeper_possession() && cp >= 0x24000u && gap(k->facing, p->facing) >= 96 && !player_is_busy(p) &&
        gap(p->facing, a) <= 16)
      knock_over(p, c);
    return 0;
  }
  // Close.
  if (match_random_below(2) != 0) {
    if (!player_is_busy(p)) hurdle_keeper(k, p);
    return 0;
  }
  contact_fall_check(k, p, 0);
  // A keeper on the ball, or within 192 units of it, gives no id to judge, though the fall check
  // above has already run.
  if (on_ball(k) || dist2(k->x, k->z, pred_x(0), pred_z(0)) <= 0x9000u) return 0;
  if (dist_sq_int(g_ball.m.x, g_ball.m.z, c.x, c.z) <= 0x4000u) return 0;
  // Facings more than about 120 degrees apart, or an attacker turned 90 degrees or more from the
  // keeper, return the id wherever he stands. Otherwise he must be ahead of the keeper.
  if (angle_distance(k->facing, p->facing) > 0x5554u || angle_distance(p->facing, a) > 0x3fffu) return p->id;
  return ahead_of_keeper(k, p) ? p->id : 0;
}

void keeper_contact_foul_check(MatchPlayer* k) {
  const std::uint8_t o = keeper_body_contact(k);
  // The contact call comes before the mode test, so its hurdles and falls take effect even where
  // the mode stops the foul check.
  if (o == 0 || (mode5_active() && !mode5_rule_a())) return;
  MatchPlayer& p = player_by_id(o);
  const std::uint32_t r = body_contact_with_foul_check(k, &p, 1);
  // The result packs two values: a nonzero upper half calls for a contest, and the lower half is
  // passed ahead of it.
  if (r >> 16) resolve_contest(k, &p, static_cast<std::int32_t>(r & 0xffff), static_cast<std::int32_t>(r >> 16));
}
