/*
 * Moves a player toward a bearing or point, one frame per call, by choosing a motion from how far
 * he must turn and how fast he is going. The walks keep their stage in walk_state(p): a stage
 * whose motion is still playing handles the frame, and one whose motion has been replaced falls
 * through to a general rule that picks a new motion and stage. A turn motion already under way
 * goes before the stages. The move to the target point works from the motion number instead, and
 * the goal frame guard turns aside or halts a man about to run into the net.
 */
#include "match/actions/off_ball/walking.h"

#include <algorithm>
#include <cmath>

#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/off_ball/off_ball_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/contest/shoulder_challenges.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/pitch.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_local.h"
#include "match/motion/running_turns.h"
#include "graphics/data/skeleton_post.h"

using namespace action_local;

namespace {

constexpr std::uint16_t kWalk = 908, kWalkInPlayMotion = 915, kTurnAbout = 913, kTurnAboutEnd = 914;
constexpr std::uint16_t kTurn747 = 747, kTurn748 = 748, kBrakeFromRun = 711, kStandWithBall = 274;
constexpr std::uint16_t kNetSwerve = 362;

using movement::a16;
using movement::level;
using movement::toward;
using movement::toward_scaled;
// 1 when (a - b) as a 16-bit value lies at or below half a turn.
using match_shorthands::side_of;
bool mirrored(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && mp->mirror != 0;
}
using off_ball_fields::walk_state;

// The mirror of a turn toward the angle: set when it lies on the plus side
// of the facing.
void set_turn_mirror(MatchPlayer* p, MotionPlayer* mp, std::uint16_t angle) {
  mp->mirror = side_of(angle, p->facing) ? 1 : 0;
}

// The turn to the angle spread over the logic frames of n motion frames.
std::uint16_t turn_over_frames(const MatchPlayer* p, std::uint16_t angle, float n, float rate) {
  // The division rounds down, so a small rest can remain: 16384 over 20 frames gives 819 a frame,
  // 16380 in total. The result has no sign; the mirror tells which way to turn.
  const int frames = safe_divisor(frames_to_cover(n, rate));
  return static_cast<std::uint16_t>(angle_distance(p->facing, angle) / static_cast<std::uint32_t>(frames));
}

// The wait before a walker looks round again: a second plus up to three.
void set_walk_wait(MatchPlayer* p) {
  const std::int32_t fps = g_sim_rate.sim_fps;
  // The sum has to fit eight bits. At 60 frames a second it peaks at 60 + 179 = 239; a rate above
  // 64 could wrap.
  p->wait_timer = static_cast<std::uint8_t>(fps + match_random_below(3 * fps));
}

// Works down by speed: a runner stays with the locomotion, a man at walking pace or above changes
// into a walk or stops, and a slow one may turn on the spot. The limits on g are just over an
// eighth of a turn (8193) and three eighths (24577), on a scale of 65536 to the circle.
void walk_general_rule(MatchPlayer* p, MotionPlayer* mp, std::uint16_t angle, std::uint32_t g, std::uint16_t t) {
  const std::uint16_t m = mp->motion_id;
  if (p->speed > level(p, 6400) || m == 18) {
    update_locomotion_turning(p, p->move_angle, t, level(p, 5376), 2048);
    return;
  }
  if (p->speed >= 1024) {
    // At this pace he cannot take a turn motion, so a wide bearing, or a body and heading 16 or
    // more apart, makes him stop first.
    if (g >= 8193 || gap(p->facing, p->move_angle) >= 16) {
      turn_and_stop_motion(p, t);
      walk_state(p) = kWalkTurnToStand;
    } else if (p->speed > 3072) {
      set_motion(mp, kBrakeFromRun, 0);
      walk_state(p) = kWalkBrake;
    } else if (ball_in_play()) {
      // Keeping phase and mirror lets the new walk pick up the step where the old motion left it.
      change_motion_keep_phase(mp, kWalkInPlayMotion, mp->mirror);
      walk_state(p) = kWalkInPlay;
    } else {
      change_motion_keep_phase(mp, kWalk, mp->mirror);
      walk_state(p) = kWalkOn;
    }
    return;
  }
  if (g >= 24577) {
    // Two times in three he turns round with the 747; otherwise he starts the turn-about, which
    // has its own pace of 1664.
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
  // A man already in the plain walk keeps it even with the ball in play; the in-play walk is for
  // those coming from another motion.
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
  // Reached by a slow man who already faces roughly the right way: the heading is brought onto the
  // facing so that he does not slide sideways.
  p->move_angle = p->facing;
  p->move_speed = 3072;
  set_walk_wait(p);
}

// A turn motion's start toward the angle: blended in over `blend` frames,
// mirrored to the turn's side, the facing turned over the motion's frames
// from its start (the reblend leaves it at frame 0), the walk in `state`.
void start_turn_motion(MatchPlayer* p, MotionPlayer* mp, std::uint16_t motion, int blend, std::uint16_t angle,
                       std::uint16_t state) {
  set_motion(mp, motion, 0);
  reblend_motion(mp, blend);
  set_turn_mirror(p, mp, angle);
  p->stored_direction = angle;
  p->turn_step = turn_over_frames(p, angle, static_cast<float>(motion_length(motion)) - mp->frame, mp->rate);
  walk_state(p) = state;
}

}  // namespace

// The heading is left alone here; the 747 stage sets it to the facing once the motion has
// finished.
void start_turn_747(MatchPlayer* p, std::uint16_t angle) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  start_turn_motion(p, mp, kTurn747, 6, angle, kWalkTurn747);
}

