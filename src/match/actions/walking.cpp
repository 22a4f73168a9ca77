/*
 * Brings a player down from a run and walks him toward an angle, and steers moving players away
 * from the goal net. walk_toward_point advances the step kept in walk_state; a step goes on while
 * the motion it expects still plays, and otherwise walk_general_rule picks a new one from speed
 * and angle. The two turn starters leave a mirror, a stored direction and a turn step that the
 * following calls use up. The net guard predicts where the player will be, asks may_change_course,
 * and then either starts a swerve motion or stops him.
 */
#include "match/actions/walking.h"

#include <cmath>

#include "match/actions/ability_scaling.h"
#include "match/actions/action_local.h"
#include "match/actions/contact_reactions.h"
#include "match/actions/player_predicates.h"
#include "match/actions/stopping.h"
#include "match/actions/turn_motions.h"
#include "match/core/pitch.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/running_turns.h"
#include "graphics/data/skeleton_post.h"

using namespace action_local;

namespace {

constexpr std::uint16_t kWalk = 908, kWalkInPlayMotion = 915, kTurnAbout = 913, kTurnAboutEnd = 914;
constexpr std::uint16_t kTurn747 = 747, kTurn748 = 748, kBrakeFromRun = 711, kStandWithBall = 274;
constexpr std::uint16_t kNetSwerve = 362;

// Angles are 16-bit, a full turn being 65536, so masking makes sums and differences wrap: -1
// becomes 0xffff.
std::uint16_t a16(std::int64_t v) { return static_cast<std::uint16_t>(v & 0xffff); }
std::uint16_t toward_scaled(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return a16(turn_angle_toward_scaled(target & 0xffffu, current & 0xffffu, step));
}
std::uint16_t toward(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return a16(turn_angle_toward(target & 0xffffu, current & 0xffffu, step));
}
// 1 when (a - b) as a 16-bit value lies at or below half a turn.
bool side_of(std::uint32_t a, std::uint32_t b) { return ((a - b) & 0xffffu) <= 0x8000u; }
bool mirrored(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && mp->mirror != 0;
}
// Tired players get lower limits: at fatigue 50 a limit of 6400 becomes 5800.
std::int32_t cap(const MatchPlayer* p, std::int32_t n) { return n - 12 * static_cast<std::int32_t>(p->fatigue); }
// The walk's step is stored in chase_word_b; the reference lets callers assign to it directly.
std::uint16_t& walk_state(MatchPlayer* p) { return p->chase_word_b; }

// The mirror of a turn toward the angle: set when it lies on the plus side
// of the facing.
void set_turn_mirror(MatchPlayer* p, MotionPlayer* mp, std::uint16_t angle) {
  mp->mirror = side_of(angle, p->facing) ? 1 : 0;
}

// The turn to the angle spread over the logic frames of n motion frames.
std::uint16_t turn_over_frames(const MatchPlayer* p, std::uint16_t angle, float n, float rate) {
  // The division rounds down, so a little of the turn can be left over: 16384 over 30 frames gives
  // 546 a frame, 4 short in total.
  const int frames = safe_divisor(frames_to_cover(n, rate));
  return static_cast<std::uint16_t>(angle_distance(p->facing, angle) / static_cast<std::uint32_t>(frames));
}

// The wait before a walker looks round again: a second plus up to three.
void set_walk_wait(MatchPlayer* p) {
  const std::int32_t fps = g_sim_rate.sim_fps;
  // At 60 frames a second this gives 60 to 239, which fits the byte; the sum stays in range up to
  // 64 frames a second.
  p->wait_timer = static_cast<std::uint8_t>(fps + match_random_below(3 * fps));
}

// Chooses the next step when none is under way. Speed decides first (running, moving, nearly
// still), then the angle g between facing and wanted angle. Here angle is the walk's direction,
// while t is the angle to the ball.
void walk_general_rule(MatchPlayer* p, MotionPlayer* mp, std::uint16_t angle, std::uint32_t g, std::uint16_t t) {
  const std::uint16_t m = mp->motion_id;
  // Still too fast to walk: he runs on with a lower speed limit and walk_state is left alone, so a
  // later call decides again. At fatigue 50 the threshold is 5800 and the limit 4776.
  if (p->speed > cap(p, 6400) || m == 18) {
    update_locomotion_turning(p, p->move_angle, t, cap(p, 5376), 2048);
    return;
  }
  if (p->speed >= 1024) {
    // 8192 is 45 degrees. A wider turn, or a body not in line with its movement, can't go straight
    // over into a walk, so he stops and turns to the ball angle t first.
    if (g >= 8193 || gap(p->facing, p->move_angle) >= 16) {
      turn_and_stop_motion(p, t);
      walk_state(p) = kWalkTurnToStand;
    } else if (p->speed > 3072) {
      set_motion(mp, kBrakeFromRun, 0);
      walk_state(p) = kWalkBrake;
    } else if (ball_in_play()) {
      // He is already moving at walking pace, so the phase and mirror carry over instead of
      // restarting as they do from a stand.
      change_motion_keep_phase(mp, kWalkInPlayMotion, mp->mirror);
      walk_state(p) = kWalkInPlay;
    } else {
      change_motion_keep_phase(mp, kWalk, mp->mirror);
      walk_state(p) = kWalkOn;
    }
    return;
  }
  // Beyond 135 degrees (24576) from near standstill: two times in three motion 747, else the
  // turn-about in two parts.
  if (g >= 24577) {
    if (match_random_below(3) < 2) {
      start_turn_747(p, angle);
    } else {
      set_motion(mp, kTurnAbout, 0);
      reblend_motion(mp, 6);
      p->move_speed = 1664;
      walk_state(p) = kWalkTurnAbout;
    }
    return;
  }
  if (g >= 8193) {
    start_turn_748(p, angle);
    return;
  }
  // A player already in the plain walk keeps it even while the ball is in play; others get the
  // in-play walk.
  if (ball_in_play() && m != kWalk) {
    if (m != kWalkInPlayMotion) {
      set_motion(mp, kWalkInPlayMotion, 0);
      reblend_motion(mp, 4);
    }
    walk_state(p) = kWalkInPlay;
  } else {
    if (m != kWalk) {
      set_motion(mp, kWalk, 0);
      reblend_motion(mp, 2);
    }
    walk_state(p) = kWalkOn;
  }
  // Up to 45 degrees may still be missing here. He sets off the way he faces, and the walking
  // steps turn him later.
  p->move_angle = p->facing;
  p->move_speed = 3072;
  set_walk_wait(p);
}

}  // namespace

