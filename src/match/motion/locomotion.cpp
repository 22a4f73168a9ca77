/*
 * Picks and advances a running player's motion for one frame from a wanted direction, a wanted
 * speed and the motion now playing. update_locomotion_turning handles directions m and a that lie
 * far apart and otherwise passes to update_locomotion. There a turn in progress or the current
 * motion's own case may finish the frame; what is left falls to general_rules, a first-match list
 * ending in run_on, which picks the gait and then moves facing, direction and speed. The functions
 * share the player's fields and the mirror flag of its MotionPlayer, whose sign must agree between
 * the code that starts a turn and the case that continues it.
 */
#include "match/motion/locomotion.h"

#include <algorithm>

#include "match/motion/motion_fields.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/pitch_condition.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_local.h"
#include "match/motion/movement_routines.h"
#include "match/motion/running_turns.h"
#include "match/core/team_data.h"

using namespace movement;

namespace movement {

MotionPlayer* motion_of_player(MatchPlayer* p) {
  if (MotionPlayer* mp = motion_player_of(*p)) return mp;
  static MotionPlayer idle;
  idle = MotionPlayer{};
  return &idle;
}

// Snaps to the target once it is within one turn_step, so the turn can't swing past. Until then
// the mirror flag picks the side, even if that is the long way round. With plus_wise false and
// mirror 1, facing 1000, target 3000 and turn_step 512 it goes 1512, 2024, 2536, 3000. plus_wise
// must match how the motion's start chose the mirror.
void step_facing_to_target(MatchPlayer* p, std::uint16_t target, bool plus_wise) {
  if (dist(p->facing, target) <= p->turn_step) {
    p->facing = target;
    return;
  }
  const bool mirrored = motion_of_player(p)->mirror != 0;
  const bool add = plus_wise ? !mirrored : mirrored;
  p->facing = a16(add ? p->facing + p->turn_step : p->facing - p->turn_step);
}

// Turns by one turn_step with no target test, so it can run past the wanted angle. The cases of
// motions 110 and 187 call it just for their opening frames and then switch to a turn that has a
// target.
void facing_by_turn_step(MatchPlayer* p, bool with_mirror) {
  const bool mirrored = motion_of_player(p)->mirror != 0;
  const bool add = with_mirror ? !mirrored : mirrored;
  p->facing = a16(add ? p->facing + p->turn_step : p->facing - p->turn_step);
}

bool is_last_toucher(const MatchPlayer* p) { return g_ball_play.touch_ids[0] == p->id; }
float frames_since_touch() { return g_loose_ball.frames_since_touch; }

}  // namespace movement

