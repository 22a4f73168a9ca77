#include "match/keeper/body_saves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/contest/getting_up.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/active_player_pair.h"
#include "match/core/goal_net.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_body_contact.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/keeper/shot_stopping.h"
#include "match/keeper/spring_smother.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

namespace {

using namespace action_local;
namespace kf = keeper_fields;
using Step = KeeperBlockStep;
using CatchStep = KeeperCatchStep;

constexpr std::uint16_t kHoldingPose = 344;
constexpr std::uint16_t kSpringForward = 630;
constexpr std::uint16_t kBallStateDeflected = 11;
constexpr std::uint16_t kCatchFromSide = 351, kCatchOnRun = 352;
constexpr std::uint16_t kBlock = 939, kBlockCatch = 940, kBlockLow = 942, kBlockLowCatch = 943;
constexpr std::uint16_t kPunch = 438, kTipOverBar = 608, kTipRoundPost = 609;
constexpr std::uint16_t kStopSide = 611, kCatchRunBack = 612, kStopFront = 617, kStopTurn = 376,
                        kCatchRunAcross = 437;
constexpr std::uint8_t kSaveKindHeld = 1;
// The frame a save's run is aimed at.
constexpr int kAimFrame = 18;
// A fast ball (predicted speed) and the height of the bar's band.
constexpr std::int32_t kFastBall = 23552;
constexpr float kBarBand = -624.0f;
// The hands' reach in the catch on the run, the blocks and the stops.
constexpr std::int32_t kCatchReach = 64, kBlockReach = 96, kStopReach = 80;

bool holds_ball(const MatchPlayer* k) { return g_ball_play.ball_controller == k->id; }
float fsince() { return ball_free_frames(); }
std::int32_t ability_20(const MatchPlayer* k) { return static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 20)); }
std::int32_t ability_50(const MatchPlayer* k) { return static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 50)); }
// +1 for an unmirrored motion, -1 for a mirrored one.
std::int32_t sm(std::uint8_t mirror) { return mirror ? -1 : 1; }
std::uint8_t counter_clockwise(std::uint16_t a, std::uint16_t b) { return u16(a - b) <= 0x8000u ? 1 : 0; }
float ground_distance(float x1, float z1, float x2, float z2) { return std::hypot(x1 - x2, z1 - z2); }
// The frame the hands meet the ball in a save motion.
float meeting_frame(std::uint16_t m) {
  const std::int32_t key = key_frame_of(m);
  return static_cast<float>(key > 0 ? key : kAimFrame);
}

// The frame the landing of a save motion ends and its slide begins: its
// loop window's end, or the motion's end where the record names none.
float landing_end_frame(const MatchPlayer* k) {
  const std::int32_t end = motion_loop_end_frame(k);
  return static_cast<float>(end > 0 ? end : motion_length(motion_of(k)));
}

// The body meets a ball his hands did not hold.
// True when it met the ball.
bool body_meets_ball(MatchPlayer* k, int points, std::uint16_t direction, std::int32_t power, std::int32_t loft) {
  if (holds_ball(k)) return false;
  if (!ball_contact_check(k, points, direction, power, loft, kContactPlay, 0)) return false;
  kf::hurried(k) = 1;
  keeper_settle_deflection(k);
  return true;
}

// The end of a save motion: with the ball the holding pose, else back to
// his place.
void end_save(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  k->y = 0.0f;
  if (holds_ball(k)) {
    if (mp) play_next_motion_blended(mp);
    enter_state(k, kActKeeperHolding, kSubEntry);
    return;
  }
  start_walk_to_point(k);
}

// ---- State 136 ----