// Starts a turn that the kWalkTurn747 step carries out by adding or subtracting turn_step.
// move_angle stays as it is until the motion has finished.
void start_turn_747(MatchPlayer* p, std::uint16_t angle) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  set_motion(mp, kTurn747, 0);
  reblend_motion(mp, 6);
  set_turn_mirror(p, mp, angle);
  p->stored_direction = angle;
  // The frame is read after set_motion, so the turn is spread over what is left of the new motion.
  p->turn_step = turn_over_frames(p, angle, static_cast<float>(motion_length(kTurn747)) - mp->frame, mp->rate);
  walk_state(p) = kWalkTurn747;
}

// Unlike the 747 turn, this one points move_angle at the target at once; only the facing is turned
// over the motion's length.
void start_turn_748(MatchPlayer* p, std::uint16_t angle) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  set_motion(mp, kTurn748, 0);
  reblend_motion(mp, 4);
  set_turn_mirror(p, mp, angle);
  p->stored_direction = angle;
  p->move_angle = angle;
  p->turn_step = turn_over_frames(p, angle, static_cast<float>(motion_length(kTurn748)), mp->rate);
  walk_state(p) = kWalkTurn748;
}

// Turns toward the direction stored on the previous call, then stores the new angle, so the target
// lags one call behind.
void turn_facing_toward_target(MatchPlayer* p, std::uint16_t angle) {
  const std::uint16_t target = p->stored_direction;
  const bool was_plus = side_of(target, p->facing);
  p->facing = toward_scaled(target, p->facing, 165);
  p->move_angle = toward_scaled(target, p->move_angle, 165);
  player_motion_step(p);
  // Ends on reaching the target, or when the new angle lies on the other side of the facing than
  // the old target did, which means the turn has gone far enough. was_plus must therefore be taken
  // before the facing changes.
  if (p->facing == target || side_of(angle, p->facing) != was_plus) walk_state(p) = kWalkOn;
  p->stored_direction = angle;
}