// The 748 turns the run's direction with the facing.
void start_turn_748(MatchPlayer* p, std::uint16_t angle) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  start_turn_motion(p, mp, kTurn748, 4, angle, kWalkTurn748);
  p->move_angle = angle;
}

// Turns him toward the bearing stored by the previous call, then stores the new one for the next.
// He has arrived when the facing meets the stored bearing, or when the new bearing lies on the
// other side of him than the stored one did. Say 3000 was left and he turns 165: if the new
// bearing has moved away by 165 or more, the gap has not shrunk and he stops.
void turn_facing_toward_target(MatchPlayer* p, std::uint16_t angle) {
  const std::uint16_t target = p->stored_direction;
  // The side and the gap must be taken before the facing moves, as they are compared with the
  // values after the turn.
  const bool was_plus = side_of(target, p->facing);
  const std::uint32_t gap_left = angle_distance(p->facing, target);
  p->facing = toward_scaled(target, p->facing, 165);
  p->move_angle = toward_scaled(target, p->move_angle, 165);
  const bool reached = p->facing == target || side_of(angle, p->facing) != was_plus;
  // A point inside the circle this turn makes at his pace draws its bearing
  // away as fast as he turns: walking on he would circle it for good, so he
  // stops and turns to it on the spot instead.
  if (!reached && angle_distance(p->facing, angle) >= gap_left) {
    turn_and_stop_motion(p, angle);
    walk_state(p) = kWalkTurnToStand;
    return;
  }
  player_motion_step(p);
  if (reached) walk_state(p) = kWalkOn;
  p->stored_direction = angle;
}

namespace {
// The walk states every walk step shares. Returns true when the state took
// the frame, false when the general rule of the caller picks the motion.
bool shared_walk_state(MatchPlayer* p, MotionPlayer* mp, std::uint16_t angle, std::uint32_t g, std::uint16_t t) {
  const std::uint16_t m = mp->motion_id;
  // A break means the stage no longer applies, mostly because its motion has been replaced, and
  // leads to the false at the end.
  switch (walk_state(p)) {
    case kWalkTurn747:
      if (m != kTurn747) break;
      if (motion_finished(mp)) {
        set_motion_at_ratio(mp, kWalk, 0);
        p->move_angle = p->facing;
        walk_state(p) = kWalkOn;
      } else {
        // The turn step has no sign, so the mirror gives the direction: mirrored adds to the
        // facing, unmirrored subtracts, matching set_turn_mirror.
        p->facing = a16(static_cast<std::int32_t>(p->facing) - (mirrored(p) ? -p->turn_step : p->turn_step));
        player_motion_step(p);
      }
      return true;
    case kWalkStopTurn:
      // Holds the frame until the stop is complete; then the caller's general rule picks the next
      // motion in the same frame.
      if (!stop_player_motion(p, 0)) return true;
      break;
    case kWalkOn:
      if (m != kWalk) break;
      wrap_motion_end(mp);
      // Beyond about 101 degrees the bearing is too far round to be walked into, so he stops and
      // turns.
      if (g >= 18433) {
        turn_and_stop_motion(p, angle);
        walk_state(p) = kWalkTurnToStand;
        return true;
      }
      // The adjust stage begins late in the walk cycle, at a pace of 832 or more and with the
      // bearing at least 2048 (11 degrees) off. This frame still ends as a plain walk step; the
      // next call turns him.
      if (mp->frame > static_cast<float>(2 * record_window_start_half(motion_record(kWalk))) && p->speed >= 832 &&
          g >= 2048) {
        p->stored_direction = angle;
        walk_state(p) = kWalkAdjust;
        approach_speed(p, 1331, p->fatigue + 32);
      }
      // The first 12 frames of the cycle go straight on. After that facing and heading turn by the
      // same amount, so they stay together.
      if (mp->frame >= 12.0f) {
        p->facing = toward_scaled(angle, p->facing, 192);
        p->move_angle = toward_scaled(angle, p->move_angle, 192);
      }
      player_motion_step(p);
      return true;
    case kWalkTurnToStand:
      // The idle stage has no case here, so once he stands the next call goes to the general rule.
      if (stop_player_motion(p, 0)) {
        p->speed = 0;
        walk_state(p) = kWalkIdle;
      }
      return true;
    case kWalkAdjust:
      if (m != kWalk) break;
      turn_facing_toward_target(p, angle);
      return true;
    case kWalkTurnAbout:
      if (m != kTurnAbout) break;
      // He walks backward in this stage, so the facing is drawn to the opposite of the bearing,
      // half a turn away.
      p->facing = toward_scaled(a16(angle + 0x8000), p->facing, 1024);
      player_motion_step(p);
      if (motion_at_ratio(mp, 0)) {
        set_motion(mp, kTurnAboutEnd, 0);
        mp->mirror = side_of(angle, t) ? 1 : 0;
        p->stored_direction = angle;
        p->turn_step = turn_steps_remaining(p, angle);
        p->facing = toward(angle, p->facing, p->turn_step);
        reblend_motion(mp, 6);
        walk_state(p) = kWalkTurnAboutEnd;
      }
      return true;
    case kWalkTurnAboutEnd:
    case kWalkTurn748:
      // Two stages share this code, and each accepts just its own motion; a mismatch goes back to
      // the general rule.
      if (m != (walk_state(p) == kWalkTurn748 ? kTurn748 : kTurnAboutEnd)) break;
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      if (motion_finished(mp)) {
        play_next_motion(mp);
        walk_state(p) = kWalkOn;
      }
      return true;
    case kWalkBrake:
      if (m != kBrakeFromRun) break;
      // Loses three percent a frame but does not drop below 1792: 3200 becomes 3104, then 3010.
      p->speed = p->speed * 97 / 100 > 1792 ? p->speed * 97 / 100 : 1792;
      if (motion_finished(mp)) {
        set_motion(mp, kWalk, 28);
        reblend_motion(mp, 4);
        walk_state(p) = kWalkOn;
      }
      return true;
    case kWalkInPlay:
      if (m != kWalkInPlayMotion) break;
      if (g >= 18433) {
        // Here he stops toward the face angle, while the plain walk stops toward the bearing he
        // was walking on.
        turn_and_stop_motion(p, t);
        walk_state(p) = kWalkTurnToStand;
        return true;
      }
      if (mp->frame >= 12.0f) {
        p->facing = toward_scaled(angle, p->facing, 160);
        p->move_angle = toward_scaled(angle, p->move_angle, 160);
      }
      player_motion_step(p);
      return true;
    case kWalkWithBall:
      if (m != kStandWithBall) break;
      brake_player(p, 1024);
      // Brakes on each call, and from frame 2 lets the general rule choose a walk.
      if (mp->frame < 2.0f) return true;
      break;
    default:
      break;
  }
  return false;
}
}  // namespace

