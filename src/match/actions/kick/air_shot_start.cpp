// Planning the first-time shot at a high ball (see air_shot.h).
//
// The planner tries the look-ahead candidates 0, 1, 2 and 4 (the motion
// frame of the contact 16, 15, 14 and 14; candidate 4 starts the motion two
// frames in). For each it picks a shot motion, places the motion's contact
// point at the contact frame, works out the run speed the turn allows and
// the variant of the motion that fits the run, then the jump that brings
// the contact point to the ball's height. The contact point is carried by
// that run and jump to the look-ahead frame and must pass the reach test
// there; the first candidate that passes is committed.

#include <algorithm>
#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/kick/air_shot_local.h"
#include "match/actions/kick/kick_motion_choice.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/kick/volley_states.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"

using namespace action_local;
using namespace air_shot_local;

namespace {

// Vertical speed is negative upward like the heights, so a ball climbing faster than 3008 gets no
// plan.
constexpr float kRisingFast = -3008.0f;
// The ball must be at least this high now (heights negative upward).
constexpr float kLowestBall = -256.0f;
constexpr std::int32_t kLookAhead = 16;
// The order matters: the first candidate to pass is committed, so the contact furthest ahead wins.
// The look-aheads are 16, 15, 14 and 12.
constexpr int kCandidates[] = {0, 1, 2, 4};
constexpr int kLateCandidate = 4;
constexpr int kLateStartFrame = 2;
constexpr std::uint32_t kCloseOpponentSq = 288u * 288u;
constexpr std::uint32_t kNearOpponentSq = 320u * 320u;
constexpr std::uint32_t kReachLimitSq = 0x40000;
constexpr std::int32_t kJumpCap = 512;
constexpr std::uint8_t kShotActionKind = 3;

std::int32_t horizontal_distance(float x1, float z1, float x2, float z2) {
  const float dx = x2 - x1, dz = z2 - z1;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}

// The second member of the opposing side's active pair is 320 or more away.
bool second_opponent_far(const MatchPlayer* p) {
  // Flipping the low bit of side selects the opposing pair. A slot without a valid player id
  // counts as far away.
  const std::uint8_t id = g_active_player_pair[(p->side & 1) ^ 1].second;
  return !is_player_id(id) || p->dist_sq[player_slot(id)] >= kNearOpponentSq;
}

// A reach kind byte read as the signed kind of ball_reach_test.
int reach_kind_of(std::uint8_t byte) { return static_cast<std::int8_t>(byte); }

}  // namespace

