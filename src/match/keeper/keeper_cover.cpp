#include "match/keeper/keeper_cover.h"

#include <algorithm>
#include <cstdlib>

#include "match/actions/shared/ability_scaling.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/keeper/keeper_fields.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"

namespace {

using namespace keeper_fields;

constexpr std::uint16_t kShuffleMotion = 1000;
constexpr std::uint16_t kCrossMotion = 419;
constexpr std::uint16_t kSettleMotion = 423;
// The keeper the attacker shoots at must stand this near his goal centre.
constexpr std::uint32_t kKeeperAtGoal = 5120;
// The step of the volleying and jumping states from which the strike comes.
constexpr std::uint16_t kVolleyStrikeStep = 3;
// The near-post z of the goal mouth the attacker aims between.
constexpr float kNearPostZ = 963.0f;

bool window_test(const MatchPlayer* a) {
  const std::uint16_t m = motion_of(a);
  const auto f = static_cast<std::int32_t>(motion_frame_of(a));
  const std::int32_t key = fr(key_frame_of(m));
  const std::int32_t early = key - fr(7 - static_cast<std::int32_t>(a->side & 1));
  return early <= f && f <= key + fr(4);
}

bool in_ranges(std::uint16_t m, std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> ranges) {
  return std::any_of(ranges.begin(), ranges.end(), [m](const auto& r) { return m >= r.first && m <= r.second; });
}

// The strike motions whose contact window alone decides.
bool strike_motion(std::uint16_t m) {
  return in_ranges(m, {{10, 10},   {12, 13},   {201, 204}, {206, 208}, {213, 213}, {215, 217}, {220, 226},
                       {228, 232}, {236, 236}, {238, 241}, {244, 246}, {248, 248}, {250, 252}, {254, 254},
                       {257, 259}, {262, 262}, {551, 551}, {683, 684}, {687, 687}, {773, 776}, {778, 779},
                       {902, 902}, {904, 907}});
}

bool near_ball_point(const MatchPlayer* a, std::uint32_t r) {
  return dist_sq(a->x, a->z, g_ball.m.x, g_ball.m.z) <= r * r ||
         dist_sq(a->x, a->z, pred_x(st(8)), pred_z(st(8))) <= r * r;
}

// The attacker's action state decides for the motions that carry no strike
// of their own: the shooting and volleying states near the ball by their
// window, and any of them close to the keeper.
bool shot_by_state(const MatchPlayer* a, const MatchPlayer* k, bool narrow) {
  const std::uint8_t s = a->action_state;
  const bool late_step = a->sub_state >= kVolleyStrikeStep;
  if (near_ball_point(a, 384)) {
    if (one_of(s, {30, 31, 32, 33, 41, 42, 66}) && window_test(a)) return true;
    if ((s == 34 || s == 38 || s == 39) && !(narrow && k->ball_dist > 640)) {
      if (s != 34 && late_step) return true;
      if (window_test(a)) return true;
    }
    if ((s == 36 || s == 37) && late_step) return true;
  }
  if (dist_sq(a->x, a->z, k->x, k->z) > 512u * 512u) return false;
  return one_of(s, {30, 31, 32, 33, 34, 41, 42, 66}) || (s >= 36 && s <= 39 && late_step);
}

// The turn step of a side-step: the turn to the attacker spread over the
// step motion, and a little quicker.
std::uint16_t side_step_turn(const MatchPlayer* k, std::uint16_t bq, std::uint16_t m) {
  const std::int32_t frames = std::max(1, motion_length(m) - 2);
  return static_cast<std::uint16_t>(static_cast<std::int32_t>(angle_distance(bq, k->facing)) / frames * 14 / 10);
}

void start_step(MatchPlayer* k, std::uint16_t m) {
  if (MotionPlayer* mp = motion_player_of(*k)) set_motion(mp, m, 0);
}
void set_mirror(MatchPlayer* k, bool on) {
  if (MotionPlayer* mp = motion_player_of(*k)) mp->mirror = on ? 1 : 0;
}

// The end of a side-step: he keeps the place he stepped to and settles.
void end_side_step(MatchPlayer* k, std::int32_t speed) {
  kept_x(k) = static_cast<std::int32_t>(k->x);
  kept_z(k) = static_cast<std::int32_t>(k->z);
  start_step(k, kSettleMotion);
  k->speed = speed;
  k->sub_state = kSubEntry;
}

}  // namespace

