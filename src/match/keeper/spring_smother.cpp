/*
 * Moves the keeper through three states whose updates switch on sub_state and advance him one step
 * per call. keeper_spring_at_ball and the two turn functions set motion, facing and turn step
 * before they enter the spring state, whose update then works from those values. The smother
 * measures its progress by the motion's frame and uses kf::hurried as a latch against a second
 * play by the hands. In the spring and smother states the body plays the ball last, and only if
 * the step has left him in that state.
 */
#include "match/keeper/spring_smother.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/contest/getting_up.h"
#include "match/actions/contest/shoulder_challenges.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/turn_motions.h"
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
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

namespace {

using namespace action_local;
namespace kf = keeper_fields;
using SpringStep = KeeperSpringStep;
using SmotherStep = KeeperSmotherStep;
using StretchStep = KeeperStretchStep;

constexpr std::uint32_t kGoToTarget = kf::kGoToTarget;
constexpr std::uint16_t kSpringForward = 630, kSpringTurnWide = 631, kSpringTurn = 632;
constexpr std::uint16_t kRunMotion = 17;
constexpr std::uint16_t kLongSmother = 633, kSmotherB = 635, kSmotherC = 637, kSmotherA = 439;
constexpr std::uint16_t kDownAfterA = 440, kDownAfterB = 636, kGetUp = 436, kGather = 434;
constexpr std::uint16_t kStretch = 650, kRise = 678, kFall = 670;
constexpr std::uint16_t kBallStateDeflected = 11;
// The half turn with the ball at the edge of his area, for a ball at most
// this high, the edge a little inside his goal line and at the area line.
constexpr std::uint16_t kTurnAboutWithBall = 658;
// The turn away from an attacker close behind or knocked over beside him.
constexpr std::uint16_t kTurnAwayWithBall = 441, kKnockedOver = 460;
constexpr float kTurnBallHeight = 56.0f;
constexpr float kAreaBackX = 13433.0f, kAreaFrontX = 9209.0f;
// The goal mouth: the post's point across and the band beside the post.
constexpr float kPostPointZ = 951.0f, kInsidePostZ = 183.0f;

bool holds_ball(const MatchPlayer* k) { return g_ball_play.ball_controller == k->id; }
// The wider of the two tests: it also holds while he owns the ball without being its controller.
// In that case the hands may still go for the ball, but a motion that ends now leads to the
// holding state.
bool on_ball(const MatchPlayer* k) { return g_ball_play.ball_owner == k->id || holds_ball(k); }
float fsince() { return ball_free_frames(); }
std::uint8_t mirror_of(MatchPlayer* k) { return mp_of(k) ? mp_of(k)->mirror : 0; }
float dist2(float x1, float z1, float x2, float z2) { return (x1 - x2) * (x1 - x2) + (z1 - z2) * (z1 - z2); }

// The body plays a ball it meets while he does not hold it.
void body_tail(MatchPlayer* k) {
  // A slow ball (up to 0x300) that he touched last is left alone, so his body does not knock on
  // again what it has just played.
  if (holds_ball(k) || (newest_toucher() == k->id && ball_speed() <= 0x300)) return;
  if (ball_contact_check(k, kContactWholeBody, rebound_direction(k), 0, 0, kContactPlay, 0)) keeper_body_contact(k);
}

// The end of a catch on the way or a turn with the ball.
void catch_end(MatchPlayer* k) {
  if (!motion_done(k)) return;
  if (on_ball(k)) {
    if (MotionPlayer* mp = mp_of(k)) play_next_motion_blended(mp);
    enter_state(k, kActKeeperHolding, kSubEntry);
    return;
  }
  start_walk_to_point(k);
}

// One frame of the straight spring. With kGoToTarget set he steers by the ball, or by his look
// angle when that is more than 23 off the ball; otherwise he keeps the direction stored when the
// spring began.
void spring_forward(MatchPlayer* k) {
  k->collision_class = 2;
  std::uint16_t u = k->stored_direction, aim = u;
  if ((k->command_bits & kGoToTarget) != 0) {
    u = angle_to_point(k->x, k->z, g_ball.sim.x, g_ball.sim.z);
    aim = gap(kf::keeper_look_angle(k), u) > 23 ? kf::keeper_look_angle(k) : u;
  }
  k->facing = u16(turn_angle_toward_scaled(aim, k->facing, 0x200));
  if (keeper_react_again(k, 8, 8)) return;
  if (on_ball(k)) {
    // The ball punched on ahead of the spring.
    const auto loft = static_cast<std::int32_t>(g_ball.m.vertical_speed / 188.0f);
    // The ball leaves faster than he runs, so that it stays ahead of him: at speed 1000 it gets
    // 1712. The lift is taken from the ball's present vertical speed.
    kick_ball(k, k->facing, k->speed * 12 / 10 + 512, loft);
    g_ball.m.spin = static_cast<float>(-3072 - match_random_below(1024));
    set_ball_state(kBallStateDeflected);
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
  }
  // Up to frame 20 the spring is kept whatever his direction. After that he must face within 40 of
  // the wanted direction, or he breaks off and walks; only a spring played to its end leads into
  // coming out.
  if (motion_frame_of(k) < 20.0f || gap(k->facing, u) < 40) {
    if (motion_done(k)) {
      start_walk_to_point(k);
      if (MotionPlayer* mp = mp_of(k)) set_motion(mp, kRunMotion, 0);
      enter_state(k, kActKeeperComeOut, kSubEntry);
    }
    return;
  }
  start_walk_to_point(k);
}

void spring_turning(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  const std::uint16_t u = angle_to_point(k->x, k->z, g_ball.sim.x, g_ball.sim.z);
  const bool go = (k->command_bits & kGoToTarget) != 0;
  if (go) {
    k->wanted_angle = angle_to_point(k->x, k->z, kf::dive_x(k), kf::dive_z(k));
    kf::kept_x(k) = static_cast<std::int32_t>(g_ball.sim.x);
    kf::kept_z(k) = static_cast<std::int32_t>(g_ball.sim.z);
  }
  turn_facing_by_mirror_side(k, k->turn_step, 1);
  if (keeper_react_again(k, 40, 40)) return;
  // Only the narrower turn (632) can be broken off, from frame 25 on, when the ball no longer lies
  // within 31 of the direction he is turning to. The wide turn plays to its end.
  const bool cut_short = motion_of(k) == kSpringTurn && motion_frame_of(k) >= 25.0f && gap(u, k->wanted_angle) > 31;
  if (!cut_short && !motion_done(k)) return;
  if (mp) play_next_motion_blended(mp);
  enter_state(k, go ? kActKeeperComeOut : kActKeeperPosition, kSubEntry);
}

// ---- State 145 ----

void smother_meet(MatchPlayer* k) {
  const float f = motion_frame_of(k);
  // Applied again in each frame, so he brakes quickly: speed 1000 becomes 850, then 722.
  if (f > 18.0f || on_ball(k)) k->speed = k->speed * 85 / 100;
  // The hands work from just after frame 15, with a reach of 56 that grows to 64 after frame 17.
  // The latch must still be 0: a parry here or a body contact in smother_tail sets it, and the
  // hands then stay out of it.
  if (kf::hurried(k) == 0 && f > 15.0f && !holds_ball(k) && keeper_ball_contact_test(k, f > 17.0f ? 64 : 56)) {
    // A ball he touched last himself is caught even when keeper_must_parry would have him push it
    // away.
    if (!keeper_must_parry(k) || newest_toucher() == k->id) {
      keeper_catch_ball(k);
    } else {
      // The parry goes 0x1000 (22.5 degrees) to one side of his wanted direction, and the mirror
      // picks the side: minus 0x1000 unmirrored, minus 0x1000 plus 0x2000 mirrored.
      const std::uint16_t dir = u16(k->wanted_angle - 0x1000 + (mirror_of(k) ? 0x2000 : 0));
      parry_ball(k, dir, keeper_parry_lift(), k->speed, 18);
      keeper_settle_deflection(k);
      kf::hurried(k) = 1;
    }
  }
  if (f < 19.0f) return;
  MotionPlayer* mp = mp_of(k);
  if (!on_ball(k) && mp) {
    const std::uint16_t m = motion_of(k);
    // Without the ball he changes to the empty-handed motion at the same frame number, so the fall
    // goes on from where it was. smother_down later chooses his follow-up by this motion, so the
    // swap has to come before the change of step.
    set_motion_at_frame(mp, m == kSmotherA ? kDownAfterA : m == kSmotherB ? kDownAfterB : kGetUp, mp->frame);
    kf::hurried(k) = 1;
  }
  set_landing_speed(k);
  k->sub_state = static_cast<std::uint16_t>(SmotherStep::kDown);
}

void smother_down(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  const std::uint16_t m = motion_of(k);
  // Sliding on with the ball toward the edge of his area he turns about.
  if (motion_frame_of(k) <= static_cast<float>(key_frame_of(m) + 18) &&
      (keeper_turn_out_of_area(k) || keeper_turn_from_opponent(k)))
    return;
  const float end = static_cast<float>(motion_loop_end_frame(k));
  if (motion_frame_of(k) < end) {
    // Height is negative above the ground, so the minimum with 0 stops him at ground level. The
    // vertical step is subtracted here, where the lift-off steps added it.
    k->y = std::min(0.0f, k->y - k->vy);
    if (m == kSmotherA) k->speed = k->speed * 92 / 100;
  } else {
    k->y = 0.0f;
  }
  if ((m == kDownAfterA || m == kDownAfterB) && start_ball_chase_when_free(k)) return;
  if (!motion_done(k) || !mp) return;
  // The branch uses the motion read at the top of the call. The smother motions still playing here
  // normally mean that he kept the ball, but on_ball is asked again because it may have been lost
  // during the landing.
  switch (m) {
    case kGetUp:
      keeper_dive_end(k);
      return;
    case kSmotherA: case kSmotherB: case kSmotherC:
      play_next_motion_blended(mp);
      if (on_ball(k)) enter_state(k, kActKeeperHolding, kSubEntry);
      else start_walk_to_point(k);
      return;
    case kDownAfterA: case kDownAfterB:
      start_walk_to_point(k);
      return;
    case kLongSmother:
      set_motion(mp, kGetUp, 0);
      reblend(k, 4);
      kf::hurried(k) = 1;
      return;
    default:
      set_motion(mp, kGather, 8);
      reblend(k, 4);
      enter_state(k, kActKeeperGather, kSubEntry);
      return;
  }
}

void smother_tail(MatchPlayer* k) {
  const std::uint16_t back = u16(ball_dir() + 0x8000);
  // Starts from his wanted direction and turns halfway toward the way the ball came from. With the
  // two 0x4000 apart the rebound lies 0x2000 from each, before the random spread is added.
  std::uint16_t r = u16(turn_angle_toward(back, k->wanted_angle, angle_distance(k->wanted_angle, back) / 2));
  r = u16(r + match_random_spread(0x1800));
  const float f = motion_frame_of(k);
  const bool free_ball = !someone_in_possession();
  // The hands are left out when the ball has been loose for st(24) or more early in the motion, or
  // when it travels roughly his way. The next test overrides both for a loose ball touched within
  // the last st(16).
  int kind = ((f <= 20.0f && fsince() >= static_cast<float>(st(24)) && free_ball) || gap(k->wanted_angle, ball_dir()) <= 64)
                 ? kContactNoHands
                 : kContactWholeBody;
  if (free_ball && fsince() <= static_cast<float>(st(16))) kind = kContactWholeBody;
  keeper_smother_contact(k);
  std::int32_t loft = keeper_parry_lift();
  if (gap(k->wanted_angle, ball_dir()) >= 80)
    loft += match_random_below(std::max(1, k->speed / std::max(1, g_sim_rate.sim_fps * 256 / 60)));
  // Before frame 18 the body waits, to leave the ball to the hands, unless they have already
  // played it or the ball is faster than 4096. A body contact sets the latch too, which ends the
  // hands' chance in smother_meet.
  if (kf::hurried(k) != 0 || f >= 18.0f || ball_speed() > 4096) {
    if (ball_contact_check(k, kind, r, k->speed * 12 / 10, loft, kContactPlay, 0)) kf::hurried(k) = 1;
  }
  // His body against the attacker while he goes down at his feet.
  if (!on_ball(k) && f >= 12.0f && f < 19.0f) keeper_contact_foul_check(k);
}

}  // namespace