// Each continue drops just the current candidate. The player's plan fields are written only after
// the reach test passes, but a dropped candidate has already moved the shared contact point and
// may have used up random draws, which shifts later results.
bool try_start_air_shot(MatchPlayer* p) {
  if (g_ball.m.vertical_speed < kRisingFast || pred_y(0) > kLowestBall) return false;
  const std::uint16_t aim = kick_direction_to_goal(p, kLookAhead, 0);
  const std::uint32_t gb = gap(aim, g_ball.m.direction + 0x8000u);
  const std::uint32_t dOpp = dist_sq_to_opposing_active(p);
  const float rate = sim_rate_factor();
  const std::int32_t a57 = pct(p, 5, 7, 50);
  for (int i : kCandidates) {
    if (std::fabs(pred_x(kLookAhead - i)) > kGoalLineX) continue;
    // The late candidate starts its motion two frames in, so its contact
    // frame lies two frames beyond its look-ahead.
    const int k = i == kLateCandidate ? kLookAhead - i + kLateStartFrame : kLookAhead - i;
    // u is the look-ahead after fr and serves the ball predictions and the speed divisors below; k
    // stays the frame within the motion.
    const int u = fr(kLookAhead - i);
    const float hb = pred_y(u);
    const std::uint16_t v = angle_to_point(p->x, p->z, pred_x(u), pred_z(u));

    const AirShotMotion w = choose_air_shot_motion(p, aim, v, gb, u);
    // The contact point is left in g_bone_world_position. Distance and direction are then measured
    // from it and not from the body, so the reach of the limb is already counted.
    motion_contact_point(p, w.motion, k, w.facing, static_cast<std::uint8_t>(w.mirror));
    const std::int32_t dist =
        horizontal_distance(g_bone_world_position.x, g_bone_world_position.z, pred_x(u), pred_z(u));
    const std::uint16_t H = angle_to_point(g_bone_world_position.x, g_bone_world_position.z, pred_x(u), pred_z(u));

    // Nine tenths of the present speed, held under the pace limit but never below 3072: a speed of
    // 2000 gives 1800 and is raised to 3072.
    const std::int32_t I = std::max(std::min(p->speed * 9 / 10, pace_limit(p, 6912)), 3072);
    const std::int32_t K = air_shot_run_speed(p, w.motion, std::min(pace_limit(p, 7680), I));
    // The speed that covers the distance in u + 1 steps. The same u + 1 carries the contact point
    // below, so the two must change together.
    const auto M = static_cast<std::int32_t>(static_cast<float>(dist) * rate / static_cast<float>(u + 1));
    const bool turn_only = dOpp < kCloseOpponentSq || M <= 1024;
    const std::int32_t f = turn_only ? speed_after_turn(p, H, p->move_angle, K, 64)
                                     : std::min(run_speed_for_kick_turn(p, H, M, 0).speed, K);

    const std::uint16_t M2 =
        choose_kick_motion_variant(p, w.motion, std::min(f, M), M, f, H, w.facing, v, aim, w.mirror, k, u);
    // The variant's speed, direction, facing and mirror come back through this global, so it is
    // copied straight after the call that fills it.
    const KickMotionChoice choice = g_kick_motion_choice;
    std::int32_t N = choice.run_speed;
    std::uint16_t P = choice.run_direction;
    std::uint16_t limited = P;
    // P is replaced by the nearest direction the turn limit allows; the contact point is later
    // carried along this limited direction.
    if (!limit_kick_turn(p, P, &limited)) P = limited;

    const float Q = g_bone_world_position.y;
    // The ball would lie more than 88 below the contact point: with Q at -300 and hb at -200, -212
    // is less than -200 and the candidate is dropped.
    if (Q + 88.0f < hb) continue;
    // Negative, and so a jump upward, when the ball is above the contact point.
    auto U = static_cast<std::int32_t>((hb - Q) * rate / static_cast<float>(u));
    // Within 3584 of the goal an able player may jump higher than the ball needs. The rolls run
    // left to right and stop at the first failure, so reordering them changes the random stream.
    if (M2 != 123 && a57 > 39 && match_random_chance(a57 - 20) && match_random_chance(40) &&
        goal_distance(p) < 3584) {
      const std::int32_t a514 = pct(p, 5, 14, 50);
      if (dOpp >= kNearOpponentSq) {
        if (g_ball.m.speed > 12288) U -= match_random_below(a514 * (second_opponent_far(p) ? 3 : 5)) + 256;
      } else {
        U -= match_random_below(a514 * 3) + 256;
      }
    }
    U = air_shot_jump_speed(p, M2, U, P);
    N = std::min(N, f);
    // The run may not lose more than 2560 at once, even if that exceeds the cap just applied: from
    // 6000, a planned 2000 becomes 3440.
    if (N + 2560 < p->speed) N = p->speed - 2560;
    // From here the shared point is where the contact will be at the look-ahead frame; the next
    // candidate computes it afresh.
    g_bone_world_position.x += static_cast<float>(u + 1) * static_cast<float>(dir_step_x(P, N)) / rate;
    g_bone_world_position.z += static_cast<float>(u + 1) * static_cast<float>(dir_step_z(P, N)) / rate;
    g_bone_world_position.y += static_cast<float>(u) * static_cast<float>(U) / rate;
    const float Qm = g_bone_world_position.y;

    if (!(M2 == 119 && std::fabs(Qm - hb) >= 48.0f)) {
      // Besides a ball lying under the contact point, this covers a run slower than the turn would
      // allow. The ability roll is drawn only when the other terms fail.
      const bool low_ball = (dOpp > kNearOpponentSq && hb > Qm + 24.0f) || hb > Qm + 44.0f || N < f ||
                            (hb > Qm + 24.0f && match_random_chance(a57));
      if (low_ball) {
        // Such a plan stands only if the ball travels roughly the way he looks at it, so that it
        // is moving away from him.
        if (gap(g_ball.m.direction, v) > 63) continue;
        if (match_random_chance(skill(p)) && N < 3584 && N < f) continue;
      }
      // The byte is read as signed by reach_kind_of: 128 becomes -128 and 254 becomes -2.
      std::uint8_t mode = 128;
      if (gap(v, g_ball.m.direction) < 64 ||
          (static_cast<float>(scale_by_ability(p, -419) - 64) >= hb && U != kJumpCap)) {
        mode = (dOpp > 0xffff || ball_point_free_of_opponents(p, 2, u)) ? 1 : 254;
      }
      if (g_ball.m.speed < pace_limit(p, 0x2900)) {
        // A slow ball must not pass under the contact point: with hb at -300, Qm has to be greater
        // than -308. The mode chosen above is then replaced by 0.
        if (Qm <= hb - 8.0f) continue;
        mode = 0;
      }
      if (ball_reach_test(p, u, 1, reach_kind_of(mode), kReachLimitSq) == 0) continue;

      turn_toward_by_motion(p, choice.facing);
      const bool late = i == kLateCandidate;
      start_motion(p, M2, late ? kLateStartFrame : 0);
      // A motion begun at frame 0 starts from the ground; the late one keeps the height he already
      // has.
      if (!late) p->y = 0.0f;
      meeting_fields::ball_contact_mode(p) = kShotActionKind;
      if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = choice.mirror ? 1 : 0;
      p->wanted_angle = choice.facing;
      // These two motions snap to the facing at once, which makes the turn step computed below
      // zero.
      if (M2 == 151 || M2 == 152) p->facing = choice.facing;
      reblend(p, 6);
      if (turn_only && N > 1024) N = std::min(N, run_speed_for_kick_turn(p, P, N, U).speed);
      p->aim_angle_c = static_cast<std::uint16_t>(k);
      // The remaining turn is spread over k steps: 8192 with k at 16 gives 512 a step. k is at
      // least 14, so the division is sound.
      p->turn_step = static_cast<std::uint16_t>(angle_distance(choice.facing, p->facing) / static_cast<std::uint32_t>(k));
      p->move_angle = P;
      p->action_param_f = k;
      p->speed = N;
      // The planned speed is kept apart because p->speed falls during the descent, while the
      // landing tests still ask how fast the run was meant to be.
      p->action_param_e = N;
      // The pure goal direction is stored; the ability error is added when the ball is struck.
      meeting_fields::play_angle(p) = aim;
      p->vy = static_cast<float>(U);
      // This works on the vertical speed, so it has to follow the assignment above.
      dampen_jump_by_opponents(p);
      enter_state(p, kActAirShot, kSubEntry);
      return true;
    }
  }
  return false;
}