namespace {

constexpr std::int32_t kFullRun = 6400;
// The fixed turn built into the turn motions (about 39.4 degrees).
constexpr std::uint32_t kMotionTurn = 7168;
constexpr std::uint8_t kBallControlled = 5;

// One slowing step toward the target t. A step that would pass 0 ends at 0,
// even when t is above 0 (the next call accelerates again): the game relies
// on this quirk.
void slow_toward(std::int32_t& v, std::int32_t t, std::int32_t step) {
  // With step 512, v 1000 and t 900 gives 900 (488 is below t), but v 500 and t 300 gives 0. A v
  // equal to the step also ends at 0.
  if (v > step) {
    v -= step;
    if (v < t) v = t;
  } else {
    v = 0;
  }
}

bool pitch_flagged() { return (g_pitch_condition.pitch_condition_bits & 1) != 0; }
// Turns a count of frames at 60 per second into steps of the simulation: 32 becomes 16 at a
// sim_fps of 30. The division truncates, so a small b can give 0; the callers therefore divide
// through safe_divisor.
std::int32_t rate_frames(std::int32_t b) { return b * static_cast<std::int32_t>(g_sim_rate.sim_fps) / 60; }

using motion_fields::last_move_angle;
using motion_fields::run_phase;
using motion_fields::slow_turn_timer;

// The acceleration ability r of the slowing and start rules.
std::int32_t acceleration_ability(const MatchPlayer* p) {
  return acceleration_rating(*p);
}

void set_mirror(MatchPlayer* p, int m) { motion_of_player(p)->mirror = static_cast<std::uint8_t>(m); }
int mirror_of(MatchPlayer* p) { return motion_of_player(p)->mirror; }

// The motion-3 start of a turn from a stand (general rule 6, first case).
void start_stand_turn(MatchPlayer* p, std::uint16_t a, std::uint16_t m) {
  MotionPlayer* mp = motion_of_player(p);
  start(p, 3, 4);
  reblend(p, 6);
  if (gap(p->facing, a) < 112) {
    set_mirror(p, side(a - p->facing));
  } else {
    set_mirror(p, side(m - p->facing));
    p->facing = a16(mp->mirror ? p->facing + 4608 : p->facing - 4608);
  }
  set_turn_rate_for_motion(p, a);
  p->move_speed = 2048;
  p->stored_direction = a;
  last_move_angle(p) = p->move_angle;
  // One step back, so the handler's first step lands where the turn begins.
  p->facing = a16(mp->mirror ? p->facing - p->turn_step : p->facing + p->turn_step);
}

void general_rules(MatchPlayer* p, std::uint16_t a, std::uint16_t m, std::int32_t v, std::int32_t d, std::uint32_t o);

// Running on (general rule 9) with run motion R and mirror e.
void run_on(MatchPlayer* p, std::uint16_t a, std::uint16_t m, std::int32_t v, std::uint16_t r, int e) {
  run_phase(p) = 16;
  last_move_angle(p) = p->move_angle;
  select_run_motion(p, r, m, v, e);
  run_step_toward(p, a, v);
}

// o is the gap of m and a after update_locomotion has bent it for the current motion. Above 22 the
// curving gaits 182 or 198 are used, otherwise 692, or 554 if that is already playing. 198 needs
// `high`, which rule 4 passes and rule 9 does not.
void run_on_default(MatchPlayer* p, std::uint16_t a, std::uint16_t m, std::int32_t v, std::uint32_t o, bool high) {
  if (o > 22) {
    const std::uint16_t r = high && high_ball_near(p, p->ball_angle) ? 198 : 182;
    run_on(p, a, m, v, r, side(a - m));
  } else {
    run_on(p, a, m, v, motion_id_of(p) == 554 ? 554 : 692, mirror_of(p));
  }
}

// The common end of the turn starts of general rule 7.
void turn_start_end(MatchPlayer* p, std::uint16_t a, std::uint16_t old_facing, bool w) {
  if (w) {
    p->facing = toward_scaled(old_facing, a, 20480);
    motion_of_player(p)->frame = 6.0f;
  }
  p->stored_direction = a;
  p->turn_step = turn_steps_remaining(p, a);
  last_move_angle(p) = a;
  if (p->speed < 1024) p->move_angle = a;
}

// Callers set the mirror first. turn_start_end has to follow start, because its frame 6 replaces
// the frame passed here.
void start_turn_motion(MatchPlayer* p, std::uint16_t id, int frame, std::uint16_t a, std::uint16_t old_facing, bool w) {
  start(p, id, frame);
  last_move_angle(p) = a;
  reblend(p, 4);
  turn_start_end(p, a, old_facing, w);
}

// Rules are tried in order and the first that fits ends the frame, so moving one changes which
// motion wins. f is how far the facing is from a, on a scale where a full turn is 65536; h is the
// gap between m and a, which decides between straight and curving variants.
void general_rules(MatchPlayer* p, std::uint16_t a, std::uint16_t m, std::int32_t v, std::int32_t d, std::uint32_t o) {
  const std::uint32_t f = dist(a, p->facing);
  const std::uint32_t h = gap(m, a);
  const std::uint16_t cur = motion_id_of(p);
  // 4. Keeping a straight run through small changes.
  if (run_phase(p) == 16 || run_phase(p) == 17) {
    // The run is kept while a is less than 5120 (about 28 degrees) off the facing, speed is above
    // 1024 and the player moves where it faces. When one of these fails the phase is cleared, so
    // later frames skip this rule until run_on sets it again.
    if (f < 5120 && p->speed > 1024 && gap(p->facing, p->move_angle) <= 32) {
      if (turn_wants_turn_motion(p, static_cast<std::uint16_t>(f), a)) {
        run_turn_step(p, a, m, d, v);
        return;
      }
      run_on_default(p, a, m, v, o, true);
      return;
    }
    run_phase(p) = 0;
  }
  // 5. Side-step turns and the reverse turn.
  if (turn_wants_turn_motion(p, static_cast<std::uint16_t>(f), a) && gap(p->facing, p->move_angle) <= 32 &&
      p->speed > 3072) {
    run_turn_step(p, a, m, d, v);
    return;
  }
  if (start_backpedal_turn(p, m, a)) return;
  // 6. Turning from a stand.
  if (f >= 0x6000 && p->speed <= 1024) {
    if (p->speed >= 512 && gap(p->move_angle, a) <= 64) {
      start_stand_turn(p, a, m);
      return;
    }
    if (gap(p->facing, a) < 112) set_mirror(p, side(a - p->facing));
    else if (cur != 332 && cur != 341) set_mirror(p, side(a - m));
    // Read before start, as turn_step is replaced further down. The facing goes back by this old
    // step, against the way cases 107 and 108 turn, and turn_steps_remaining then counts from
    // there.
    const std::uint16_t old_step = p->turn_step;
    // A ball at 8192 or faster and more than 256 away, with a wanted speed of 2048 or more, picks
    // 107 even when d is below 288. Case 107 takes its move_speed from v, while case 108 leaves
    // move_speed alone.
    const bool far_ball = g_ball.m.speed >= 8192 && p->ball_dist > 256 && v >= 2048;
    if (d >= 288 || far_ball) start(p, 107, 0);
    else start(p, 108, 4);
    const MotionPlayer* mp = motion_of_player(p);
    p->facing = a16(mp->mirror ? p->facing - old_step : p->facing + old_step);
    p->turn_step = turn_steps_remaining(p, a);
    p->speed = 0;
    p->stored_direction = a;
    reblend(p, 6);
    return;
  }
  // 7. Turn motions for large changes.
  const bool w = gap(p->move_angle, a) < 49 && p->speed >= 1024;
  if (f >= 5120) {
    const bool straight = gap(p->facing, p->move_angle) < 33;
    // Leaves two groups to the rules below: players running straight at level 4352 or faster, and
    // players under 1024 whose facing and movement differ by 17 or more. At speed 600 with a gap
    // of 30, for example, rule 8 decides.
    if (!(straight && p->speed >= level(p, 4352)) && (p->speed >= 1024 || gap(p->facing, p->move_angle) < 17)) {
      const std::uint16_t old_facing = p->facing;
      // From motion 1 the turn swaps sides. Otherwise the side comes from the facing up to 0x7000
      // (157.5 degrees); past that the two ways round are nearly equal, so m decides.
      if (cur == 1) set_mirror(p, mirror_of(p) ^ 1);
      else set_mirror(p, f < 0x7000 ? side(a - p->facing) : side(a - m));
      // For these motions f sorts the turn: below 8193 (45 degrees) 103 or 109, up to 21248 a 367
      // or 105 by wanted speed, beyond that 107. An f of 10000 with v above level 3328 gives 367.
      if (is(cur, {276, 284, 286, 287, 297, 300, 421, 978})) {
        std::uint16_t id;
        if (f < 8193) {
          if (h >= 22) {
            id = 103;
          } else {
            set_mirror(p, mirror_of(p) ^ 1);
            id = 109;
          }
        } else if (f <= 21248) {
          set_mirror(p, side(a - p->facing));
          id = v > level(p, 3328) ? 367 : 105;
        } else {
          set_mirror(p, side(a - p->facing));
          id = 107;
        }
        start_turn_motion(p, id, 0, a, old_facing, w);
        return;
      }
      if (is(cur, {1, 2, 283, 290, 296, 913}) && f >= 0x6000) {
        start_stand_turn(p, a, m);
        return;
      }
      if (f < 12289) {
        if (h >= 22) {
          set_mirror(p, side(m - a));
          start_turn_motion(p, 103, 0, a, old_facing, w);
        } else {
          set_mirror(p, mirror_of(p) ^ 1);
          start_turn_motion(p, 109, 0, a, old_facing, w);
        }
        return;
      }
      // Facing and movement are nearly opposed while the movement already points roughly at a, so
      // the travel is right and just the body needs turning.
      if (gap(p->facing, p->move_angle) >= 96 && gap(p->move_angle, a) <= 96 && p->speed >= 512) {
        start_stand_turn(p, a, m);
        return;
      }
      if (h >= 22) {
        set_mirror(p, side(a - p->facing));
        if (f < 21249) {
          // This start bypasses turn_start_end, so the motion plays from frame 0 and the facing is
          // not moved. Its turn_step comes from turn_step_for_motion instead of the remaining
          // turn.
          if (w) {
            start(p, 367, 0);
            last_move_angle(p) = a;
            reblend(p, 6);
            p->turn_step = turn_step_for_motion(p, 90);
            p->stored_direction = a;
            return;
          }
          start_turn_motion(p, v > level(p, 3328) ? 104 : 105, 0, a, old_facing, w);
        } else {
          start_turn_motion(p, 107, 0, a, old_facing, w);
        }
        return;
      }
      // Set for motion 110, whose case turns by facing_by_turn_step(p, true), where mirror 0 adds.
      // Cases 107 and 108 use the opposite convention, so their branches flip the mirror back.
      // With f 30000, a d of 200 gives 108 and a d of 400 gives 107; with f 15000 it is 110
      // whatever d is.
      set_mirror(p, side(p->facing - a));
      if (d >= 384 || f < 28417) {
        if (f >= 21249) {
          set_mirror(p, mirror_of(p) ^ 1);
          start_turn_motion(p, 107, 0, a, old_facing, w);
        } else {
          start_turn_motion(p, 110, 0, a, old_facing, w);
        }
      } else {
        set_mirror(p, mirror_of(p) ^ 1);
        start_turn_motion(p, 108, 4, a, old_facing, w);
      }
      return;
    }
  }
  // 8. Starts and slow changes of direction.
  if (p->speed <= 1024 || (p->speed < 4096 && gap(p->move_angle, a) >= 16)) {
    // A clear change of direction gets a start motion, 104 for a wanted speed above level 3328 and
    // 105 below. apply_turn_motion_facing runs while the old motion is still current, before start
    // replaces it, and turn_step is worked out after the facing has moved its 4096.
    if (h > 22 || f > 5632) {
      apply_turn_motion_facing(p);
      set_mirror(p, side(a - p->facing));
      start(p, v > level(p, 3328) ? 104 : 105, 0);
      reblend(p, 6);
      p->facing = toward(a, p->facing, 4096);
      p->turn_step = turn_steps_remaining(p, a);
      p->move_angle = a;
      p->stored_direction = a;
      return;
    }
    MotionPlayer* mp = motion_of_player(p);
    if (h == 22) {
      start(p, 182, 0);
      set_mirror(p, side(a - m));
    } else {
      start(p, 106, 0);
      set_motion_speed(mp, match_random_spread(8));
    }
    // A player already moving skips the first frames of the start. A slow one heading 96 or more
    // away from a is stopped first, since move_angle jumps to a below and its old speed would
    // otherwise carry over into the new direction.
    if (p->speed > 1024) mp->frame = 6.0f;
    else if (gap(a, p->move_angle) >= 96) p->speed = 0;
    p->move_speed = record_travel_speed(motion_record(mp->motion_id));
    reblend(p, 4);
    p->stored_direction = a;
    last_move_angle(p) = a;
    p->facing = toward(a, p->facing, 4096);
    set_turn_rate_for_motion(p, a);
    p->move_angle = a;
    return;
  }
  // 9. Running on.
  run_on_default(p, a, m, v, o, false);
}

}  // namespace