bool attacker_shot_imminent(const MatchPlayer* a, bool narrow) {
  if (!a) return false;
  if (g_ball.state == kBallDeflected && ball_free_frames() <= static_cast<float>(st(16))) return false;
  const MatchPlayer& k = player_by_id(first_id_of_side((a->side ^ 1) & 1));
  if (k.own_goal_dist_sq >= kKeeperAtGoal * kKeeperAtGoal) return false;
  const std::uint16_t m = motion_of(a);
  if (strike_motion(m)) return window_test(a);
  if (m == 15) return false;
  if (m == 98 || m == 99) {
    // A feint: only a strike turned away from the keeper toward goal.
    return gap(a->facing, k.facing) > 96 && window_test(a) && gap(a->facing, a->goal_angle) < 80;
  }
  if (m == 644) return a->action_param_f < 64 && window_test(a);
  if (m >= 729 && m <= 735) {
    if (m >= 733 && gap(angle_to_point(a->x, a->z, k.x, k.z), k.facing) > 55) return false;
    const auto f = static_cast<std::int32_t>(motion_frame_of(a));
    const std::int32_t key = fr(key_frame_of(m));
    if (f > key + fr(4)) return false;
    if (narrow && dist_sq(a->x, a->z, pred_x(fr(16)), pred_z(fr(16))) > 640u * 640u) return false;
    return f >= key - fr(7 - static_cast<std::int32_t>(a->side & 1));
  }
  const std::uint8_t cls = motion_class_of(a);
  if (cls == 3 || cls == 4) return window_test(a);
  return shot_by_state(a, &k, narrow);
}

bool keeper_cover_step(MatchPlayer* k, const MatchPlayer* q, std::uint16_t c, std::int32_t v) {
  if (!q || k->ball_dist > 5632) return false;
  const std::uint16_t bq = angle_to_point(k->x, k->z, q->x, q->z);
  const std::uint16_t qg = q->goal_angle;
  const std::uint32_t g = gap(bq, qg);
  const std::uint32_t gb = gap(static_cast<std::uint16_t>(bq + 0x8000u), qg);
  if (!(v <= 1536 || gap(k->facing, bq) <= 64)) return false;
  if (!((v <= k->speed / 512 + 512 || g > 112) && (g > 64 || k->ball_dist <= 1152))) return false;
  // Away from the ball and off the shooter's line: only when the near post
  // is covered no better than his own place.
  if (g < 121 && k->ball_dist > 1152) {
    const auto turn = static_cast<std::int16_t>(static_cast<std::uint16_t>(bq - qg));
    const float post_z = turn >= 0 ? kNearPostZ : -kNearPostZ;
    const std::uint16_t to_post = angle_to_point(q->x, q->z, own_goal_x(k), post_z);
    if (gap(to_post, qg) < g) return false;
  }
  const bool lined_up = g > 111 || (g > 96 && k->ball_dist <= 2048) || dive_aux(k) == 3 || v < 160;
  if (!lined_up || k->ball_dist > 7168 || gap(k->facing, bq) > 96 || g_ball.state == kBallShot ||
      !attacker_shot_imminent(q, false) || k->ball_dist <= 768)
    return false;
  const std::uint16_t m = motion_of(k);
  if ((m == 300 || m == 420 || m == 421) && v > 128 && gap(k->facing, bq) <= 32) {
    // Out of a run: across on the cross-step at once.
    start_step(k, kCrossMotion);
    reblend(k, 4);
    set_mirror(k, static_cast<std::uint16_t>(k->move_angle - bq) <= 0x8000u);
    k->wanted_angle = bq;
    k->turn_step = side_step_turn(k, bq, kCrossMotion);
    k->speed = k->move_speed = std::max(k->speed, 2560);
    enter_state(k, kActKeeperComeOut, kSideStepCross);
    return true;
  }
  const std::uint32_t dc = angle_distance(c, bq);
  if (dc < 0x1000u || dc > 0x6fffu || v < 128) {
    // A short shuffle to square up.
    start_step(k, kShuffleMotion);
    k->speed = std::max(k->speed, 1024);
    if (v < 64) c = bq;
    if (gap(c, k->move_angle) <= 64) k->move_angle = c;
    enter_state(k, kActKeeperComeOut, kSideStepShuffle);
  } else {
    if (angle_distance(c, k->move_angle) > 0x4fffu && k->speed > 2048) return false;
    if (v > 384 && gb > 31) return false;
    start_step(k, kCrossMotion);
    set_mirror(k, static_cast<std::uint16_t>(c - bq) <= 0x8000u);
    k->turn_step = side_step_turn(k, bq, kCrossMotion);
    k->speed = std::max(k->speed, 2048);
    enter_state(k, kActKeeperComeOut, kSideStepCross);
  }
  k->wanted_angle = bq;
  reblend(k, 4);
  k->move_speed = k->speed;
  return true;
}

bool keeper_side_step_update(MatchPlayer* k) {
  switch (k->sub_state) {
    case kSideStepShuffle:
      k->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(k->wanted_angle, k->facing, 0x1000));
      player_motion_step(k);
      if (motion_done(k)) end_side_step(k, std::max(0, k->speed - 1024));
      return true;
    case kSideStepCross:
      turn_facing_to_wanted(k, k->turn_step);
      player_motion_step(k);
      if (motion_done(k)) end_side_step(k, k->speed * 40 / 100);
      return true;
    case kSideStepRun:
      player_motion_step(k);
      if (!motion_done(k)) return true;
      if (k->move_speed < 5120) {
        end_side_step(k, k->speed * 40 / 100);
      } else {
        start_step(k, kCrossMotion);
        reblend(k, 8);
        k->speed = k->move_speed = std::max(k->move_speed * 85 / 100, 2048);
      }
      return true;
    default:
      return false;
  }
}