void walk_toward_point(MatchPlayer* p, std::uint16_t angle) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const std::uint32_t g = angle_distance(p->facing, angle);
  const std::uint16_t t = p->ball_angle;
  // A turn motion in progress takes the whole frame, so the base angle and the walk stage stay as
  // they were until it ends.
  if (p->locomotion_timer != 0 && continue_turn_motion(p, angle, 256)) return;
  p->run_base_angle = p->move_angle;
  if (shared_walk_state(p, mp, angle, g, t)) return;
  walk_general_rule(p, mp, angle, g, t);
}

namespace {
constexpr std::uint16_t kWalkBackTurn = 22;
constexpr std::uint16_t kBackWalkMotion = 912;
constexpr std::int32_t kBackWalkSpeed = 1664;
// A face target this far (gap) from the walk direction walks backwards.
constexpr std::uint32_t kBackwardsGap = 96;

// The heading goes to the target at once while the body is still to turn, which is how he comes to
// walk there backward.
void start_turn_about(MatchPlayer* p, MotionPlayer* mp, std::uint16_t angle) {
  set_motion(mp, kTurnAbout, 0);
  reblend_motion(mp, 6);
  p->move_speed = kBackWalkSpeed;
  p->move_angle = angle;
  walk_state(p) = kWalkTurnAbout;
}

// The gap e between the way he walks and the way he should face decides first: from 96 up he walks
// backward, below that forward. Whatever finds no fitting motion ends in the stop at the bottom.
void and_stop_general_rule(MatchPlayer* p, MotionPlayer* mp, std::uint16_t angle, std::uint16_t face,
                           std::uint32_t g, std::uint32_t e) {
  const std::uint16_t m = mp->motion_id;
  if (p->speed > level(p, 6400)) {
    update_locomotion_turning(p, p->move_angle, face, level(p, 5376), 2048);
    return;
  }
  if (e >= kBackwardsGap) {
    // Already walking forward, he keeps his heading and turns the body to its opposite, so the
    // walk goes on backward without a stop.
    if (m == kWalk || m == kBackWalkMotion || m == kWalkInPlayMotion) {
      const std::uint16_t back = a16(p->move_angle + 0x8000);
      set_motion(mp, kTurn747, 0);
      reblend_motion(mp, 6);
      mp->mirror = side_of(face, p->facing) ? 1 : 0;
      p->stored_direction = back;
      p->turn_step = turn_steps_remaining(p, back);
      p->move_speed = kBackWalkSpeed;
      walk_state(p) = kWalkBackTurn;
      return;
    }
    // A man at 1024 or more in some other motion drops through to the stop, since the turn-about
    // starts from a near stand.
    if (p->speed < 1024) {
      start_turn_about(p, mp, angle);
      return;
    }
  } else {
    if (p->speed < 1024) {
      if (g >= 0x6000) {
        start_turn_747(p, angle);
        return;
      }
      if (g >= 8192) {
        start_turn_748(p, angle);
        return;
      }
      // A slow man with e from 57 to 95 skips this block and its new heading and wait; unless he
      // is in the turn-about, he reaches the plain walk further down with his phase kept.
      if (e < 57) {
        if (m != kWalk) set_motion(mp, kWalk, 0);
        reblend_motion(mp, 8);
        p->move_angle = p->facing;
        set_walk_wait(p);
        walk_state(p) = kWalkOn;
        return;
      }
    }
    if (p->speed > 3072 && gap(angle, p->move_angle) <= 17) {
      set_motion(mp, kBrakeFromRun, 0);
      mp->mirror = motion_progress(mp) < 5000 ? 1 : 0;
      walk_state(p) = kWalkBrake;
      return;
    }
    // He was walking backward but the face target no longer asks for it: the end motion brings the
    // body round to the bearing.
    if (m == kTurnAbout) {
      set_motion(mp, kTurnAboutEnd, 0);
      mp->mirror = side_of(angle, face) ? 1 : 0;
      p->stored_direction = angle;
      p->turn_step = turn_steps_remaining(p, angle);
      walk_state(p) = kWalkTurnAboutEnd;
      return;
    }
    if (p->speed < 1025 || (g < 8193 && gap(p->facing, p->move_angle) < 33)) {
      if (m != kWalk) change_motion_keep_phase(mp, kWalk, mp->mirror);
      walk_state(p) = kWalkOn;
      return;
    }
  }
  // Too fast or too far off line for any motion above, so he stops toward the face target; the
  // stop stage then waits until he stands.
  turn_and_stop_motion(p, face);
  walk_state(p) = kWalkStopTurn;
}
}  // namespace