void catch_on_run_contact(MatchPlayer* k) {
  const float f = motion_frame_of(k);
  if (!holds_ball(k) && f > 10.0f && f < 33.0f && keeper_may_handle_ball(k) && keeper_ball_contact_test(k, kCatchReach))
    keeper_catch_ball(k);
  keeper_smother_contact(k);
  if (holds_ball(k)) return;
  if (f >= static_cast<float>(fr(12)) || (newest_toucher() != k->id && fsince() <= static_cast<float>(st(16)))) {
    if (body_meets_ball(k, kContactWholeBody, k->facing, k->speed, keeper_parry_lift())) keeper_body_contact(k);
  }
}

// ---- States 140 and 154 ----

// A fast ball, or a high one at the bar, within his reach: the tip over the
// bar (from near his line) or round the post.
void tip_near_bar(MatchPlayer* k, std::uint16_t& motion, std::uint8_t& m, std::int32_t t) {
  const float px = kf::s_of(k) * pred_x(t);
  const float dx = kf::dive_x(k), dz = kf::dive_z(k);
  if (ground_distance(k->x, k->z, dx, dz) >= 224.0f) return;
  if (px <= -13081.0f) {
    motion = kTipOverBar;
    k->wanted_angle = u16(ball_dir() + sm(m) * 13286 + 0x8000);
  } else {
    k->turn_step = u16(0x2000 / std::max(1, t));
    m = counter_clockwise(angle_to_point(k->x, k->z, dx, dz), kf::keeper_look_angle(k));
    motion = kTipRoundPost;
  }
}

// A ball over the bar between the posts, coming in from the pitch.
void tip_over_bar_in_goal(MatchPlayer* k, std::uint16_t& motion, std::uint8_t& m, std::int32_t t) {
  const float dx = kf::dive_x(k), dz = kf::dive_z(k);
  const std::uint16_t g = guard_angle(k);
  if (!(pred_y(t) < kBarBand && std::fabs(dz) < kf::kPostHalfWidth && gap(ball_dir(), g) >= 96 &&
        kf::s_of(k) * dx < -13209.0f))
    return;
  const std::uint16_t to_dive = angle_to_point(k->x, k->z, dx, dz);
  if (ground_distance(k->x, k->z, dx, dz) < 192.0f || gap(k->wanted_angle, to_dive) >= 96) {
    motion = kTipOverBar;
    m = counter_clockwise(to_dive, k->wanted_angle);
    k->wanted_angle = u16(g - sm(m) * angle_rate_over_frames(44, 18, 180));
  } else {
    k->facing = g;
    motion = kTipRoundPost;
    k->wanted_angle = u16(g - sm(m) * angle_rate_over_frames(52, 18, 135));
    m = counter_clockwise(to_dive, k->facing);
  }
}