bool keeper_turn_out_of_area(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp || !holds_ball(k) || g_ball.m.y < -kTurnBallHeight) return false;
  const float s = kf::s_of(k);
  const auto ahead = static_cast<float>(st(32));
  // The ball's present place is moved on by his own velocity, as it travels in his hands.
  // Multiplied by s, one pair of limits serves both ends: -11000 lies inside the area, while -9000
  // is past the front limit of -9209 and makes him turn.
  const float p = s * (pred_x(0) + ahead * k->vx);
  const float q = std::fabs(pred_z(0) + ahead * k->vz);
  if (!(p < -kAreaBackX || p > -kAreaFrontX || q > kBoxHalfWidth)) return false;
  if (is(mp->motion_id, {kSmotherC, 969, 975})) k->facing = u16(k->facing + (mp->mirror ? -0x2000 : 0x2000));
  set_motion(mp, kTurnAboutWithBall, 0);
  k->y = 0.0f;
  reblend(k, 8);
  enter_state(k, kActKeeperSpring, static_cast<std::uint16_t>(SpringStep::kTurnAbout));
  return true;
}

bool keeper_turn_from_opponent(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp || !holds_ball(k) || g_ball.m.y < -kTurnBallHeight) return false;
  const MatchPlayer* p = nearest_presser(k, 0);
  if (!p) return false;
  const bool close_behind = gap(p->facing, k->facing) <= 32 && dist2(p->x, p->z, k->x, k->z) <= static_cast<float>(0x31000);
  if (motion_of(p) != kKnockedOver && !close_behind) return false;
  if (mp->motion_id == kSmotherC) k->facing = u16(k->facing + (mp->mirror ? -0x2000 : 0x2000));
  set_motion(mp, kTurnAwayWithBall, 0);
  k->y = 0.0f;
  reblend(k, 8);
  // Has to follow set_motion, because the half turn is spread over the motion now playing. The
  // kept step is not worked out again in state 131, unlike that of kTurnAbout.
  k->turn_step = turn_step_for_motion(k, 180);
  enter_state(k, kActKeeperSpring, static_cast<std::uint16_t>(SpringStep::kTurnAboutKept));
  return true;
}