// Has stages of its own for the back turn, the walk, the turn-about and the brake. When one of
// these no longer applies, the general rule follows directly; the shared stages are tried just for
// states not listed here.
void walk_to_point_and_stop(MatchPlayer* p, std::uint16_t angle, std::uint16_t face) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const std::uint32_t g = angle_distance(p->facing, angle);
  const std::uint32_t e = gap(angle, face);
  const std::uint16_t t = p->ball_angle;
  if (p->locomotion_timer != 0 && continue_turn_motion(p, angle, 256)) return;
  p->run_base_angle = p->move_angle;
  const std::uint16_t m = mp->motion_id;
  bool shared = false;
  switch (walk_state(p)) {
    case kWalkBackTurn:
      if (m != kTurn747) break;
      player_motion_update(p);
      if (motion_finished(mp)) {
        // With the body turned round, the backward walk is joined at frame 18.
        set_motion(mp, kTurnAbout, 18);
        p->move_speed = kBackWalkSpeed;
        walk_state(p) = kWalkTurnAbout;
      }
      return;
    case kWalkOn:
      // Once the face target asks for walking backward, the forward walk is given up and the
      // general rule starts the back turn.
      if (m != kWalk || e >= kBackwardsGap) break;
      wrap_motion_end(mp);
      if (g >= 18433 && p->speed >= 1025) {
        turn_and_stop_motion(p, angle);
        walk_state(p) = kWalkTurnToStand;
        return;
      }
      if (mp->frame > static_cast<float>(2 * record_window_start_half(motion_record(kWalk))) && p->speed >= 832 &&
          g >= 2048) {
        p->stored_direction = angle;
        walk_state(p) = kWalkAdjust;
        approach_speed(p, kBackWalkSpeed, p->fatigue + 32);
      }
      if (mp->frame >= 12.0f) {
        p->facing = toward_scaled(angle, p->facing, 32);
        p->move_angle = toward_scaled(angle, p->move_angle, 32);
      }
      player_motion_step(p);
      return;
    case kWalkTurnAbout:
      // Backward walking starts at a gap of 96 but is kept down to 89, so a gap wavering around 92
      // does not flip him back and forth.
      if (m != kTurnAbout || e < 89) break;
      p->facing = toward_scaled(a16(angle + 0x8000), p->facing, 1024);
      player_motion_step(p);
      // Loops back to a frame inside the motion and not to its beginning, so the opening turn is
      // not played again on each round.
      if (motion_finished(mp))
        set_motion_at_frame(mp, kTurnAbout,
                            static_cast<float>(2 * record_window_start_half(motion_record(kTurnAbout))));
      return;
    case kWalkTurnAboutEnd:
    case kWalkBrake: {
      const std::uint16_t own = walk_state(p) == kWalkBrake ? kBrakeFromRun : kTurnAboutEnd;
      if (m != own) break;
      if (own == kBrakeFromRun) p->speed = p->speed * 97 / 100 > 1792 ? p->speed * 97 / 100 : 1792;
      else p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      if (motion_finished(mp)) {
        set_motion_at_ratio(mp, kWalk, 0);
        walk_state(p) = kWalkOn;
      }
      return;
    }
    default:
      shared = true;
      break;
  }
  if (shared && shared_walk_state(p, mp, angle, g, t)) return;
  and_stop_general_rule(p, mp, angle, face, g, e);
}

// Says whether he may be taken out of his present motion; one fitting case is enough. A player
// without a motion player counts as being at frame 0.
int may_change_course(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  const float frame = mp ? mp->frame : 0.0f;
  const float brk = static_cast<float>(motion_break_frame(motion_of(p)));
  // In the general case he must be moving, not own the ball, face within 48 of his heading, and be
  // unengaged or already easing off.
  if (p->speed != 0 && g_ball_play.ball_owner != p->id && gap(p->facing, p->move_angle) < 48 &&
      (!player_is_engaged(p) || p->action_state == kActEaseOff))
    return 1;
  if (p->action_state == kActGaugeShot && frame > brk) return 1;
  // A break frame of 0 rules the contact reaction out, where a bare frame comparison would let it
  // through at once.
  if (p->action_state == kActContactReaction && brk > 0.0f && frame >= brk) return 1;
  if (p->action_state == kActScripted && p->speed > 1024 &&
      !one_of(p->sub_state, {116, 118, 119, 121, 122, 123, 124, 125, 171, 172, 173, 174}))
    return 1;
  return 0;
}