void block_set_up(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  const std::uint16_t facing_before = k->facing;
  // His reaction.
  if (fsince() < static_cast<float>(fr(24 - ability_grade(k)))) {
    kf::hurried(k) = 1;
    keeper_recover_step(k);
    return;
  }
  const std::int32_t t = fr(kAimFrame);
  const float dx = kf::dive_x(k), dz = kf::dive_z(k);
  const float m2 = (k->x - dx) * (k->x - dx) + (k->z - dz) * (k->z - dz);
  std::uint16_t motion = static_cast<std::uint16_t>(kf::keeper_motion(k));
  std::uint8_t m = mp->mirror;
  const bool fast = ball_speed() > kFastBall;
  const bool high = kf::s_of(k) * pred_x(t) < -13337.0f && pred_y(t) < kBarBand;
  const bool tip = motion == kTipOverBar || motion == kTipRoundPost;
  if ((fast || high) && !tip) tip_near_bar(k, motion, m, t);
  if (motion == kTipOverBar || motion == kTipRoundPost) {
    // The tip chosen stays.
  } else if (k->action_state == kActKeeperBodySave) {
    motion = (match_random_below(3) == 0 || m2 < 1024.0f * 1024.0f) ? kBlockCatch : kBlock;
  } else if (match_random_below(3) == 0 || m2 < 1024.0f * 1024.0f) {
    motion = (fast && !match_random_chance(ability_20(k) - 40)) ? kPunch : kBlockLowCatch;
  } else {
    motion = kBlockLow;
  }
  if (motion == kBlockLow || motion == kBlockLowCatch) {
    const std::uint16_t b = u16(turn_angle_toward(u16(ball_dir() + 0x8000), angle_to_point(k->x, k->z, dx, dz), 0x6000));
    m = counter_clockwise(b, angle_to_point(k->x, k->z, g_ball.m.x, g_ball.m.z));
    k->facing = u16(b + sm(m) * 0x4000);
    k->wanted_angle = u16(k->facing - sm(m) * angle_rate_over_frames(80, 18, 45));
  }
  tip_over_bar_in_goal(k, motion, m, t);
  const KeeperContactPoint cp = keeper_contact_point(k, motion, kAimFrame, k->wanted_angle, m);
  if (!is(motion, {kTipOverBar, kTipRoundPost, kPunch, kBlockLow, kBlockLowCatch})) turn_facing_to_wanted(k, 0x2000);
  // Out of his reach: back to his positioning at once.
  const float d = ground_distance(dx, dz, cp.x, cp.z);
  if ((d > static_cast<float>(k->speed) * 0.9f && d > 5120.0f) || d + 4608.0f < static_cast<float>(k->speed)) {
    k->facing = facing_before;
    enter_state(k, kActKeeperPosition, kSubEntry);
    keeper_state_130_update(k);
    return;
  }
  kf::keeper_motion(k) = motion;
  set_motion(mp, motion, 0);
  mp->mirror = m;
  const std::int32_t j = ability_50(k);
  k->speed = std::min(static_cast<std::int32_t>(d), 5 * j + 6144);
  k->move_speed = k->speed;
  reblend(k, 8);
  k->move_angle = angle_to_point(cp.x, cp.z, dx, dz);
  k->vy = std::clamp((kf::dive_height(k) - cp.y) / static_cast<float>(t), -static_cast<float>(7 * j + 512) / 16.0f,
                     1536.0f / 16.0f);
  k->collision_class = 0;
  k->y = 0.0f;
  k->turn_step = static_cast<std::uint16_t>(std::max(0, turn_steps_to_angle(k, k->wanted_angle, t)));
  k->sub_state = static_cast<std::uint16_t>(Step::kMeet);
}

void block_contact(MatchPlayer* k) {
  const std::uint16_t motion = motion_of(k);
  g_loose_ball.frames_since_touch += static_cast<float>(fr(6));
  const std::uint8_t m = mp_of(k) ? mp_of(k)->mirror : 0;
  if (motion == kPunch) {
    const std::uint16_t dir = u16(k->wanted_angle + match_random_spread(0x800));
    const std::int32_t power = (k->speed * 12 / 10 + match_random_below(0x800) + 0x3800) * 75 / 100;
    const std::int32_t loft = (match_random_below(8) + 48) * 11 / 10;
    kick_ball(k, dir, power, loft);
    keeper_settle_deflection(k, kSaveKindHeld);
    g_ball.m.spin = static_cast<float>(-1024 - match_random_below(1024));
    return;
  }
  if (motion == kTipOverBar || motion == kTipRoundPost) {
    std::int32_t power = 0, loft = 0;
    std::uint16_t dir = 0;
    if (motion == kTipRoundPost) {
      power = 0x2000 + match_random_below(0x400);
      dir = u16(k->facing - sm(m) * 0x6000);
      loft = ball_speed() / 3072 + match_random_below(8) + 20;
    } else {
      power = 0x600 + match_random_below(0x200);
      dir = u16(k->facing - sm(m) * 0x4800);
      loft = match_random_below(8) + 28;
    }
    parry_ball(k, u16(dir + match_random_spread(0x800)), loft, power, 18);
    // A tip always sends the ball on at least this fast.
    if (g_ball.m.speed < 6144) {
      g_ball.m.vertical_speed = std::min(g_ball.m.vertical_speed + static_cast<float>(6144 - g_ball.m.speed) / 2.0f, -3008.0f);
      g_ball.m.speed = 6144;
    }
    keeper_settle_deflection(k);
    g_ball.m.spin = static_cast<float>(-1024 - match_random_below(1024));
    if (kf::s_of(k) * g_ball.m.x < -13409.0f) k->speed /= 2;
    return;
  }
  keeper_catch_or_fumble(k, 16, 32);
  if (motion != kBlockLow) k->turn_step = 0;
}