// The upper limit comes before the lower in the arguments and is tested first. If the limits
// cross, the result depends on the side: with upper 10 and lower 20, 50 gives 10 but 5 gives 20.
std::int32_t clamp_value(std::int32_t v, std::int32_t upper, std::int32_t lower) {
  if (v > upper) return upper;
  if (v < lower) return lower;
  return v;
}

// b is the time from standing to a full run, in frames at 60 per second. With a full run of 6400,
// b 32 and 60 steps a second, speed changes by 200 a call; slowing with the pitch flag set
// stretches 32 to 35 and gives 182. The result is the step when slowing but the new speed when
// accelerating, so it can't be read as a speed without knowing which branch ran.
std::int32_t approach_speed(MatchPlayer* p, std::int32_t t, std::int32_t b) {
  std::int32_t d = rate_frames(b);
  const std::int32_t full = level(p, kFullRun);
  if (p->speed > t) {
    if (pitch_flagged()) d = d * 11 / 10;
    if (motion_id_of(p) == 276) d = d * 6 / 10;
    const std::int32_t step = full / safe_divisor(d);
    slow_toward(p->speed, t, step);
    return step;
  }
  // Doubling d halves the acceleration of a team marked out of possession for a short time after a
  // touch. Slowing has already returned above and is not affected.
  const int team = p->team & 1;
  if (g_ball_play.out_of_possession[team] == 1 && (g_ball_play.touch_run <= 1 || g_ball.state == kBallControlled) &&
      frames_since_touch() <= static_cast<float>(E(24)))
    d *= 2;
  p->speed += full / safe_divisor(d);
  if (p->speed > t) p->speed = t;
  return p->speed;
}

// Like approach_speed but limited to 512 a call both ways, with slowing spread over half as many
// frames again and no possession rule. With a full run of 6400, b 8 and 60 steps a second, slowing
// works out at 533 and accelerating at 800, so both become 512.
std::int32_t approach_speed_capped(MatchPlayer* p, std::int32_t t, std::int32_t b) {
  std::int32_t d = rate_frames(b);
  const std::int32_t full = level(p, kFullRun);
  if (p->speed > t) {
    d = d * 3 / 2;
    if (pitch_flagged()) d = d * 11 / 10;
    const std::int32_t step = std::min<std::int32_t>(full / safe_divisor(d), 512);
    slow_toward(p->speed, t, step);
    return step;
  }
  p->speed += std::min<std::int32_t>(full / safe_divisor(d), 512);
  if (p->speed > t) p->speed = t;
  return p->speed;
}