// Three cases in order: a ball flying the way of the shot (119, 120 or 131), an aim he can face
// (118 or 121), and a shot from the side. A first case that is not lined up falls through to the
// others.
AirShotMotion choose_air_shot_motion(MatchPlayer* p, std::uint16_t aim, std::uint16_t v, std::uint32_t gb, int u) {
  AirShotMotion r;
  // With the ball at 0x5000 and the aim at 0x4000 the difference is 0x1000, giving 1; with the
  // ball at 0x3000 it wraps to 0xF000, giving 0.
  const int s = clockwise_of(p->ball_angle, aim) ? 1 : 0;
  const std::int32_t a57 = pct(p, 5, 7, 50);
  const std::uint16_t bdir = g_ball.m.direction;
  const auto behind = static_cast<std::uint16_t>(bdir - 0x8000);
  // Motion 120's facing: the facing turned back by the motion's own turn,
  // toward the side of the ball.
  const auto side_turned = [&](std::uint16_t facing) {
    const std::int32_t t = motion_angle_rate(120, 16, 135);
    return static_cast<std::uint16_t>(s ? facing - t : facing + t);
  };
  if (gb > 115 && !match_random_chance(a57) && gap(bdir, aim) <= 20) {
    const bool lined_up = gap(aim + 0x8000u, v) <= 32 || gap(aim + 0x8000u, v) >= 96 || gb >= 112 ||
                          dist_sq_int(p->x, p->z, pred_x(u), pred_z(u)) <= 320u * 320u;
    if (lined_up && gap(p->facing, behind) <= 48) {
      r.mirror = s;
      // Positive vertical speed is downward, so motion 131 asks for a ball that will be dropping
      // fast.
      if (goal_distance(p) < 5120 && g_ball.prediction.vertical_speed[prediction_frame(u)] > 4512 &&
          match_random_chance(a57 + 20)) {
        r.motion = 131;
        r.facing = behind;
      } else if (g_ball.m.speed < 12288 && match_random_chance(pct(p, 0, 16, 20))) {
        r.motion = 120;
        r.facing = side_turned(p->facing);
      } else {
        r.motion = 119;
        r.facing = behind;
      }
      return r;
    }
  }
  const std::uint32_t h = p->speed >= pace_limit(p, 5376) ? gap(p->attack_angle, p->move_angle) : 0;
  if (aim_direction_acceptable(aim, p, v, h, gb)) {
    std::uint16_t e;
    if (p->speed > pace_limit(p, 5888) && gap(aim, v) <= 56)
      e = static_cast<std::uint16_t>(turn_angle_toward(v, aim, 0x3000));
    else if (gap(p->ball_angle, p->facing) > 32)
      e = static_cast<std::uint16_t>(turn_angle_toward(aim, p->ball_angle, 6144));
    else
      e = p->ball_angle;
    const int mirror = static_cast<std::uint16_t>(e - aim) <= 0x8000 ? 1 : 0;
    r.facing = e;
    if (gap(p->facing, e) <= 16 && gap(p->facing, aim) <= 18 && gap(aim, e) < 20) {
      r.motion = 118;
      r.mirror = mirror;
    } else {
      r.motion = 121;
      r.mirror = !mirror;
    }
    return r;
  }
  // About a quarter turn to either side of the aim: s = 1 gives aim + 16380, s = 0 gives aim -
  // 16380.
  r.facing = static_cast<std::uint16_t>(aim + 32760 * s - 16380);
  r.mirror = !s;
  if (g_ball.m.speed < 12288 && gap(bdir, aim) <= 36 && gap(p->facing, aim) <= 36 && gap(p->facing, bdir) >= 96) {
    r.motion = 120;
    r.facing = side_turned(r.facing);
  } else if (gap(p->facing, r.facing) >= 80) {
    r.motion = 118;
    r.facing = aim;
  } else if (goal_distance(p) >= 2560) {
    r.motion = 122;
  } else {
    r.motion = match_random_chance(a57 - 40) ? 123 : 122;
  }
  return r;
}