bool keeper_may_spring(const MatchPlayer* k) {
  if (!ball_in_play()) return false;
  const std::uint16_t to_goal = u16(guard_angle(k) + 0x8000);
  // The guard angle turned by half a circle points to his goal. Only a ball that is both faster
  // than 0x5000 and within 48 of that direction forbids the spring.
  return !(ball_speed() > 0x5000 && gap(ball_dir(), to_goal) <= 48);
}

// Tests everything before it changes anything, so a false result leaves the keeper's motion and
// state as they were and the caller can carry on. The aim is the dive point; the ball's predicted
// place at st(8) serves to refuse springs that are too short or point elsewhere.
bool keeper_spring_at_ball(MatchPlayer* k, std::uint16_t a, int f, int s) {
  MotionPlayer* mp = mp_of(k);
  const float frame = motion_frame_of(k);
  if (!mp || !ball_in_play() || frame < static_cast<float>(f) || frame >= static_cast<float>(f + 10) ||
      !keeper_may_spring(k))
    return false;
  const float dx = kf::dive_x(k), dz = kf::dive_z(k);
  const std::uint16_t b = angle_to_point(k->x, k->z, dx, dz);
  const float px = pred_x(st(8)), pz = pred_z(st(8));
  const std::uint16_t e = angle_to_point(k->x, k->z, px, pz);
  // At the goal mouth he never springs round the post.
  if (std::fabs(k->x) >= kGoalLineX && std::fabs(k->z) >= kInsidePostZ && std::fabs(k->z) < kPostPointZ) {
    const float postx = k->x < 0.0f ? -kGoalLineX : kGoalLineX, postz = k->z < 0.0f ? -kPostPointZ : kPostPointZ;
    const std::uint16_t c = angle_to_point(k->x, k->z, postx, postz);
    // The direction to the post splits the circle in two. His guard direction and the dive point
    // must fall in the same half, and the dive point must also be more than 14 clear of the post.
    const bool g_side = u16(guard_angle(k) - c) < 0x8000u, b_side = u16(b - c) < 0x8000u;
    if (g_side != b_side || gap(b, c) <= 14) return false;
  }
  const float ball2 = dist2(k->x, k->z, px, pz);
  // Within 351 he never springs; between 351 and 511 he does so only for a ball lower than 128. At
  // a distance of 400 a ball 150 high is refused and one 100 high is not.
  if (ball2 <= 351.0f * 351.0f || (ball2 <= 511.0f * 511.0f && pred_y(st(8)) <= -128.0f)) return false;
  // When ball and dive point lie in different directions, the dive point must be at least 384 away
  // (0x24000 is 384 squared).
  if (gap(b, e) > 32 && dist2(k->x, k->z, dx, dz) < static_cast<float>(0x24000)) return false;
  const std::uint32_t g = gap(a, b);
  if (g <= 32) {
    k->facing = a;
    set_motion(mp, kSpringForward, static_cast<std::uint8_t>(std::max(0, s)));
    k->facing = u16(turn_angle_toward(b, k->facing, 0x1800));
    k->stored_direction = b;
    enter_state(k, kActKeeperSpring, static_cast<std::uint16_t>(SpringStep::kForward));
  } else {
    if (dist2(k->x, k->z, dx, dz) <= static_cast<float>(0x40000)) return false;
    k->facing = a;
    // The turn is limited to 0x6800, about 146 degrees from the starting direction, even if the
    // dive point lies further round.
    k->wanted_angle = u16(turn_angle_toward(b, a, 0x6800));
    const std::uint8_t mirror = u16(b - k->facing) <= 0x8000u ? 1 : 0;
    // The turning motions start 20 frames earlier than the straight one, and never below frame 0:
    // s of 24 starts at frame 4, while s of 4 starts at 0.
    if (s < 21) s = 20;
    const std::uint16_t m = g < 73 ? kSpringTurn : kSpringTurnWide;
    set_motion(mp, m, static_cast<std::uint8_t>(s - 20));
    mp->mirror = mirror;
    std::int32_t step = turn_steps_to_angle(k, k->wanted_angle, frames_to_cover(static_cast<float>(motion_length(m) - 2), mp->rate));
    if (m == kSpringTurnWide) step = step * 12 / 10;
    k->turn_step = static_cast<std::uint16_t>(std::clamp(step, 0, 0xffff));
    enter_state(k, kActKeeperSpring, static_cast<std::uint16_t>(SpringStep::kTurning));
  }
  reblend(k, 10);
  return true;
}