// A negative move_speed counts as not set and takes the target at once. Acceleration divides the
// target and not the full run, so low targets are approached more gently: at d 32 a target of 3200
// adds 100 a call. Slowing still uses the full run.
std::int32_t approach_move_speed(MatchPlayer* p, std::int32_t t, std::int32_t b) {
  if (p->move_speed < 0) {
    p->move_speed = t;
    return t;
  }
  std::int32_t d = rate_frames(b);
  if (p->move_speed > t) {
    d = d * 3 / 2;
    if (pitch_flagged()) d = d * 11 / 10;
    const std::int32_t step = level(p, kFullRun) / safe_divisor(d);
    slow_toward(p->move_speed, t, step);
    return step;
  }
  p->move_speed += t / safe_divisor(d);
  if (p->move_speed > t) p->move_speed = t;
  return p->move_speed;
}

void set_move_speed_capped(MatchPlayer* p, std::int32_t a, std::int32_t b) { p->move_speed = std::min(a, b); }

void reduce_player_speed(MatchPlayer* p, std::int32_t amount) { p->speed = amount < p->speed ? p->speed - amount : 0; }

// When the player comes to a stop its movement is lined up with its facing, so a leftover
// direction does not steer the next start.
void brake_player(MatchPlayer* p, std::int32_t amount) {
  reduce_player_speed(p, amount);
  if (p->speed == 0) p->move_angle = p->facing;
}

// Adds the turn built into the listed motions to the facing, mirrored motions subtracting. A
// result of 1 tells update_locomotion_turning that this happened, and it then flips the mirror;
// other motions go to apply_turn_motion_facing and give 0.
int apply_turn_motion_step(MatchPlayer* p) {
  const MotionPlayer* mp = motion_of_player(p);
  if (is(mp->motion_id, {3, 21, 22, 23, 182, 183, 190, 194, 195, 196, 197, 198, 199})) {
    p->facing = a16(mp->mirror ? p->facing - kMotionTurn : p->facing + kMotionTurn);
    return 1;
  }
  apply_turn_motion_facing(p);
  return 0;
}

// pp is the facing the built-in turn would leave. Motions 183 and 187 to 189 take it without a
// test. For the rest, 0 is returned with the facing untouched if the turn would end 64 or more
// from a, unless the facing is already more than 112 off, where a large remainder is accepted.
int turn_toward_by_motion(MatchPlayer* p, std::uint16_t a) {
  const MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t pp = a16(mp->mirror ? p->facing - kMotionTurn : p->facing + kMotionTurn);
  const std::uint16_t m = mp->motion_id;
  if (is(m, {183, 187, 188, 189})) {
    p->facing = pp;
    return 1;
  }
  if (gap(a, p->facing) <= 112 && gap(a, pp) >= 64) return 0;
  if (is(m, {19, 21, 22, 23, 200, 275})) {
    p->facing = toward(a, p->facing, kMotionTurn);
    return 1;
  }
  if (is(m, {182, 190, 194, 195, 196, 197, 198, 199})) {
    p->facing = pp;
    return 1;
  }
  return 0;
}

// The result does not say whether the facing changed: moving from 276, 420 or 421 into a curving
// gait turns up to 8192 and still gives 0. From motion 1 the allowance is 0x4000, a quarter turn,
// with a result of 1.
int turn_for_next_motion(MatchPlayer* p, std::uint16_t n, std::uint16_t a) {
  const std::uint16_t m = motion_id_of(p);
  if (is(n, {21, 22, 23, 182, 190, 198})) {
    if (m == 1) {
      p->facing = toward(a, p->facing, 0x4000);
      return 1;
    }
    if (is(m, {276, 420, 421})) p->facing = toward(a, p->facing, 8192);
    return 0;
  }
  if (is(n, {276, 420, 421})) {
    const std::uint32_t s = is(m, {21, 22, 23, 182, 190, 196, 197, 198, 199, 275}) ? 6144 : 2048;
    p->facing = toward(a, p->facing, s);
    return 1;
  }
  return 0;
}

// Called by run_on after the gait is chosen. It turns facing and movement separately toward a and
// then moves the speed, with limits that depend on how far the turn still has to go.
void run_step_toward(MatchPlayer* p, std::uint16_t a, std::int32_t v) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t m = mp->motion_id;
  // A side-on run whose movement is more than 31 off a does not turn yet. It faces a quarter turn
  // across its movement and restarts 276 at a frame taken from the record of the motion being
  // left, with speed and move_angle unchanged this frame.
  if ((m == 276 || m == 421) && gap(p->move_angle, a) > 31) {
    const std::uint16_t across = a16(mp->mirror ? p->move_angle - 0x4000 : p->move_angle + 0x4000);
    p->facing = toward_scaled(across, p->facing, 4096);
    const int frame = 2 * record_window_end_half(motion_record(m));
    start(p, 276, frame);
    turn_lock(p) = 3;
    return;
  }
  const bool recent_other_touch = !is_last_toucher(p) && frames_since_touch() <= static_cast<float>(E(16));
  // Turning is halved while the slow-turn timer runs, above a full run, or soon after another
  // player's touch. Below level 4352 with no timer and no recent touch, the movement may instead
  // turn 8192, ahead of the facing.
  const std::uint32_t r = (slow_turn_timer(p) || p->speed > level(p, kFullRun) || recent_other_touch) ? 2048 : 4096;
  p->facing = toward_scaled(a, p->facing, r);
  const bool loose = slow_turn_timer(p) == 0 && p->speed < level(p, 4352) && frames_since_touch() > static_cast<float>(E(16));
  p->move_angle = toward(a, p->move_angle, loose ? 8192 : r);
  // select_run_motion eases the speed of 18 and 24 itself, so a change here would count twice.
  if (m == 18 || m == 24) return;
  if (m == 51 || m == 199) v = std::min(v, level(p, 5120));
  // While the facing is more than 48 off a, the limit drops with the angle the movement has left:
  // a distance of 8192 takes 1024 off level 4352. Both angles have already been turned this frame.
  const std::int32_t cap = slow_turn_timer(p) == 0 && gap(p->facing, a) > 48
                               ? level(p, 4352) - static_cast<std::int32_t>(dist(p->move_angle, a) / 8)
                               : level(p, kFullRun);
  approach_speed(p, std::min(v, cap), p->fatigue + 32);
}