std::int32_t air_shot_run_speed(const MatchPlayer* p, std::uint16_t motion, std::int32_t s) {
  std::int32_t cap = 4864;
  if (is(motion, {118, 129, 136})) cap = pace_limit(p, 6912);
  else if (is(motion, {119, 131, 146, 169, 171, 172})) cap = 3584;
  else if (is(motion, {124, 125})) cap = 4352;
  else if (is(motion, {137, 140, 141, 142, 143, 144, 571})) cap = pace_limit(p, 7680);
  // The ability term is added after the cap, so the result can exceed it: ability 40 changes
  // nothing, while 60 turns a capped 4864 into 4964.
  return std::min(s, cap) + 5 * pct(p, 5, 14, 50) - 200;
}

// A turn above 10240 costs speed in proportion: a quarter turn (16384) keeps 85 percent and a half
// turn 55 percent. The ability floor comes next, and the result never exceeds s.
KickTurnRun run_speed_for_kick_turn(const MatchPlayer* p, std::uint16_t angle, std::int32_t s, std::int32_t carry) {
  const auto t = static_cast<std::int32_t>(angle_distance(p->move_angle, angle));
  std::int32_t v;
  if (t > 10240)
    v = static_cast<std::int32_t>(static_cast<float>(p->speed) *
                                  (static_cast<float>(0x8000) - static_cast<float>(t - 8192) * 0.6f) / 32768.0f);
  else
    v = std::max(p->speed * 9 / 10, 3584);
  v = std::max(v, 10 * pct(p, 5, 14, 50) + 1536);
  return {v < s ? v : s, carry};
}