// Predicts where he will be, works out which part of the net he would meet, then leans him into it
// with the swerve motion if he may change course. If not, he is halted once he is right at the
// netting. Away from the net, or with a prediction short of the goal line, nothing changes.
void keep_player_off_goal_frame(MatchPlayer* p) {
  if (goal_post_check(p)) return;
  const float ax = std::fabs(p->x);
  if (ax < kNetWatchInnerX || ax > kNetWatchOuterX) return;
  // The swerve is started at frame 2, so its key frame comes F motion frames later; the prediction
  // looks that far ahead, plus a margin of 128 along the heading.
  const std::int32_t F = motion_key_frame(kNetSwerve) - 2;
  const float x2 = p->x + static_cast<float>(F) * p->vx + static_cast<float>(dir_step_x(p->move_angle, 128));
  const float z2 = p->z + static_cast<float>(F) * p->vz + static_cast<float>(dir_step_z(p->move_angle, 128));
  if (std::fabs(x2) <= kGoalLineX) return;
  // The signs fold both goals and both halves of the goal into one case, so each test below is
  // written once.
  const float sx = p->x < 0.0f ? -1.0f : 1.0f, sz = p->z < 0.0f ? -1.0f : 1.0f;
  // A man heading within 12 of this point on the goal line, on his own side of the goal, is left
  // alone.
  if (gap(p->move_angle, angle_to_point(p->x, p->z, sx * kGoalLineX, sz * kNetMouthZ)) <= 12) return;
  const bool between_posts = std::fabs(p->z) < kNetSideZ;
  int hit = 0;  // 1 the side netting, 2 the back of the net
  // From outside, a predicted point nearer the middle than the side netting plus 20 is a hit. From
  // between the posts, a point beyond the side netting less 20 is one, and the back is tested
  // after that. At z exactly 0 there is no side to test, which leaves the back.
  if (!between_posts && (z2 - sz * (kNetSideZ + 20.0f)) * sz < 0.0f) hit = 1;
  else if (between_posts && p->z != 0.0f && (z2 - sz * (kNetSideZ - 20.0f)) * sz > 0.0f) hit = 1;
  else if (between_posts && (x2 - sx * kNetBackX) * sx > 0.0f) hit = 2;
  if (hit == 0) return;
  MotionPlayer* mp = motion_player_of(*p);
  if (mp && may_change_course(p)) {
    float gx, gz;
    std::uint8_t mirror = 0;
    if (hit == 1) {
      // The contact point takes the plane of the netting on one axis and the prediction on the
      // other. Within 160 of a corner the mirror is chosen by where midfield lies, or the middle
      // of the goal for the back netting; elsewhere it stays 0.
      gx = x2;
      gz = z2 < 0.0f ? -kNetSideZ : kNetSideZ;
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
    motion_contact_point(p, kNetSwerve, 2, p->facing, mirror);
    // Measured from the bone position to the net, not from the player's own position, because the
    // bone is what has to meet the netting.
    const auto dist = static_cast<std::int64_t>(
        sqrt_f(static_cast<float>(dist_sq_int(g_bone_world_position.x, g_bone_world_position.z, gx, gz))));
    set_motion(mp, kNetSwerve, 2);
    mp->mirror = mirror;
    // Blends over the frames before contact, with at least one frame even when F is small.
    reblend_motion(mp, F - 2 > 1 ? F - 2 : 1);
    // Scales his pace so that the distance to the net is covered in the motion's travel up to the
    // key frame: twice the distance gives twice the speed. The divisor guard covers a travel of
    // zero.
    p->move_speed = static_cast<std::int32_t>(static_cast<double>(dist) * g_sim_rate.speed_divisor * 256.0 /
                                              safe_divisor(travel));
    enter_state(p, kActEaseOff, sub_code(EaseOffStep::kLeanIntoNet));
    return;
  }
  // No swerve is possible, so within 40 of the side netting, or from 40 short of the back, he is
  // halted and this frame's movement is taken back.
  const bool at_netting = std::fabs(std::fabs(p->z) - kNetSideZ) <= 40.0f;
  if (at_netting || ax >= kNetBackX - 40.0f) {
    p->speed = 0;
    p->x -= p->vx;
    p->z -= p->vz;
  }
}

namespace {
constexpr std::uint16_t kSceneWalkStart = 709, kSceneTurn = 909, kCurveWalk = 702, kCurveWalkTight = 703;
constexpr std::uint16_t kSceneIdleA = 1044, kSceneIdleB = 1198, kSceneIdleEnd = 1197, kSceneStroll = 1033;
constexpr std::uint16_t kWalkSceneIdle = 25, kWalkSceneIdleEnd = 26, kWalkScene = 135, kWalkSceneTurn = 136;
constexpr std::uint16_t kWalkCurve = 137, kWalkCurveTight = 138;

// Fatigue stretches the count by whole numbers: 18 gives 50 * 14 / 10 = 70.
std::int32_t walk_step_frames(const MatchPlayer* p) { return (static_cast<std::int32_t>(p->fatigue) + 32) * 14 / 10; }

// True when the facing has reached the stored direction, or turned past it
// in the direction of the curve (plus unmirrored, minus mirrored).
bool curve_aimed(const MatchPlayer* p, std::uint32_t step) {
  // Within one step counts as aimed, because one more step would carry him past.
  if (angle_distance(p->facing, p->stored_direction) <= step) return true;
  const bool ahead = side_of(p->stored_direction, p->facing);
  return mirrored(p) ? ahead : !ahead;
}

// The mirror is the reverse of set_turn_mirror's: here the plus side is unmirrored, and the curve
// stages add to the facing when unmirrored. Changing one place without the other would turn him
// the wrong way.
void start_curve(MatchPlayer* p, MotionPlayer* mp, std::uint16_t angle, std::uint16_t motion, int counter_entry) {
  change_motion_keep_phase(mp, motion, side_of(angle, p->facing) ? 0 : 1);
  p->stored_direction = angle;
  p->walk_turn_timer = static_cast<std::uint8_t>(st(counter_entry));
  walk_state(p) = motion == kCurveWalk ? kWalkCurve : kWalkCurveTight;
}

// At the end of a scene idle or turn the scene's walk takes over.
void into_scene_walk_at_end(MatchPlayer* p, MotionPlayer* mp, std::uint16_t walk_motion) {
  if (!motion_finished(mp)) return;
  set_motion(mp, walk_motion, 0);
  walk_state(p) = kWalkScene;
}

// Chooses by turn first and then by pace. Wide turns go to a turn motion when he is slow and to a
// curve when he is not; with little to turn he enters the plain walk, the scene turn or the
// scene's walk as his speed rises.
void scene_walk_general_rule(MatchPlayer* p, MotionPlayer* mp, std::uint16_t angle, std::uint16_t face,
                             std::uint32_t g, std::uint16_t walk_motion) {
  const std::uint16_t m = mp->motion_id;
  if (p->speed > level(p, 6400) || m == 18) {
    update_locomotion_turning(p, p->move_angle, face, level(p, 5376), 2048);
    return;
  }
  // The stroll counts as slow up to 2176, so a stroller turns on the spot where another walk would
  // go into a curve.
  const bool slow = p->speed < 1025 || (walk_motion == kSceneStroll && p->speed < 2176);
  if (g >= 8193) {
    if (g < 22529 && slow) start_turn_748(p, angle);
    else if (g >= 22529 && slow) walk_general_rule(p, mp, angle, g, face);
    else start_curve(p, mp, angle, kCurveWalk, 6);
    return;
  }
  if (p->speed < 1025) {
    if (m != kWalk) set_motion(mp, kWalk, 0);
    walk_state(p) = kWalkOn;
    const std::int32_t fps = g_sim_rate.sim_fps;
    // Half a second plus up to three: at 60 frames a second at most 30 + 179 = 209, which fits the
    // eight bits.
    p->wait_timer = static_cast<std::uint8_t>(fps / 2 + match_random_below(3 * fps));
  } else if (p->speed >= 2176) {
    change_motion_keep_phase(mp, walk_motion, mp->mirror);
    walk_state(p) = kWalkScene;
  } else {
    // The nearest of ten phase steps of the walk it blends into.
    const int phase = (motion_progress(mp) + 500) / 1000 * 1000;
    // Progress 3400 goes to 3000 and 3600 to 4000; 9600 rounds up to 10000, the end of the cycle,
    // and so wraps to 0.
    set_motion_at_ratio(mp, kSceneTurn, phase >= 10000 ? 0 : phase);
    walk_state(p) = kWalkSceneTurn;
  }
}
}  // namespace

// Walks a scene's chosen motion toward the bearing. The walk start plays out untouched, then a
// running turn motion, then the stage; stages not handled here go to the shared ones, and the
// general rule comes last.
void walk_to_point_turn(MatchPlayer* p, std::uint16_t angle, std::uint16_t walk_motion) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  if (mp->motion_id == kSceneWalkStart && !motion_finished(mp)) {
    player_motion_update(p);
    return;
  }
  if (p->locomotion_timer != 0 && continue_turn_motion(p, angle, 256)) return;
  // Out of play there is no ball to watch, so he faces the way he walks.
  const std::uint16_t face = ball_in_play() ? p->ball_angle : angle;
  const std::uint32_t g = angle_distance(p->facing, angle);
  const std::uint16_t m = mp->motion_id;
  p->run_base_angle = p->move_angle;
  switch (walk_state(p)) {
    case kWalkSceneIdle:
    case kWalkSceneIdleEnd: {
      const bool own = walk_state(p) == kWalkSceneIdle ? (m == kSceneIdleA || m == kSceneIdleB) : m == kSceneIdleEnd;
      if (!own) break;
      player_motion_update(p);
      into_scene_walk_at_end(p, mp, walk_motion);
      return;
    }
    case kWalkOn:
      if (m != kWalk) break;
      wrap_motion_end(mp);
      // When the wait is over, a stroller at the start of the cycle goes into one of two idles
      // with equal chance. This must come before the next test, which would also accept the start
      // of the cycle.
      if (p->wait_timer == 0 && walk_motion == kSceneStroll && motion_at_ratio(mp, 0)) {
        set_motion(mp, match_random_below(2) == 0 ? kSceneIdleA : kSceneIdleB, 0);
        walk_state(p) = kWalkSceneIdle;
        return;
      }
      // Read before the motion is set, then applied after it, so the scene turn starts on the
      // opposite side to the walk.
      if (p->wait_timer == 0 && (motion_at_ratio(mp, 0) || motion_at_ratio(mp, 5000))) {
        const std::uint8_t flipped = mp->mirror ? 0 : 1;
        set_motion(mp, kSceneTurn, 0);
        mp->mirror = flipped;
        walk_state(p) = kWalkSceneTurn;
        return;
      }
      if (mp->frame >= 12.0f) {
        p->facing = toward_scaled(angle, p->facing, 32);
        p->move_angle = toward_scaled(angle, p->move_angle, 32);
      }
      player_motion_step(p);
      return;
    case kWalkTurnAbout:
      if (m != kTurnAbout) break;
      p->facing = toward_scaled(a16(angle + 0x8000), p->facing, 512);
      // The heading is tied to the opposite of the facing, so he moves straight backward all
      // through the turn.
      p->move_angle = a16(p->facing + 0x8000);
      player_motion_step(p);
      if (motion_at_ratio(mp, 0)) {
        set_motion(mp, kTurnAboutEnd, 24);
        mp->mirror = side_of(angle, face) ? 1 : 0;
        p->stored_direction = angle;
        p->turn_step = turn_steps_remaining(p, angle);
        walk_state(p) = kWalkTurnAboutEnd;
      }
      return;
    case kWalkTurnAboutEnd:
      if (m != kTurnAboutEnd) break;
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      if (motion_finished(mp)) {
        set_motion_at_ratio(mp, kWalk, 0);
        walk_state(p) = kWalkOn;
      }
      return;
    case kWalkScene: {
      // Motion 1196 is accepted beside the chosen walk and so stays in this stage without being
      // restarted.
      if (m != walk_motion && m != 1196) break;
      p->facing = toward(angle, p->facing, 128);
      p->move_angle = toward(angle, p->move_angle, 128);
      // These motions run at a fixed speed, set outright on each call; the others work up toward
      // 5120, scaled by level.
      if (m == 1158) p->speed = 7424;
      else if (m == 1159 || m == 1196) p->speed = 6400;
      else if (m == 701 || m == 1034) p->speed = 4352;
      else approach_speed(p, level(p, 5120), walk_step_frames(p));
      // Turning by 128 a frame copes with small corrections. At 3329 or faster, a bearing 3072 (17
      // degrees) or more off needs the curve.
      if (g >= 3072 && p->speed >= 3329) {
        start_curve(p, mp, angle, kCurveWalk, 6);
        return;
      }
      player_motion_step(p);
      if (m == kSceneStroll && p->speed < 3329 && motion_at_ratio(mp, 9500)) {
        set_motion(mp, kSceneIdleEnd, 0);
        walk_state(p) = kWalkSceneIdleEnd;
      }
      return;
    }
    case kWalkSceneTurn:
      if (m != kSceneTurn) break;
      player_motion_step(p);
      into_scene_walk_at_end(p, mp, walk_motion);
      return;
    case kWalkCurve:
    case kWalkCurveTight: {
      const bool tight = walk_state(p) == kWalkCurveTight;
      if (m != (tight ? kCurveWalkTight : kCurveWalk)) break;
      const std::int32_t step = tight ? 576 : 320;
      // The step is fixed and the mirror gives its sign. The heading is then set to the facing, so
      // he follows the arc his body makes, toward the direction stored when the curve began and
      // not toward the newest bearing.
      p->facing = a16(static_cast<std::int32_t>(p->facing) + (mirrored(p) ? -step : step));
      approach_speed(p, level(p, tight ? 4352 : 4864), walk_step_frames(p));
      p->move_angle = p->facing;
      player_motion_step(p);
      if (curve_aimed(p, static_cast<std::uint32_t>(step))) {
        // A tight curve is left through the wide one, not straight into the walk. The wide one
        // also has to run its timer down, which keeps him from changing motion again after a frame
        // or two.
        if (tight) {
          start_curve(p, mp, p->stored_direction, kCurveWalk, 6);
        } else if (p->walk_turn_timer == 0) {
          change_motion_keep_phase(mp, walk_motion, mp->mirror);
          walk_state(p) = kWalkScene;
        }
      } else if (!tight && angle_distance(p->facing, p->stored_direction) >= 4096 && p->walk_turn_timer == 0) {
        // The wide curve has had its time and he is still 4096 (22.5 degrees) or more off, so he
        // tightens it toward the same direction.
        start_curve(p, mp, p->stored_direction, kCurveWalkTight, 4);
      }
      return;
    }
    default:
      if (shared_walk_state(p, mp, angle, g, face)) return;
      break;
  }
  scene_walk_general_rule(p, mp, angle, face, g, walk_motion);
}