void walk_toward_point(MatchPlayer* p, std::uint16_t angle) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const std::uint32_t g = angle_distance(p->facing, angle);
  const std::uint16_t t = p->ball_angle;
  // A turn motion in progress has priority; no walking step runs until it lets go.
  if (p->locomotion_timer != 0 && continue_turn_motion(p, angle, 256)) return;
  p->run_base_angle = p->move_angle;
  const std::uint16_t m = mp->motion_id;
  switch (walk_state(p)) {
    case kWalkTurn747:
      if (m != kTurn747) break;
      if (motion_finished(mp)) {
        set_motion_at_ratio(mp, kWalk, 0);
        p->move_angle = p->facing;
        walk_state(p) = kWalkOn;
      } else {
        // set_turn_mirror sets the mirror for a target on the plus side, so a mirrored motion adds
        // the step and a plain one subtracts it.
        p->facing = a16(static_cast<std::int32_t>(p->facing) - (mirrored(p) ? -p->turn_step : p->turn_step));
        player_motion_step(p);
      }
      return;
    case kWalkStopTurn:
      // The general rule waits until the stop reports the stand, and then runs in the same call.
      if (!stop_player_motion(p, 0)) return;
      break;
    case kWalkOn:
      if (m != kWalk) break;
      wrap_motion_end(mp);
      // 18432 is about 101 degrees; beyond that he stops and turns instead of walking a curve.
      if (g >= 18433) {
        turn_and_stop_motion(p, angle);
        walk_state(p) = kWalkTurnToStand;
        return;
      }
      // Past this frame, at enough speed and at least 11 degrees off, the finer turning step takes
      // over. This call still finishes as a normal walking frame.
      if (mp->frame > static_cast<float>(2 * record_window_start_half(motion_record(kWalk))) && p->speed >= 832 &&
          g >= 2048) {
        p->stored_direction = angle;
        walk_state(p) = kWalkAdjust;
        approach_speed(p, 1331, p->fatigue + 32);
      }
      if (mp->frame >= 12.0f) {
        p->facing = toward_scaled(angle, p->facing, 192);
        p->move_angle = toward_scaled(angle, p->move_angle, 192);
      }
      player_motion_step(p);
      return;
    case kWalkTurnToStand:
      // The switch has no case for kWalkIdle, so the next call goes to the general rule with speed
      // 0.
      if (stop_player_motion(p, 0)) {
        p->speed = 0;
        walk_state(p) = kWalkIdle;
      }
      return;
    case kWalkAdjust:
      if (m != kWalk) break;
      turn_facing_toward_target(p, angle);
      return;
    case kWalkTurnAbout:
      if (m != kTurnAbout) break;
      // In the first half his back is turned to the wanted angle: for 0x2000 he turns toward
      // 0xa000. The second motion then brings him round to the angle itself.
      p->facing = toward_scaled(a16(angle + 0x8000), p->facing, 1024);
      player_motion_step(p);
      if (motion_at_ratio(mp, 0)) {
        set_motion(mp, kTurnAboutEnd, 0);
        mp->mirror = side_of(angle, t) ? 1 : 0;
        p->stored_direction = angle;
        // Worked out after the new motion is set, and the first step is applied at once so that
        // the turn starts in this frame.
        p->turn_step = turn_steps_remaining(p, angle);
        p->facing = toward(angle, p->facing, p->turn_step);
        reblend_motion(mp, 6);
        walk_state(p) = kWalkTurnAboutEnd;
      }
      return;
    case kWalkTurnAboutEnd:
    case kWalkTurn748:
      if (m != (walk_state(p) == kWalkTurn748 ? kTurn748 : kTurnAboutEnd)) break;
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      if (motion_finished(mp)) {
        play_next_motion(mp);
        walk_state(p) = kWalkOn;
      }
      return;
    case kWalkBrake:
      if (m != kBrakeFromRun) break;
      // Loses 3 percent a frame but never falls below 1792: 3100 becomes 3007, and 1800 becomes
      // 1792.
      p->speed = p->speed * 97 / 100 > 1792 ? p->speed * 97 / 100 : 1792;
      if (motion_finished(mp)) {
        set_motion(mp, kWalk, 28);
        reblend_motion(mp, 4);
        walk_state(p) = kWalkOn;
      }
      return;
    case kWalkInPlay:
      if (m != kWalkInPlayMotion) break;
      if (g >= 18433) {
        // The threshold is tested on the walking angle, but he turns toward the ball.
        turn_and_stop_motion(p, t);
        walk_state(p) = kWalkTurnToStand;
        return;
      }
      if (mp->frame >= 12.0f) {
        p->facing = toward_scaled(angle, p->facing, 160);
        p->move_angle = toward_scaled(angle, p->move_angle, 160);
      }
      player_motion_step(p);
      return;
    case kWalkWithBall:
      if (m != kStandWithBall) break;
      brake_player(p, 1024);
      // From frame 2 on, the general rule takes over in the same call.
      if (mp->frame < 2.0f) return;
      break;
    default:
      break;
  }
  walk_general_rule(p, mp, angle, g, t);
}