void keeper_state_131_update(MatchPlayer* k) {
  switch (static_cast<SpringStep>(k->sub_state)) {
    case SpringStep::kWait:
      enter_state_17_wait(k);
      return;
    case SpringStep::kForward:
      spring_forward(k);
      break;
    case SpringStep::kTurning:
      spring_turning(k);
      break;
    case SpringStep::kBodyPlay:
      if (!holds_ball(k) && at_motion_key_frame(k) && keeper_may_handle_ball(k) && keeper_ball_contact_test(k, 0x80))
        keeper_catch_ball(k);
      catch_end(k);
      break;
    case SpringStep::kTurnAbout:
    case SpringStep::kTurnAboutKept:
    default:
      // Both turns share this code, but only kTurnAbout renews its step each frame; kTurnAboutKept
      // uses the one stored on entry.
      if (k->sub_state == static_cast<std::uint16_t>(SpringStep::kTurnAbout)) k->turn_step = turn_step_for_motion(k, 180);
      k->facing = u16(mirror_of(k) ? k->facing + k->turn_step : k->facing - k->turn_step);
      catch_end(k);
      break;
  }
  if (k->action_state == kActKeeperSpring) body_tail(k);
}

void keeper_state_145_update(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) {
    start_walk_to_point(k);
    return;
  }
  switch (static_cast<SmotherStep>(k->sub_state)) {
    case SmotherStep::kStart:
      set_motion(mp, static_cast<std::uint16_t>(kf::keeper_motion(k)), kf::start_frame(k));
      reblend(k, 8);
      k->sub_state = static_cast<std::uint16_t>(SmotherStep::kLiftOff);
      break;
    case SmotherStep::kLiftOff:
      turn_facing_to_wanted_fast(k);
      k->y = std::min(0.0f, k->y + k->vy);
      if (motion_frame_of(k) >= 9.0f)
        k->sub_state = static_cast<std::uint16_t>(motion_of(k) == kLongSmother ? SmotherStep::kLong : SmotherStep::kReach);
      break;
    case SmotherStep::kReach:
      turn_facing_to_wanted_fast(k);
      k->y = std::min(0.0f, k->y + k->vy);
      if (motion_frame_of(k) >= 13.0f) {
        k->collision_class = 0;
        k->sub_state = static_cast<std::uint16_t>(SmotherStep::kMeet);
      }
      break;
    case SmotherStep::kMeet:
      k->y = std::min(0.0f, k->y + k->vy);
      smother_meet(k);
      break;
    case SmotherStep::kDown:
      smother_down(k);
      break;
    case SmotherStep::kLong:
    default:
      k->speed = k->speed * 95 / 100;
      // From frame 74 the chase is tried before the spring, whose window covers frames 66 up to
      // 76. Either one returns early, so the smother's body play does not run on a keeper who has
      // moved on.
      if (motion_frame_of(k) >= 74.0f && start_ball_chase(k)) return;
      if (keeper_spring_at_ball(k, k->facing, 66, 4)) return;
      if (motion_done(k)) {
        start_walk_to_point(k);
        return;
      }
      break;
  }
  if (k->action_state == kActKeeperSmother) smother_tail(k);
}