std::int32_t air_shot_jump_speed(const MatchPlayer* p, std::uint16_t motion, std::int32_t U, std::uint16_t P) {
  const std::int32_t a = 4 * pct(p, 5, 14, 50);
  // Motions 145 to 148 allow far less lift: ability 50 gives 88, against 600 for the others, which
  // the cap cuts to 512. Running along P adds a sixteenth of the speed.
  std::int32_t h = (motion >= 145 && motion <= 148) ? a - 112 : a + 400;
  if (gap(p->facing, P) <= 72 && p->speed > 3072 && gap(p->move_angle, P) <= 32) h += p->speed / 16;
  return clamp_value(U, kJumpCap, -std::min(h, kJumpCap));
}

// Below 2048 he may turn anywhere. When true is returned, limited is left untouched, so the caller
// must set it beforehand.
bool limit_kick_turn(const MatchPlayer* p, std::uint16_t angle, std::uint16_t* limited) {
  if (p->speed < 2048) return true;
  const std::int32_t top = pace_limit(p, 6400);
  // The allowance widens as he slows: with top at 6400, a speed of 3200 gives 24 + 8 = 32. If his
  // body is already turned out of the run, that 32 becomes 80.
  std::int32_t e = p->speed < top ? 24 + (top - p->speed) * 16 / top : 24;
  if (p->speed < pace_limit(p, 5376) && gap(p->facing, p->move_angle) >= 32) e = 2 * e + 16;
  if (static_cast<std::int32_t>(gap(p->move_angle, angle)) <= e) return true;
  *limited = static_cast<std::uint16_t>(turn_angle_toward(angle, p->move_angle, static_cast<std::uint32_t>(e * 128)));
  return false;
}

void dampen_jump_by_opponents(MatchPlayer* p) {
  constexpr std::uint32_t kSpoilSq = 224u * 224u;
  const std::int32_t own = pct(p, 1, 0, 50);
  const ActivePlayerPair& pair = g_active_player_pair[(p->side & 1) ^ 1];
  for (std::uint8_t id : {pair.active, pair.second}) {
    if (!is_player_id(id) || p->dist_sq[player_slot(id)] >= kSpoilSq) continue;
    const std::int32_t d = own - pct(&player_by_id(id), 1, 0, 50);
    // The spoiled jump keeps at least nine tenths of its speed, and more on average with a higher
    // ability. Both opponents can take their share in turn.
    if (!match_random_chance(d - 10) && !match_random_chance(d + 20))
      p->vy = p->vy * static_cast<float>(match_random_below(own) + 900) / 1000.0f;
  }
  clamp_jump_speed(p);
  if (ball_free_frames() <= static_cast<float>(fr(40)) && g_ball.m.speed > 0x5800 && p->vy < 0.0f) p->vy = 0.0f;
  clamp_jump_speed(p);
}