void block_step(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  const std::uint16_t motion = motion_of(k);
  const std::uint8_t m = mp ? mp->mirror : 0;
  switch (static_cast<Step>(k->sub_state)) {
    case Step::kSetUp:
      block_set_up(k);
      if (k->sub_state != static_cast<std::uint16_t>(Step::kMeet)) return;
      [[fallthrough]];
    case Step::kReach:
    case Step::kMeet: {
      turn_facing_to_wanted(k, k->turn_step);
      const float key = meeting_frame(motion_of(k));
      if (motion_frame_of(k) < key) steer_to_ball_at_key_frame(k, key);
      k->y = std::min(0.0f, k->y + k->vy);
      if (motion_frame_of(k) >= key) {
        if (!holds_ball(k) && keeper_ball_contact_test(k, kBlockReach)) block_contact(k);
        set_landing_speed(k);
        k->sub_state = static_cast<std::uint16_t>(Step::kLanding);
      }
      break;
    }
    case Step::kLanding:
      k->y = std::min(0.0f, k->y - k->vy);
      if (motion == kTipOverBar) k->facing = u16(k->facing - sm(m) * 744);
      else if (motion == kTipRoundPost) k->facing = u16(k->facing - sm(m) * 472);
      else if (motion == kBlockLow) k->facing = u16(k->facing - sm(m) * 102);
      k->speed = k->speed * 98 / 100;
      if (motion_frame_of(k) >= landing_end_frame(k)) {
        k->y = 0.0f;
        const std::int32_t fps = g_sim_rate.sim_fps;
        k->wait_timer = static_cast<std::uint8_t>(std::clamp(match_random_below(fps / 2) + fr(50) + fps / 2, 0, 255));
        k->sub_state = static_cast<std::uint16_t>(Step::kSlide);
      } else if (motion_done(k)) {
        end_save(k);
        return;
      }
      break;
    case Step::kSlide:
    default:
      k->y = 0.0f;
      if (motion == kTipOverBar && motion_frame_of(k) < 44.0f) k->facing = u16(k->facing - sm(m) * 744);
      if (is(motion, {kBlock, kBlockCatch, kBlockLowCatch}) && !holds_ball(k)) {
        if (!start_ball_chase(k)) start_walk_to_point(k);
        reblend(k, 6);
        return;
      }
      if (motion_done(k)) {
        end_save(k);
        return;
      }
      break;
  }
  const int points = (fsince() > static_cast<float>(st(8)) || newest_toucher() == k->id) ? kContactNoHands : kContactWholeBody;
  body_meets_ball(k, points, u16(ball_dir() + 0x8000), k->speed, match_random_spread(4) - static_cast<std::int32_t>(8.0f * k->vy / 10.0f));
}

// ---- State 144 ----