void walk_to_point_turn_at(MatchPlayer* p, float x, float z, std::uint16_t walk_motion) {
  walk_to_point_turn(p, angle_to_point(p->x, p->z, x, z), walk_motion);
}

namespace {
// A predicted ball point, every entry-4 frames from entry 4 to entry 32,
// within the reach of his position.
bool ball_path_passes_within(const MatchPlayer* p, std::int32_t reach) {
  // At least 1, since a step of 0 would keep the loop from ending.
  const std::int32_t step = std::max(st(4), 1);
  // Squares are compared, which needs no root: a reach of 384 becomes 147456.
  const auto r2 = static_cast<std::uint32_t>(reach * reach);
  for (std::int32_t k = step; k <= st(32); k += step)
    if (dist_sq_int(p->x, p->z, pred_x(k), pred_z(k)) < r2) return true;
  return false;
}

std::int32_t accel_tenth(const MatchPlayer* p) {
  return acceleration_rating(*p) / 10;
}

// A run toward a with the face angle f: steered round a ball whose path
// comes within the reach, else a shoulder challenge or plain locomotion.
void run_to_target(MatchPlayer* p, std::uint16_t a, std::uint16_t f, std::int32_t reach) {
  if (ball_path_passes_within(p, reach)) {
    steer_player_motion(p, a, f, level(p, 6400), 1024);
  } else if (!shoulder_challenge_step(p, a, level(p, 6400))) {
    update_locomotion(p, a, f, level(p, 6400), 1024);
  }
}

// An outfield player lets the stop go when a shot or throw-in within 4096 is coming at him: a ball
// moving straight at him has a direction half a turn, or 128, from his bearing to it, and 96 is
// enough.
bool stop_at_target_exempt(const MatchPlayer* p) {
  return (g_ball.state == kBallShot || g_ball.state == kBallThrownIn) && p->role != kKeeperRole && p->ball_dist <= 4096 &&
         gap(p->ball_angle, g_ball.m.direction) >= 96;
}
}  // namespace