// Motion 198 is harder to enter than to keep, so it does not flicker at the edge. Starting it
// needs the ball within 288 units, at least 224 up and a gap of 40; keeping it allows 320 units,
// 192 up and a gap of 24. The distances are compared squared.
bool high_ball_near(MatchPlayer* p, std::uint16_t a) {
  const std::uint32_t g = gap(g_ball.m.direction, a);
  if (motion_id_of(p) == 198) return p->ball_dist_sq <= 102400 && g_ball.m.y <= -192.0f && g > 23;
  return p->ball_dist_sq <= 82944 && g_ball.m.y <= -224.0f && g >= 40;
}

// First the current motion bends v and l so that it is not left too readily, then the gait is
// picked from v and the actual speed. v is a copy: bending it changes the gait, while
// run_step_toward still works toward the caller's speed.
void select_run_motion(MatchPlayer* p, std::uint16_t r, std::uint16_t m, std::int32_t v, int e) {
  MotionPlayer* mp = motion_of_player(p);
  const std::int32_t k = p->fatigue;
  // 1. The run hold keeps a freshly chosen gait.
  if (!player_at_top_speed(p) && mp->motion_id != 0 && run_hold(p) != 0) {
    wrap_motion_end(mp);
    return;
  }
  const std::uint32_t g = gap(p->facing, m);
  std::uint32_t l = gap(m, p->move_angle);
  // 2. Per current motion.
  switch (mp->motion_id) {
    case 18:
      if (v < p->speed) p->speed = p->speed * 97 / 100;
      else approach_speed(p, std::min(v, level(p, kFullRun)), k + 32);
      if (finished(p)) play_next_motion(mp);
      return;
    case 24:
      // Leaves 24 for 692 at the same point of the stride, once it has played more than 14 and no
      // more slowing is wanted, or when it ends.
      if ((mp->played > 14 && v >= p->speed) || finished(p)) set_motion_at_ratio(mp, 692, motion_progress(mp));
      if (v < p->speed) p->speed = p->speed * 96 / 100;
      else approach_speed(p, std::min(v, level(p, kFullRun)), k - acceleration_ability(p) / 10 + 28);
      return;
    case 50:
      // 50 is a braking motion that plays out into 51 unless a speed above level 4864 is wanted
      // after frame 16. Its target is 90 percent of the current speed, but not under level 4352.
      if (!(mp->frame > 16.0f && v > level(p, 4864))) {
        approach_speed(p, std::max(p->speed * 90 / 100, level(p, 4352)), k + 32);
        if (finished(p)) {
          run_hold(p) = static_cast<std::uint8_t>(E(8));
          start(p, 51, 0);
          reblend(p, 4);
        }
        return;
      }
      break;
    case 52:
    case 579:
      // 3072 is the highest v that still picks 52 or 579 below. A v of 3150 therefore stays there
      // while 3300 changes to 51 or 199, and a v of 5000 at speed 3000 waits until the speed
      // reaches 3584.
      if ((v >= 3072 && v <= 3200) || (v > 3584 && p->speed < 3584)) v = 3072;
      break;
    case 182:
      wrap_motion_end(mp);
      // Level 5392 lies just above the 5376 limit of step 4, so a v between 5120 and 5376 does not
      // drop out of the fast gaits. Motions 198 and 692 are held in a similar way, and 51 and 199
      // from the other side, where v must reach level 5632 before they speed up.
      if ((v > level(p, 5120) && v < level(p, 5376)) || p->speed > level(p, 5376)) v = level(p, 5392);
      break;
    case 198:
      // An l of 88 fails the test for less than 80 in step 4, so 198 goes on and at most changes
      // its mirror.
      if (run_hold(p) || l > 64) l = 88;
      if ((v < level(p, 5376) && (run_hold(p) || v > level(p, 5120))) || p->speed > level(p, 5376)) v = level(p, 5392);
      break;
    case 199:
      // 72 is not below 17, so step 4 uses the change that keeps the stride phase and not the
      // blended one.
      if (l < 96) l = 72;
      [[fallthrough]];
    case 51:
      if (v > level(p, 5376) && (run_hold(p) || v < level(p, 5632) || p->speed < level(p, 5120))) v = level(p, 5360);
      break;
    case 554:
      wrap_motion_end(mp);
      break;
    case 692:
      if (v > level(p, 5120) && v < level(p, 5376)) v = level(p, 5504);
      if (p->speed > level(p, 5376)) v = level(p, 5392);
      break;
    default:
      break;
  }
  // 3. Near-reversals keep the mirror of the curving gaits.
  if (is(mp->motion_id, {182, 190, 194, 195, 196, 197, 198, 199, 579}) && g > 122) e = mp->mirror;
  // 4. The gait by wanted speed.
  const std::int32_t sprint = level(p, 6912);
  const std::uint16_t before = mp->motion_id;
  // A change of side within 182 is a mirror flip with a blend of 8, and true tells the caller to
  // leave the gait alone. In the slowest branch the move to 199 or 579 thus waits for a later
  // call, when the mirror already matches.
  auto flip_182 = [&]() -> bool {
    if (mp->motion_id == 182 && e != mp->mirror) {
      mp->mirror = static_cast<std::uint8_t>(e);
      reblend(p, 8);
      return true;
    }
    return false;
  };
  if (v < level(p, 4352)) {
    if (p->speed > sprint) {
      set_motion_at_ratio(mp, 24, motion_progress(mp));
    } else if (r == 182 || r == 198) {
      if (!flip_182()) change_motion_keep_phase(mp, v > 3072 ? 199 : 579, static_cast<std::uint8_t>(e));
    } else if (p->speed > level(p, 5376)) {
      start(p, 50, 0);
      p->speed = p->speed * 9 / 10;
      reblend(p, 4);
    } else {
      change_motion_blended(mp, v > 3072 ? 51 : 52, mp->frame);
    }
  } else if (v < level(p, 5376)) {
    if (p->speed < level(p, 5632)) {
      // For 182 this makes e equal to the mirror, so flip_182 below returns false and the motion
      // goes straight on to 199.
      if (mp->motion_id == 182 || g > 111) e = mp->mirror;
      if (r == 182 || r == 198) {
        if (!flip_182()) change_motion_keep_phase(mp, 199, static_cast<std::uint8_t>(e));
      } else {
        change_motion_blended(mp, 51, mp->frame);
      }
      last_move_angle(p) = p->facing;
    } else if (p->speed > sprint) {
      start(p, 18, 0);
      p->speed = p->speed * 97 / 100;
      p->move_speed = p->speed;
      reblend(p, 4);
    } else if (l < 17) {
      change_motion_blended(mp, r, mp->frame);
    } else {
      change_motion_keep_phase(mp, r, static_cast<std::uint8_t>(e));
    }
  } else if (p->speed > sprint) {
    // Above sprint speed 18 plays, its side chosen by the ball if the ball is within 416 units
    // (173056 is 416 squared) now or at either predicted moment. The mask keeps the prediction
    // index within 0 to 255.
    const float gx = g_ball.prediction.x[E(10) & 0xff], gz = g_ball.prediction.z[E(10) & 0xff];
    const float hx = g_ball.prediction.x[E(20) & 0xff], hz = g_ball.prediction.z[E(20) & 0xff];
    auto near_sq = [&](float x, float z) {
      const float dx = x - p->x, dz = z - p->z;
      return dx * dx + dz * dz <= 173056.0f;
    };
    if (p->ball_dist_sq < 173056 || near_sq(gx, gz) || near_sq(hx, hz)) {
      mp->mirror = static_cast<std::uint8_t>(side(p->facing - p->ball_angle));
    } else {
      const int progress = motion_progress(mp);
      if (progress > 1000 && progress < 6000) mp->mirror ^= 1;
    }
    start(p, 18, 0);
    p->speed = p->speed * 97 / 100;
    p->move_speed = p->speed;
    reblend(p, 4);
  } else if (r == mp->motion_id) {
    if (r == 182) flip_182();
  } else if (r == 554 || r == 692) {
    change_motion_blended(mp, r, mp->frame);
  } else if (l < 80) {
    change_motion_keep_phase(mp, r, static_cast<std::uint8_t>(e));
  } else if (mp->motion_id == 198) {
    if (e != mp->mirror) {
      mp->mirror = static_cast<std::uint8_t>(e);
      reblend(p, 8);
    }
  } else {
    change_motion_keep_phase(mp, r, static_cast<std::uint8_t>(e));
  }
  // Just a change of motion starts the hold; a mirror flip alone does not.
  if (mp->motion_id != before) run_hold(p) = static_cast<std::uint8_t>(E(8));
}