void stop_set_up(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  const std::int32_t t = fr(kAimFrame);
  const std::int32_t p = k->speed_cap;
  const float dx = kf::dive_x(k), dz = kf::dive_z(k);
  const std::uint16_t look = kf::keeper_look_angle(k), g = guard_angle(k);
  const std::uint16_t to_dive = angle_to_point(k->x, k->z, dx, dz);
  std::uint16_t motion = static_cast<std::uint16_t>(kf::keeper_motion(k));
  std::uint8_t m = 0;
  std::int32_t v = 0;
  KeeperContactPoint cp{};
  if (motion == kCatchRunBack || motion == kCatchRunAcross) {
    m = counter_clockwise(to_dive, k->facing);
    if (motion == kCatchRunBack) m ^= 1;
    k->wanted_angle = motion == kCatchRunAcross
                          ? u16(k->move_angle - sm(m) * angle_rate_over_frames(46, 18, 215) + 0x8000)
                          : u16(k->move_angle - sm(m) * motion_angle_rate(kCatchRunBack, 18, 180));
    cp = keeper_contact_point(k, motion, kAimFrame, k->wanted_angle, m);
    const float d = ground_distance(dx, dz, cp.x, cp.z);
    const std::int32_t j = ability_50(k);
    v = std::min(static_cast<std::int32_t>(d), std::max(std::min(k->speed * 9 / 10, 5 * j - 12 * p + 6656), 4608 - 12 * p));
    k->turn_step = static_cast<std::uint16_t>(std::max(0, turn_steps_to_angle(k, k->wanted_angle, t)));
  } else {
    // The stop: the way he wants to face.
    std::uint16_t w = to_dive;
    if (gap(k->facing, look) <= 32 && ball_speed() > 4096 && gap(look, ball_dir()) >= 112) {
      w = u16(ball_dir() + 0x8000);
      if (gap(w, g) > 48) {
        const std::int32_t sign = counter_clockwise(g, look) ? 1 : -1;
        w = u16(look + sign * (44 + match_random_below(8)) * 512);
      }
    }
    w = u16(turn_angle_toward(w, k->facing, 0x5000));
    if (k->speed < 4352 - 12 * p && ball_speed() > 4096) w = u16(turn_angle_toward(w, u16(ball_dir() + 0x8000), 0x3000));
    w = u16(turn_angle_toward(w, g, 0x3000));
    if (k->speed < 1536 || fsince() <= static_cast<float>(st(32)) || ball_speed() >= 20480 ||
        gap(k->facing, k->move_angle) > 32) {
      m = counter_clockwise(look, k->facing);
      motion = (gap(look, w) < 25 || gap(look, k->facing) > 31) ? kStopFront : kStopTurn;
    } else {
      motion = kStopSide;
      m = static_cast<std::uint8_t>(preferred_foot(k));
    }
    k->wanted_angle = motion == kStopTurn ? u16(k->facing - sm(m) * angle_rate_over_frames(68, 18, 45)) : w;
    cp = keeper_contact_point(k, motion, kAimFrame, k->wanted_angle, m);
    float d = ground_distance(dx, dz, cp.x, cp.z);
    if (motion == kStopFront && ball_speed() < 20480 && fsince() >= static_cast<float>(st(32)) && d > 2048.0f) {
      motion = kStopSide;
      cp = keeper_contact_point(k, motion, kAimFrame, k->wanted_angle, m);
      d = ground_distance(dx, dz, cp.x, cp.z);
    }
    v = motion == kStopFront ? std::max(k->speed * 9 / 10, 3584)
                             : std::min(5 * ability_50(k) - 3584 + k->top_speed, static_cast<std::int32_t>(d));
    if (static_cast<float>(v) < d && k->speed < 6400 - 12 * p) {
      enter_state(k, kActKeeperPosition, kSubEntry);
      return;
    }
    k->turn_step = static_cast<std::uint16_t>(std::max(0, turn_steps_to_angle(k, k->wanted_angle, t)));
  }
  kf::keeper_motion(k) = motion;
  set_motion(mp, motion, 0);
  mp->mirror = m;
  k->speed = v;
  k->move_speed = v;
  k->move_angle = angle_to_point(cp.x, cp.z, dx, dz);
  const std::int32_t j = ability_50(k);
  k->vy = std::clamp((kf::dive_height(k) - cp.y) / static_cast<float>(fr(9)), -static_cast<float>(7 * j + 512) / 16.0f,
                     1024.0f / 16.0f);
  reblend(k, 8);
  k->y = 0.0f;
  k->collision_class = 0;
  k->sub_state = static_cast<std::uint16_t>(Step::kReach);
}