int may_change_course(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  const float frame = mp ? mp->frame : 0.0f;
  const float brk = static_cast<float>(motion_break_frame(motion_of(p)));
  // State 24 is the one keep_player_off_goal_frame enters, so a player already swerving may be
  // redirected.
  if (p->speed != 0 && g_ball_play.ball_owner != p->id && gap(p->facing, p->move_angle) < 48 &&
      (!player_is_engaged(p) || p->action_state == 24))
    return 1;
  if (p->action_state == 251 && frame > brk) return 1;
  // A break frame of 0 has to be excluded, since each frame would count as past it.
  if (p->action_state == 16 && brk > 0.0f && frame >= brk) return 1;
  if (p->action_state == 51 && p->speed > 1024 &&
      !one_of(p->sub_state, {116, 118, 119, 121, 122, 123, 124, 125, 171, 172, 173, 174}))
    return 1;
  return 0;
}

void keep_player_off_goal_frame(MatchPlayer* p) {
  if (goal_post_check(p)) return;
  const float ax = std::fabs(p->x);
  if (ax < kNetWatchInnerX || ax > kNetWatchOuterX) return;
  // The swerve starts at frame 2, so F frames remain until its key frame. His position is
  // extrapolated that far, plus a step of 128 along his movement.
  const std::int32_t F = motion_key_frame(kNetSwerve) - 2;
  const float x2 = p->x + static_cast<float>(F) * p->vx + static_cast<float>(dir_step_x(p->move_angle, 128));
  const float z2 = p->z + static_cast<float>(F) * p->vz + static_cast<float>(dir_step_z(p->move_angle, 128));
  if (std::fabs(x2) <= kGoalLineX) return;
  const float sx = p->x < 0.0f ? -1.0f : 1.0f, sz = p->z < 0.0f ? -1.0f : 1.0f;
  if (gap(p->move_angle, angle_to_point(p->x, p->z, sx * kGoalLineX, sz * kNetMouthZ)) <= 12) return;
  const bool between_posts = std::fabs(p->z) < kNetSideZ;
  int hit = 0;  // 1 the side netting, 2 the back of the net
  // Multiplying by sz folds both halves of the pitch into one test. From outside, coming within 20
  // of the netting is a hit; from inside, the limit lies 20 before it.
  if (!between_posts && (z2 - sz * (kNetSideZ + 20.0f)) * sz < 0.0f) hit = 1;
  else if (between_posts && p->z != 0.0f && (z2 - sz * (kNetSideZ - 20.0f)) * sz > 0.0f) hit = 1;
  else if (between_posts && (x2 - sx * kNetBackX) * sx > 0.0f) hit = 2;
  if (hit == 0) return;
  MotionPlayer* mp = motion_player_of(*p);
  if (mp && may_change_course(p)) {
    float gx, gz;
    std::uint8_t mirror = 0;
    if (hit == 1) {
      gx = x2;
      gz = z2 < 0.0f ? -kNetSideZ : kNetSideZ;
      // Within 160 of the corner the mirror is chosen so that he swerves out of it rather than
      // further in.
      if (std::fabs(x2) >= kNetBackX - 160.0f) mirror = side_of(angle_to_point(p->x, p->z, 0.0f, p->z), p->facing);
    } else {
      gx = sx * kNetBackX;
      gz = z2;
      if (std::fabs(z2) >= kNetSideZ - 160.0f) mirror = side_of(angle_to_point(p->x, p->z, p->x, 0.0f), p->facing);
    }
    p->frame_guard_x = gx;
    p->frame_guard_z = gz;
    const std::int32_t travel = motion_travel_to_key_frame(kNetSwerve, 2.0f, static_cast<float>(F + 2),
                                                           g_motion_table.base_rate);
    // Leaves the motion's contact point in g_bone_world_position, which the distance below reads,
    // so the order matters.
    motion_contact_point(p, kNetSwerve, 2, p->facing, mirror);
    const auto dist = static_cast<std::int64_t>(
        sqrt_f(static_cast<float>(dist_sq_int(g_bone_world_position.x, g_bone_world_position.z, gx, gz))));
    set_motion(mp, kNetSwerve, 2);
    mp->mirror = mirror;
    reblend_motion(mp, F - 2 > 1 ? F - 2 : 1);
    // Scales the speed so that the contact point covers dist in the frames up to the key frame;
    // safe_divisor guards a motion without travel.
    p->move_speed = static_cast<std::int32_t>(static_cast<double>(dist) * g_sim_rate.speed_divisor * 256.0 /
                                              safe_divisor(travel));
    enter_state(p, 24, 20);
    return;
  }
  // He may not swerve: if he is within 40 of the net he is stopped and one frame of movement is
  // taken back.
  const bool at_netting = std::fabs(std::fabs(p->z) - kNetSideZ) <= 40.0f;
  if (at_netting || ax >= kNetBackX - 40.0f) {
    p->speed = 0;
    p->x -= p->vx;
    p->z -= p->vz;
  }
}