// Each case of the switch either returns, having finished the frame itself, or breaks so that
// general_rules can choose a new motion in the same frame. Most turn cases clear run_phase, which
// keeps rule 4 from treating the turn as a straight run.
void update_locomotion(MatchPlayer* p, std::uint16_t a, std::uint16_t m, std::int32_t c, std::int32_t d) {
  MotionPlayer* mp = motion_of_player(p);
  const std::int32_t k = p->fatigue;
  // 1. A running turn in progress may take the frame.
  if (continue_turn_motion(p, a, d)) {
    const std::uint16_t id = mp->motion_id;
    // Past 7000 in 26 or 27 the frame goes on to the rules below. The motion id is read again
    // after this, since continue_turn_motion may have changed it.
    if (!((id == 26 || id == 27) && motion_progress(mp) > 7000)) return;
  }
  // 2.
  const std::int32_t v = std::min(c, level(p, kFullRun));
  const std::uint32_t h = gap(m, a);
  std::uint32_t o = h;
  const std::uint16_t id = mp->motion_id;
  // 3. Per current motion.
  switch (id) {
    case 3:
      // plus_wise is false here because start_stand_turn sets its mirror that way round. The
      // movement keeps its old direction until the motion is past 8000, then takes the stored one.
      step_facing_to_target(p, p->stored_direction, false);
      player_motion_step(p);
      if (motion_progress(mp) > 8000) p->move_angle = p->stored_direction;
      if (finished(p)) {
        play_next_motion_blended(mp);
        run_hold(p) = static_cast<std::uint8_t>(E(8));
      }
      return;
    case 18:
      p->facing = p->move_angle = toward_scaled(a, p->facing, 640);
      if (v >= p->speed) approach_speed(p, std::min(v, level(p, kFullRun)), k + 32);
      else p->speed = p->speed * 97 / 100;
      // From frame 8, a direction still 16 or more off after this frame's small turn ends the
      // motion early through the general rules.
      if (mp->frame >= 8.0f && gap(a, p->move_angle) >= 16) break;
      if (finished(p)) play_next_motion(mp);
      return;
    case 19:
      run_phase(p) = 0;
      step_facing_to_target(p, p->stored_direction, true);
      p->move_angle = last_move_angle(p) = toward_scaled(p->locomotion_angle, p->move_angle, 256);
      if (!finished(p)) {
        player_motion_step(p);
      } else {
        play_next_motion_blended(mp);
        p->move_speed = p->speed;
      }
      return;
    case 24:
      p->facing = p->move_angle = toward_scaled(a, p->facing, 640);
      if ((mp->played > 14 && v >= p->speed) || finished(p)) set_motion_at_ratio(mp, 692, motion_progress(mp));
      if (v < p->speed) p->speed = p->speed * 96 / 100;
      else approach_speed(p, std::min(v, level(p, kFullRun)), k - acceleration_ability(p) / 10 + 28);
      return;
    case 36:
      player_motion_update(p);
      if (mp->frame > 12.0f) break;
      return;
    case 39: case 42: case 51: case 52: case 554: case 692:
      // Together with case 182 this stops flicker around the limit of 22 in run_on_default: a
      // straight gait counts gaps of 23 to 26 as 22, and 182 counts 18 to 22 as 23, so between 18
      // and 26 the current kind of gait stays.
      if (h >= 23 && h <= 26) o = 22;
      break;
    case 43: case 45: case 194: case 195: case 196: case 197:
      run_phase(p) = 0;
      if (gap(a, p->move_angle) >= 32 && choose_run_turn_motion(p, a, m, d, v)) return;
      if (run_steer_step(p, a, v)) break;
      return;
    case 49:
      p->facing = p->move_angle = toward_scaled(a, p->facing, 256);
      approach_speed(p, p->top_speed, p->fatigue_fine - acceleration_ability(p) / 10 + 48);
      if (finished(p)) start(p, 17, 0);
      return;
    case 103: {
      run_phase(p) = 0;
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      const std::int32_t w = std::min(v, level(p, kFullRun));
      // While the movement is 33 or more off, the player brakes instead of speeding up, and once
      // below 513 the direction snaps. From speed 2000 that is 976, then 0 and the snap, unless
      // the steady turn of 1024 closes the gap sooner.
      if (gap(p->move_angle, p->stored_direction) >= 33) {
        reduce_player_speed(p, 1024);
        if (p->speed < 513) p->move_angle = p->stored_direction;
      } else {
        approach_speed(p, w, k + 16);
      }
      p->move_angle = last_move_angle(p) = toward_scaled(p->stored_direction, p->move_angle, 1024);
      if (mp->frame >= 3.0f && gap(p->stored_direction, a) >= 40) {
        start(p, 182, 20);
        reblend(p, 4);
      } else if (finished(p)) {
        play_next_motion_blended(mp);
      }
      return;
    }
    case 104: {
      run_phase(p) = 0;
      step_facing_to_target(p, p->stored_direction, false);
      p->move_speed = std::max(std::min(v, level(p, 4352)), 2560);
      player_motion_step(p);
      p->move_angle = last_move_angle(p) = p->stored_direction;
      if (finished(p)) {
        run_hold(p) = static_cast<std::uint8_t>(E(8));
        set_motion_at_ratio(mp, v < level(p, 4864) ? 199 : 182, 5625);
        return;
      }
      // A new direction less than 16 away is followed without restarting the turn, and up to 31 if
      // it lies on the side already being turned to. A gap of 20 to the other side goes to the
      // general rules.
      const std::uint32_t q = gap(p->stored_direction, a);
      if (q < 16) {
        p->stored_direction = a;
        return;
      }
      if (q < 32 && mp->mirror == side(a - p->stored_direction)) {
        p->stored_direction = a;
        return;
      }
      reblend(p, 4);
      break;
    }
    case 105: {
      run_phase(p) = 0;
      step_facing_to_target(p, p->stored_direction, false);
      p->move_angle = last_move_angle(p) = toward_scaled(p->stored_direction, p->move_angle, 8192);
      const std::int32_t w = std::min(v, level(p, 4352));
      // Speeds up over fewer frames up to frame 6, giving a sharp first push, then over 16 more.
      approach_speed(p, w, mp->frame <= 6.0f ? k + 16 : k + 32);
      if (finished(p)) {
        start(p, 191, 44);
        // The hold set here makes the select_run_motion call below keep 191 for now, unless the
        // player is at top speed.
        run_hold(p) = static_cast<std::uint8_t>(E(4));
        select_run_motion(p, 182, m, w, mp->mirror);
      }
      return;
    }
    case 106:
    case 109: {
      run_phase(p) = 0;
      if (finished(p)) {
        play_next_motion(mp);
        if (mp->motion_id == 704) set_motion_at_ratio(mp, 692, motion_progress(mp));
        run_phase(p) = 16;
        return;
      }
      const std::uint32_t q = dist(p->facing, a);
      if (q >= 12289) break;
      p->stored_direction = a;
      // A direction that has drifted 5120 or more changes 106 into the turning variant 109 at the
      // same progress. From 12289 on, the break above has already handed the turn to the general
      // rules.
      if (q >= 5120 && id == 106) {
        const int progress = motion_progress(mp);
        set_motion_at_ratio(mp, 109, progress);
        mp->mirror = static_cast<std::uint8_t>(side(p->facing - a));
      }
      set_turn_rate_for_motion(p, p->stored_direction);
      // The turn runs a fifth faster than the computed rate, up to 3072: 2000 becomes 2400, and
      // 2800 would be 3360 but is held to 3072.
      p->turn_step = static_cast<std::uint16_t>(std::min(p->turn_step * 12 / 10, 3072));
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      last_move_angle(p) = p->move_angle;
      p->move_speed = v;
      player_motion_step(p);
      p->move_angle = p->stored_direction;
      return;
    }
    case 107:
      run_phase(p) = 0;
      p->move_speed = v;
      step_facing_to_target(p, p->stored_direction, false);
      player_motion_step(p);
      p->move_angle = last_move_angle(p) = p->stored_direction;
      if (finished(p)) {
        set_motion_at_ratio(mp, v < level(p, 4864) ? 199 : 692, 0);
        reblend(p, 4);
        return;
      }
      if (run_hold(p) || gap(p->stored_direction, a) < 40) return;
      reblend(p, 6);
      break;
    case 108:
      run_phase(p) = 0;
      step_facing_to_target(p, p->stored_direction, false);
      player_motion_step(p);
      if (gap(p->stored_direction, a) >= 48) {
        reblend(p, 4);
        break;
      }
      // Ends at frame 24, or from frame 20 if the facing is already within 4096 of its goal.
      if (mp->frame >= 24.0f || (mp->frame >= 20.0f && dist(p->facing, p->stored_direction) <= 4096)) {
        set_motion_at_ratio(mp, 692, 0);
        reblend(p, 8);
      }
      return;
    case 110:
      run_phase(p) = 0;
      if (dist(p->facing, p->stored_direction) > p->turn_step) {
        // For the first 4 frames the mirror fixes the side, so the body starts round the way the
        // motion shows; after that the turn heads for the stored direction.
        if (mp->frame < 4.0f) facing_by_turn_step(p, true);
        else p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      } else {
        p->facing = p->stored_direction;
      }
      player_motion_step(p);
      p->move_angle = last_move_angle(p) = p->stored_direction;
      if (gap(p->stored_direction, a) >= 40) {
        set_motion_at_ratio(mp, 692, 555);
        reblend(p, 4);
        return;
      }
      p->stored_direction = a;
      if (mp->frame < 10.0f) set_turn_rate_for_motion(p, a);
      if (finished(p)) play_next_motion(mp);
      return;
    case 182:
      // Until the record's window starts, 182 acts as a push-off: it heads for the stored
      // direction, ignores a and v, and builds up to level 4864 with an extra 128 a call from
      // frame 2 to 6.
      if (mp->frame < static_cast<float>(record_window_start_half(motion_record(182)))) {
        p->facing = toward_scaled(p->stored_direction, p->facing, 4096);
        p->move_angle = p->stored_direction;
        approach_speed(p, level(p, 4864), k + 16);
        if (mp->frame >= 2.0f && mp->frame < 6.0f) p->speed += 128;
        last_move_angle(p) = p->move_angle;
        return;
      }
      if (h >= 18 && h <= 22) o = 23;
      else if (h >= 80 && h <= 84) o = 79;
      break;
    case 183:
      run_phase(p) = 0;
      // Set up by update_locomotion_turning with separate goals: the body turns to
      // locomotion_angle while the movement goes toward a. The same split holds for 187.
      step_facing_to_target(p, p->locomotion_angle, true);
      p->move_speed = std::max(std::min(v, level(p, kFullRun)), level(p, 4352));
      p->move_angle = toward_scaled(a, p->move_angle, 1024);
      player_motion_step(p);
      if (mp->frame >= 12.0f && gap(a, p->move_angle) >= 40) break;
      if (finished(p)) {
        play_next_motion_blended(mp);
        turn_lock(p) = 0;
      }
      return;
    case 187:
      run_phase(p) = 0;
      if (mp->frame < 10.0f) facing_by_turn_step(p, true);
      else p->facing = toward_scaled(p->locomotion_angle, p->facing, p->turn_step);
      player_motion_step(p);
      if (mp->played >= 10 && gap(p->move_angle, a) >= 32) {
        play_next_motion(mp);
      } else if (finished(p)) {
        play_next_motion_blended(mp);
        p->move_angle = last_move_angle(p) = p->stored_direction;
        turn_lock(p) = 0;
      }
      return;
    case 188:
      run_phase(p) = 0;
      if (mp->frame < 20.0f) step_facing_to_target(p, p->locomotion_angle, true);
      if (!finished(p)) {
        player_motion_step(p);
        return;
      }
      play_next_motion(mp);
      break;
    case 193:
      run_phase(p) = 0;
      step_facing_to_target(p, p->stored_direction, true);
      // Aims a quarter above the wanted speed, so 4000 becomes 5000, and the next line holds the
      // result to level 5888.
      approach_move_speed(p, v * 20 / 16, k + 12);
      p->move_speed = std::min(p->move_speed, level(p, 5888));
      p->move_angle = last_move_angle(p) = toward_scaled(p->locomotion_angle, p->move_angle, 1024);
      if (!finished(p)) {
        player_motion_step(p);
      } else {
        set_motion_at_ratio(mp, 287, 400);
        p->move_speed = p->speed;
        reblend(p, 4);
      }
      return;
    case 282:
      last_move_angle(p) = p->move_angle;
      if (finished(p)) {
        play_next_motion_blended(mp);
      } else {
        player_motion_step(p);
        if (mp->frame >= 6.0f) p->move_angle = toward_scaled(a, p->move_angle, 1024);
      }
      return;
    case 367:
      run_phase(p) = 0;
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      p->move_speed = std::max(std::min(v, level(p, 4352)), 2560);
      player_motion_step(p);
      p->move_angle = last_move_angle(p) = p->stored_direction;
      if (finished(p)) {
        run_hold(p) = static_cast<std::uint8_t>(E(8));
        // Taken before play_next_motion replaces the motion, so that 199 can join at the same
        // point.
        const int progress = motion_progress(mp);
        play_next_motion(mp);
        if (v < level(p, 4864)) set_motion_at_ratio(mp, 199, progress);
        reblend(p, 4);
      }
      return;
    case 700:
      last_move_angle(p) = p->move_angle;
      player_motion_step(p);
      if (!finished(p) && gap(p->stored_direction, a) < 64) return;
      play_next_motion(mp);
      reblend(p, 4);
      return;
    case 763:
      reblend(p, 8);
      break;
    default:
      break;
  }
  general_rules(p, a, m, v, d, o);
}