// The punch on the way whenever the hands meet the ball.
void punch_on_run(MatchPlayer* k) {
  const float f = motion_frame_of(k);
  if (holds_ball(k) || f < 18.0f || f > 26.0f || fsince() <= static_cast<float>(st(16)) ||
      !keeper_ball_contact_test(k, kStopReach))
    return;
  const std::uint16_t motion = motion_of(k);
  const std::uint8_t m = mp_of(k) ? mp_of(k)->mirror : 0;
  const std::int32_t s = sm(m);
  std::uint16_t dir = 0;
  std::int32_t power = 0, loft = 0;
  switch (motion) {
    case kStopTurn:
      dir = u16(k->move_angle - s * 0x1800 + match_random_spread(0x800));
      power = k->speed * 12 / 10 + match_random_below(0x800) + 0x3800;
      loft = 48 + match_random_below(8);
      break;
    case kCatchRunAcross:
      dir = u16(k->facing - s * 0x4800 + match_random_spread(0x800));
      power = k->speed / 2 + 0x2400;
      loft = 24 + match_random_below(9);
      break;
    case kCatchRunBack:
      dir = u16(k->facing + s * 0x800 + match_random_spread(0x800));
      power = k->speed / 2 + 0x2400;
      loft = 24 + match_random_below(9);
      break;
    case kStopFront:
      dir = u16(k->facing - s * 0x1800 + match_random_spread(0x800));
      power = k->speed * 12 / 10 + match_random_below(0x800) + 10784 -
              static_cast<std::int32_t>(angle_distance(k->move_angle, k->facing) / 8);
      loft = 52 + match_random_below(8);
      break;
    default:
      dir = u16(k->wanted_angle + match_random_spread(0x800));
      power = k->speed * 12 / 10 + match_random_below(0x800) + 0x3800;
      loft = 48 + match_random_below(8);
      break;
  }
  // The hands are off the ball's line: it goes on from where they meet it,
  // unless that would punch it on toward his own goal (a ball already past
  // the fist).
  if (ground_distance(g_bone_world_position.x, g_bone_world_position.z, g_ball.m.x, g_ball.m.z) > 15.0f) {
    const std::uint16_t off_fist = angle_to_point(g_bone_world_position.x, g_bone_world_position.z, g_ball.m.x, g_ball.m.z);
    if (gap(off_fist, u16(guard_angle(k) + 0x8000)) >= 0x4000) dir = off_fist;
  }
  kick_ball(k, dir, power, loft);
  keeper_settle_deflection(k, kSaveKindHeld);
}