// Sets the run for this frame from the motion now playing. Arrival is tested first, then motions
// with a rule of their own, then the families. The first match returns, so the order of the lists
// matters: a number in two of them is handled by the earlier one.
void move_toward_target_point(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  std::uint16_t a = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  // A target more than 95 off his heading is nearly behind him; he runs on as he was instead of
  // doubling back.
  if (gap(a, p->move_angle) > 95) a = p->move_angle;
  const std::uint16_t f = ball_in_play() ? p->ball_angle : a;
  const std::int32_t base = p->fatigue_fine;

  // At the target: he stops and faces the ball there.
  if (dist_sq_int(p->x, p->z, p->target_x, p->target_z) < 64u * 64u) {
    // The claim is set on reaching the target even if he then runs on, because he is outside the
    // pitch or exempt from stopping.
    p->ball_claim = 64;
    const bool inside = std::fabs(p->x) <= kGoalLineX && std::fabs(p->z) <= kTouchLineZ;
    if (inside && !stop_at_target_exempt(p)) {
      if (stop_and_face_ball(p)) set_motion_at_frame(mp, 0, mp->frame);
      return;
    }
  }

  std::uint16_t m = mp->motion_id;
  // 1. Motions with a rule of their own.
  if (is(m, {3, 104, 106, 107, 108, 109, 110, 183, 187, 693, 694, 695, 697, 698})) {
    // These motions follow the direction stored earlier, not the bearing to the target, so a
    // moving target does not bend them.
    update_locomotion(p, p->stored_direction, p->ball_angle, level(p, 6400), 1024);
    return;
  }
  switch (m) {
    case 49:
      approach_speed(p, p->top_speed, base - accel_tenth(p) + 48);
      if (motion_finished(mp)) set_motion(mp, 17, 0);
      return;
    case kBrakeFromRun:
      if (motion_finished(mp)) {
        set_motion(mp, kWalkInPlayMotion, 18);
      } else {
        p->facing = toward_scaled(p->stored_direction, p->facing, 2048);
        p->move_angle = toward_scaled(p->stored_direction, p->move_angle, 2048);
        p->speed = std::max(p->speed * 97 / 100, 1920);
      }
      return;
    case 796: case 799: case 876: case 877: case 878: case 880: case 887: case 892:
      brake_player(p, 1024);
      if (motion_finished(mp)) set_motion(mp, 0, 0);
      return;
    case 922:
      continue_turn_motion(p, p->facing, 256);
      return;
    default:
      break;
  }

  // 2. The run by motion family.
  if (is(m, {0, 447, 897, 898, 899, 900})) {
    // From these motions he first turns on the spot to the face angle; no run toward the target is
    // started in this frame.
    turn_on_spot(p, f, 0);
    return;
  }
  if (is(m, {49, 103, 182, 191, 198, 554, 692, 696, 701, 704})) {
    // Clearing the timer matters later: the run family further down does not speed up while it is
    // still counting.
    p->walk_turn_timer = 0;
    run_to_target(p, a, f, 384);
    return;
  }
  if (is(m, {18, 24, 26, 27, 33, 34, 35, 43, 45, 194, 195, 196, 197, 909})) {
    run_to_target(p, a, f, 384);
    return;
  }
  if (m >= 21 && m <= 23) {
    // The local copy must change along with the motion, so that the next list takes him as a 17 in
    // this same frame.
    change_motion_keep_phase(mp, 17, mp->mirror);
    m = 17;
  }
  if (is(m, {17, 20, 39, 40, 41, 42, 190})) {
    // The target bearing plays no part here: he challenges along his facing, or else gains speed
    // while the heading drifts round to the facing.
    if (!shoulder_challenge_step(p, p->facing, p->top_speed) && p->walk_turn_timer == 0) {
      approach_speed(p, p->top_speed, base - accel_tenth(p) + 40);
      p->move_angle = toward_scaled(p->facing, p->move_angle, 384);
    }
    return;
  }
  if (is(m, {200, 284, 286, 287})) {
    steer_player_motion(p, a, f, level(p, 6400), 2048);
    return;
  }
  if (m == 276 && (p->id == kKeeperIdSide0 || p->id == kKeeperIdSide1) && motion_at_frame(mp, 4)) {
    set_motion(mp, 276, 6);
    return;
  }
  // Too slow for a steered run, he drops to motion 0, from which the next call turns him on the
  // spot.
  if (is(m, {1, 2, 285, 292, 913, 915}) && p->speed < 2048) {
    set_motion(mp, 0, 0);
    return;
  }
  if (is(m, {1, 2, 276, 285, 292, 913, 915})) {
    steer_player_motion(p, a, f, level(p, 6400), 192);
    return;
  }
  if (is(m, {296, 297, 298, 299, 300, 301, 421, 978})) {
    steer_player_motion(p, a, f, level(p, 6400), 2048);
    return;
  }
  if (m == 302 || m == 423) {
    brake_player(p, 1024);
    return;
  }
  if (m == 706 || m == 707) {
    brake_player(p, 1024);
    player_motion_step(p);
    if (motion_finished(mp)) set_motion(mp, 0, 0);
    target_predicted_position(p);
    return;
  }
  // Running straight and fast he gets the full run, with a ball path reach of 192 where the
  // families above use 384; otherwise he is steered round first.
  if (gap(p->facing, p->move_angle) <= 32 && p->speed > level(p, 4352)) run_to_target(p, a, f, 192);
  else steer_player_motion(p, a, f, level(p, 6400), 192);
}