// Handles m and a lying well apart. Gaps under 97 and the motions listed below go to
// update_locomotion; the rest either start 183 or 187 or are left to steer_player_motion.
void update_locomotion_turning(MatchPlayer* p, std::uint16_t a, std::uint16_t m, std::int32_t c, std::int32_t d) {
  MotionPlayer* mp = motion_of_player(p);
  if (continue_turn_motion(p, a, d)) {
    const std::uint16_t id = mp->motion_id;
    if (!((id == 26 || id == 27) && motion_progress(mp) > 7000)) return;
  }
  std::int32_t v = std::min(c, level(p, kFullRun));
  const std::uint32_t g = gap(m, a);
  const std::uint16_t id = mp->motion_id;
  if (id == 2 && v > level(p, 4352)) {
    sprint_toward_angle(p, a, m, v, d);
    return;
  }
  if (id == 704 && v >= level(p, kFullRun) / 2) v -= 1024;
  if (is(id, {104, 106, 109, 110, 183, 187, 704}) || (id == 18 && p->speed > level(p, 6912)) ||
      (id == 1 && g < 96) || g < 97) {
    update_locomotion(p, a, m, v, d);
    return;
  }
  const std::uint32_t q = dist(m, p->facing);
  // Needs m at least 0x5000 (112.5 degrees) off the facing and a speed above 1664. If the shorter
  // way to m is the negative one the mirror becomes 1, which makes cases 183 and 187 subtract; a
  // curving gait close to a reversal keeps the mirror it has.
  if (q >= 0x5000 && p->speed > 1664) {
    if (((m - p->facing) & 0xffffu) > 0x8000u) {
      const bool curving = is(id, {21, 22, 23, 33, 34, 35, 182, 190, 194, 195, 196, 197, 199});
      if (!curving || gap(p->facing, m) < 112) mp->mirror = 1;
    }
    if (gap(a, p->move_angle) <= 32) {
      start(p, p->speed > level(p, 4864) ? 183 : 187, 4);
      p->move_speed = p->speed;
      p->locomotion_angle = m;
      p->stored_direction = a;
      // Spreads the turn over the motion's length less 2 frames: a q of 24576 over a length of 34
      // gives 768 a step. It must follow start, since the length is that of the new motion.
      p->turn_step = static_cast<std::uint16_t>(q / static_cast<std::uint32_t>(safe_divisor(motion_length(mp->motion_id) - 2)));
      reblend(p, 4);
      return;
    }
  }
  // After a built-in turn has gone into the facing, the mirror changes sides. Otherwise it is
  // chosen from m and a, except that motion 1 keeps its own, g being at least 97 by this point.
  if (apply_turn_motion_step(p)) mp->mirror ^= 1;
  else if (!(g >= 97 && id == 1)) mp->mirror = static_cast<std::uint8_t>(side(m - a));
  steer_player_motion(p, a, m, v, d);
}