void stop_step(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  const std::uint16_t motion = motion_of(k);
  switch (static_cast<Step>(k->sub_state)) {
    case Step::kSetUp:
      stop_set_up(k);
      if (k->action_state != kActKeeperBodySaveOther) return;
      break;
    case Step::kReach:
      turn_facing_to_wanted(k, k->turn_step);
      if (motion_frame_of(k) >= 9.0f) k->sub_state = static_cast<std::uint16_t>(Step::kMeet);
      break;
    case Step::kMeet: {
      turn_facing_to_wanted(k, k->turn_step);
      k->y = std::min(0.0f, k->y + k->vy);
      const float key = meeting_frame(motion);
      if (motion_frame_of(k) < key) {
        steer_to_ball_at_key_frame(k, key);
      } else {
        set_landing_speed(k);
        k->sub_state = static_cast<std::uint16_t>(Step::kLanding);
      }
      break;
    }
    case Step::kLanding:
      k->y = std::min(0.0f, k->y - k->vy);
      k->speed = k->speed * 98 / 100;
      if (motion_frame_of(k) >= landing_end_frame(k)) {
        k->sub_state = static_cast<std::uint16_t>(Step::kSlide);
        k->y = 0.0f;
      }
      if (motion_done(k)) {
        end_save(k);
        return;
      }
      break;
    case Step::kSlide:
    default:
      k->y = 0.0f;
      if (motion != kCatchRunAcross && start_ball_chase_when_free(k)) return;
      if (motion_done(k)) {
        if (motion == kCatchRunAcross && !holds_ball(k)) {
          if (mp) play_next_motion(mp);
          enter_state_17_wait(k);
          return;
        }
        end_save(k);
        return;
      }
      break;
  }
  punch_on_run(k);
  const float key = meeting_frame(motion_of(k));
  const bool late = motion_frame_of(k) > key + 2.0f || (fsince() <= static_cast<float>(st(8)) && newest_toucher() != k->id);
  body_meets_ball(k, late ? kContactWholeBody : kContactNoHands, rebound_direction(k), k->speed, keeper_parry_lift());
}

}  // namespace

bool keeper_catch_on_the_run(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return false;
  const std::int32_t n = fr(12);
  const float bx = std::trunc(pred_x(n)), bz = std::trunc(pred_z(n));
  const float s = kf::s_of(k);
  const bool his_touch = newest_toucher() == k->id;
  const float k_to_ball = ground_distance(k->x, k->z, bx, bz);
  // A fast ball just played, a ball far from the play, a ball run out of
  // his area, or one somebody holds.
  if (ball_speed() > 0x1000 && !someone_in_possession() && fsince() < static_cast<float>(st(8))) return false;
  if (g_ball.state != kBallStateDeflected && dist_sq_to_opposing_active(k) > 1536u * 1536u) return false;
  if (fsince() > static_cast<float>(st(16)) && s * g_ball.m.x < -13497.0f) return false;
  if (const MatchPlayer* mate = player_if_any(active_player_of_side(k->side & 1));
      mate && mate != k && !player_is_busy(mate) && ground_distance(mate->x, mate->z, bx, bz) < k_to_ball)
    return false;
  if (g_ball_play.ball_controller != 0 && g_ball_play.ball_controller != k->id) return false;
  // The ball runs along his way.
  const std::uint32_t g = gap(k->facing, ball_dir());
  if (ball_speed() >= 0x300 && !his_touch && g > 79) return false;
  // Low, inside his area, not over his line.
  if (pred_y(n) < -80.0f || g_goal_contact.kind != 0 || std::fabs(bz) >= kBoxHalfWidth || s * bx > -9369.0f ||
      (!his_touch && s * pred_x(n + 2) < -kGoalLineX))
    return false;
  if (const MatchPlayer* o = player_if_any(active_player_of_side((k->side ^ 1) & 1))) {
    float o_to_ball = ground_distance(o->x, o->z, bx, bz);
    if (his_touch) o_to_ball = std::sqrt(o_to_ball * o_to_ball + static_cast<float>(0x4000));
    if (o_to_ball < 256.0f && o_to_ball < k_to_ball) return false;
  }
  const std::uint16_t u = angle_to_point(k->x, k->z, bx, bz);
  if (std::fabs(k->x) > kGoalLineX) {
    const std::uint16_t post = angle_to_point(k->x, k->z, -s * kGoalLineX, k->z < 0.0f ? -kf::kPostHalfWidth : kf::kPostHalfWidth);
    if (gap(u, post) <= 32) return false;
  }
  // The catch and the run that brings its hands to the ball.
  const std::uint16_t a = k->facing;
  const std::uint32_t g2 = gap(a, u);
  if (g2 > 95) return false;
  std::uint16_t m = kCatchOnRun;
  std::uint8_t mirror = mp->mirror;
  if (g2 > 31) {
    m = kCatchFromSide;
    if (u16(u - k->facing) <= 0x8000u) mirror = 1;
  }
  const KeeperContactPoint c = keeper_contact_point(k, m, 6, u, mirror);
  const float reach = std::trunc(ground_distance(c.x, c.z, bx, bz));
  const auto v = static_cast<std::int32_t>(reach * static_cast<float>(g_sim_rate.sim_fps) * 256.0f / 60.0f /
                                           static_cast<float>(n + 1));
  if (v > k->top_speed - 256 || v < k->speed - 0xa00 || v > k->speed + 0xa00) return false;
  const std::int32_t lift = 2 * ability_20(k);
  if (motion_of(k) == kSpringForward ? (v > 6400 - 12 * k->speed_cap && v >= k->speed + 1024 + lift)
                                     : (v > 0x1c00 && v >= k->speed + 0xc00 + lift))
    return false;
  const std::uint16_t w = angle_to_point(c.x, c.z, bx, bz);
  if (!(k->speed <= 1024 || m == kCatchOnRun || gap(k->move_angle, w) < 96)) return false;
  if (!(k->speed <= 1024 || gap(k->facing, w) <= 16 || keeper_possession())) return false;
  kf::hurried(k) = 0;
  k->collision_class = 0;
  k->y = 0.0f;
  mp->mirror = mirror;
  k->wanted_angle = u;
  k->move_angle = w;
  k->speed = v;
  k->move_speed = v;
  kf::keeper_motion(k) = m;
  enter_state(k, kActKeeperCatch, static_cast<std::uint16_t>(CatchStep::kStart));
  return true;
}