void keeper_state_156_update(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) {
    start_walk_to_point(k);
    return;
  }
  switch (static_cast<StretchStep>(k->sub_state)) {
    case StretchStep::kStart:
      if (mp->motion_id != kStretch) set_motion(mp, kStretch, 0);
      if (!keeper_may_handle_ball(k)) {
        k->sub_state = static_cast<std::uint16_t>(StretchStep::kStretch);
      } else {
        const std::uint16_t u = angle_to_point(k->x, k->z, pred_x(st(20)), pred_z(st(20)));
        const std::uint32_t d = angle_distance(kf::keeper_look_angle(k), k->facing);
        mp->mirror ^= 1;
        // The step follows the angle between his look and his facing: below 0x2800 it is 0x800, in
        // the middle range an eighth of the angle (0x4000 gives 0x800), and 0x500 beyond.
        k->turn_step = static_cast<std::uint16_t>(d < 0x2800 ? 0x800 : d < 0x5000 ? d / 8 : 0x500);
        k->wanted_angle = u;
        k->sub_state = static_cast<std::uint16_t>(StretchStep::kTurning);
      }
      reduce_player_speed(k, 1024);
      break;
    case StretchStep::kStretch:
      // The right to use his hands is asked again, so a ball he may handle by now keeps him in the
      // stretch until it ends.
      if (motion_of(k) == kStretch && motion_frame_of(k) < 17.0f && !keeper_may_handle_ball(k)) {
        set_motion(mp, kRise, 0);
        mp->mirror ^= 1;
        enter_state(k, kActKeeperGroundBall, kSubEntry);
        return;
      }
      if (motion_done(k)) {
        start_walk_to_point(k);
        return;
      }
      reduce_player_speed(k, 1024);
      break;
    case StretchStep::kTurning:
    default:
      if (motion_frame_of(k) >= 12.0f) {
        k->facing = u16(turn_angle_toward(k->wanted_angle, k->facing, k->turn_step));
      } else {
        reduce_player_speed(k, 1024);
      }
      k->move_angle = kf::keeper_look_angle(k);
      // The test itself puts him into the save state, so control passes straight on and the lines
      // after the switch, which belong to the stretch, are skipped.
      if (motion_frame_of(k) >= 14.0f && keeper_shot_reaction_test(k)) {
        special_state_dispatch(k);
        return;
      }
      if (motion_done(k)) {
        set_motion(mp, kFall, 22);
        enter_state_17_wait(k);
        return;
      }
      break;
  }
  // Written in every frame that stays in this state; the paths that leave it return earlier and
  // keep the values of the state they entered.
  k->collision_class = 3;
  k->wait_timer = static_cast<std::uint8_t>(std::clamp(st(3), 0, 255));
}