void keeper_state_136_update(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) {
    start_walk_to_point(k);
    return;
  }
  switch (static_cast<CatchStep>(k->sub_state)) {
    case CatchStep::kStart: {
      const auto m = static_cast<std::uint16_t>(kf::keeper_motion(k));
      set_motion(mp, m == kCatchFromSide ? kCatchFromSide : kCatchOnRun, 0);
      reblend(k, 6);
      k->turn_step = u16(angle_distance(k->facing, k->wanted_angle) / static_cast<std::uint32_t>(std::max(1, fr(12))));
      kf::keeper_step_counter(k) = 0;
      k->sub_state = static_cast<std::uint16_t>(CatchStep::kTurn);
      break;
    }
    case CatchStep::kTurn:
      turn_facing_to_wanted(k, k->turn_step);
      if (motion_frame_of(k) >= 11.0f) k->sub_state = static_cast<std::uint16_t>(CatchStep::kReach);
      break;
    case CatchStep::kReach:
      if (motion_frame_of(k) >= 21.0f) k->sub_state = static_cast<std::uint16_t>(CatchStep::kHold);
      break;
    case CatchStep::kHold:
    default: {
      std::uint8_t& counter = kf::keeper_step_counter(k);
      if (counter < 255) ++counter;
      if (holds_ball(k) && counter < st(16)) {
        k->speed = 0;
      } else if (motion_done(k)) {
        if (holds_ball(k)) {
          set_motion(mp, kHoldingPose, static_cast<std::uint8_t>(std::max(0, motion_length(kHoldingPose) - 2)));
          k->speed = 0;
          enter_state(k, kActKeeperHolding, kSubEntry);
        } else {
          start_walk_to_point(k);
        }
        return;
      }
      if (!holds_ball(k) && motion_of(k) == kCatchOnRun) {
        if (keeper_spring_at_ball(k, k->facing, 40, 20)) return;
        if (keeper_react_again(k, 30, 40)) return;
      }
      if (!holds_ball(k) && motion_frame_of(k) > 44.0f && start_ball_chase(k)) return;
      break;
    }
  }
  catch_on_run_contact(k);
}

void keeper_state_140_update(MatchPlayer* k) { block_step(k); }

void keeper_state_144_update(MatchPlayer* k) { stop_step(k); }
