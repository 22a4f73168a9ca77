/*
 * Brings a moving player to a stand, and holds the curved-run steps and speed limits used while
 * running. turn_and_stop_motion picks a stopping motion from the motion playing, the speed and the
 * wanted direction, with general_rule for what its own cases leave open; stop_player_motion then
 * advances that motion call by call until it returns true. The two share state through the player
 * record: stored_direction, turn_step, move_speed, the run hold and the motion's mirror are
 * written at the start and read on later calls. Since stop_player_motion switches on the motion
 * id, a stopping motion without a case there is replaced by the stand on its next call.
 */
#include "match/actions/shared/stopping.h"

#include <algorithm>
#include <cmath>

#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/shared_fields.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/team_data.h"
#include "match/motion/motion_packs.h"
#include "match/core/match_frame.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_local.h"

using namespace movement;

// The last move angle (step_word) of the locomotion code is run_base_angle.

namespace {

constexpr std::uint16_t kStoppageStand = 1161;
constexpr std::uint16_t kWatchStand = 447;
constexpr std::uint16_t kPlainStand = 0;

// These four situations override the choice by action state in both stand selectors below.
bool stoppage() {
  const std::uint8_t s = get_game_state(1);
  return s == 6 || s == 7 || s == 10 || s == 12;
}

std::uint16_t stand_for_stop(const MatchPlayer* p) {
  if (stoppage()) return kStoppageStand;
  return p->action_state == kActMoveToTarget ? kWatchStand : kPlainStand;
}

// Differs from stand_for_stop in one point: the player with id 0 also gets the watching stand,
// whatever his action state.
std::uint16_t stand_for_turn(const MatchPlayer* p) {
  if (stoppage()) return kStoppageStand;
  return p->action_state == kActMoveToTarget || p->id == 0 ? kWatchStand : kPlainStand;
}

// Starting a motion at this frame, or two past it, skips its lead-in and plays just the tail,
// which is how a stop begins without running the whole motion.
std::int32_t W(std::uint16_t m) { return motion_window_end(m); }
// The mirror sign of the current motion.
int sign(MatchPlayer* p) { return motion_of_player(p)->mirror ? -1 : 1; }
// A quarter of the 65536-unit circle, added for a plain motion and subtracted for a mirrored one:
// from 1000 it gives 17384, or 50152 when mirrored. The mirror must therefore be set before this
// is called.
std::uint16_t quarter(MatchPlayer* p, std::uint16_t a) { return a16(a + sign(p) * 16384); }

void set_frame(MatchPlayer* p, float f) { motion_of_player(p)->frame = f; }

// The turn start of several rows: the quarter turn off the move angle
// brought toward A, spread over 20 frames.
void turn_start(MatchPlayer* p, std::uint16_t A) {
  const std::uint16_t t = toward(A, quarter(p, p->move_angle), 6144);
  p->stored_direction = t;
  // The divisor is held at 1 or more so that a zero frame count cannot divide. Facing 8192 away
  // with a divisor of 20 gives a step of 409, the remainder being dropped.
  p->turn_step = static_cast<std::uint16_t>(dist(p->facing, t) / static_cast<std::uint32_t>(std::max(E(20), 1)));
}

// Without hand_over the caller keeps its own sub_state and wait_timer, so the stopping code can
// also be used by actions that number their steps differently.
void hand_over_stand(MatchPlayer* p, int hand_over, std::uint16_t sub) {
  if (!hand_over) return;
  p->wait_timer = watch_wait_period(p);
  p->sub_state = sub;
}

// While the hold runs, speed loses a tenth per call (1000, 900, 810) and the result is false, even
// at speed 0. After it the stronger reduction applies, and the hand-over is written from the first
// such call on, before the player has come to rest; true is returned once speed is 0.
bool braking_rule(MatchPlayer* p, int hand_over) {
  if (run_hold(p) != 0) {
    p->speed = p->speed * 90 / 100;
    return false;
  }
  reduce_player_speed(p, 1024);
  hand_over_stand(p, hand_over, 5);
  return p->speed == 0;
}

// The caller sets the mirror first, because stop_player_motion turns the body by the mirror's sign
// during motion 188. Here stored_direction holds the old travel direction, while the new one goes
// to locomotion_angle.
void turn_to_stop_188(MatchPlayer* p, std::uint16_t A, std::int32_t v) {
  MotionPlayer* mp = motion_of_player(p);
  set_motion(mp, 188, 0);
  p->move_speed = v;
  set_turn_rate_for_motion(p, A);
  p->locomotion_angle = A;
  p->stored_direction = p->move_angle;
}

// Chooses by speed first, then by three gaps: wanted to travel direction (gM), wanted to facing
// (gF) and facing to travel (gFM). With v 2000, gM 60 and gF 40, the middle band is entered, the
// tests at 96, 48 and 32 fail, and v is not below 1664, so motion 193 starts toward a quarter turn
// off the run.
void general_rule(MatchPlayer* p, std::uint16_t A, std::uint16_t S) {
  MotionPlayer* mp = motion_of_player(p);
  const std::int32_t v = p->speed;
  const std::uint32_t gM = gap(A, p->move_angle), gF = gap(A, p->facing), gFM = gap(p->facing, p->move_angle);
  if (v < 512) {
    // Skipped when the stand already plays, so repeated calls do not restart it from frame 0.
    if (mp->motion_id != S) change_motion_at_frame_blended(mp, S, 0.0f);
    return;
  }
  if (v <= 3328) {
    if (gM >= 96 && gF >= 96) {
      set_motion(mp, 910, 0);
      mp->mirror = static_cast<std::uint8_t>(side_of(p->facing, A));
      set_turn_rate_for_motion(p, A);
      reblend_motion(mp, 16);
    } else if (gM < 48) {
      start(p, S, 0, 6);
      // The hold makes braking_rule take the gentle tenth per call while the stand blends in,
      // instead of the full reduction at once.
      run_hold(p) = static_cast<std::uint8_t>(E(4));
    } else {
      mp->mirror = static_cast<std::uint8_t>(side_of(A, p->move_angle));
      if (gF <= 32) {
        start(p, 294, 0, 6);
        set_frame(p, static_cast<float>(W(294)));
      } else if (v < 1664) {
        start(p, 911, 0, 10);
        // Subtracts what quarter would add, because the mirror was chosen with A as the first
        // argument. The 193 branch below flips the mirror and then calls quarter, which leads to
        // the same side.
        p->stored_direction = a16(p->move_angle - sign(p) * 16384);
        p->turn_step = turn_step_for_motion(p, 90);
      } else {
        set_motion(mp, 193, 0);
        mp->mirror ^= 1;
        reblend_motion(mp, 6);
        p->stored_direction = quarter(p, p->move_angle);
        p->turn_step = turn_step_for_motion(p, 90);
      }
    }
    return;
  }
  // Slow enough and with the body nearly along the run: a short tail of 696 or 191 does. A wanted
  // direction 80 or more off the run falls through to the larger turns below.
  if (v < level(p, 3840) && gFM <= 32) {
    if (gM < 32) {
      set_motion(mp, 696, static_cast<std::uint8_t>(W(696) + 2));
      reblend_motion(mp, 4);
      return;
    }
    if (gM < 80) {
      mp->mirror = static_cast<std::uint8_t>(side_of(p->move_angle, A));
      turn_start(p, A);
      set_motion(mp, 191, static_cast<std::uint8_t>(W(191) + 2));
      reblend_motion(mp, 4);
      return;
    }
  }
  // Entered at frame 60 with the running speed kept in move_speed; stop_player_motion replaces
  // that by the motion's recorded speed from frame 80 on.
  if (gM <= 40 && gFM <= 32) {
    set_motion(mp, 704, 60);
    p->move_speed = v;
    reblend_motion(mp, 6);
    return;
  }
  if (gFM < 96) {
    if (gM <= 96) {
      // If the body is already turned 32 or more off the run, the motion follows the side it faces
      // rather than the side of A, so the body is not swung back across the run.
      mp->mirror = static_cast<std::uint8_t>(gFM < 32 ? side_of(p->move_angle, A) : side_of(p->move_angle, p->facing));
      start_motion_blend(mp, 200, 4, 6);
      // The new direction lies at most 20480 from the travel direction. When motion 200 ends,
      // stop_player_motion makes it the move angle.
      p->stored_direction = toward(A, p->move_angle, 20480);
      set_turn_rate_for_motion(p, p->stored_direction);
    } else {
      apply_turn_motion_step(p);
      mp->mirror = static_cast<std::uint8_t>(side_of(p->facing, A));
      set_motion(mp, 188, 0);
      set_turn_rate_for_motion(p, A);
      p->locomotion_angle = A;
      p->stored_direction = p->move_angle;
    }
    p->move_speed = v;
    reblend_motion(mp, 6);
    return;
  }
  // Reached when the body faces nearly against the run. The tail of motion 1 turns it toward A,
  // and its end sets the speed to 0.
  set_motion(mp, 1, static_cast<std::uint8_t>(W(1)));
  p->stored_direction = A;
}

}  // namespace

// Mode 0 waits longest with E(12) and mode 6 shortest with E(4); modes 2 to 4 and values above 6
// share E(8).
std::uint8_t watch_wait_period(const MatchPlayer* p) {
  switch (p->pressure_mode) {
    case 0: return static_cast<std::uint8_t>(E(12));
    case 1: return static_cast<std::uint8_t>(E(10));
    case 5: return static_cast<std::uint8_t>(E(6));
    case 6: return static_cast<std::uint8_t>(E(4));
    default: return static_cast<std::uint8_t>(E(8));
  }
}

void play_motion_at_loop_end(MatchPlayer* p, std::uint16_t motion) {
  MotionPlayer* mp = motion_of_player(p);
  set_motion(mp, motion, 0);
  mp->frame = static_cast<float>(W(motion));
  reblend_motion(mp, 4);
}

// One call advances the current stop by one step; true means the stop is over. The blend into the
// stand takes 8 with hand_over and 4 without.
bool stop_player_motion(MatchPlayer* p, int hand_over) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t S = stand_for_stop(p);
  const int b = hand_over ? 8 : 4;
  // Refreshed before the switch, so cases 192 and 200, which change move_angle when they end, have
  // to write both fields again to keep them equal.
  p->run_base_angle = p->move_angle;
  // Read once before the motion is stepped, so a motion that reaches its end during this call is
  // wound up on the next one.
  const bool done = motion_finished(mp);
  // A: the stand handed over as the turn to the ball; B: as the watch.
  const auto finish = [&](bool zero_speed, std::uint16_t sub) {
    // With zero_speed false the stand begins while the player still carries speed, which is left
    // to later braking.
    start(p, S, 0, b);
    if (zero_speed) p->speed = 0;
    hand_over_stand(p, hand_over, sub);
    return true;
  };
  switch (mp->motion_id) {
    case 0: case 274: case 447:
      return braking_rule(p, hand_over);
    case 1:
      if (done) return finish(true, 5);
      p->facing = toward_scaled(p->stored_direction, p->facing, 4096);
      player_motion_step(p);
      return false;
    case 2: case 696:
      if (done) return finish(true, 5);
      player_motion_step(p);
      return false;
    case 36: case 709:
      // The stand is started but the result stays false: the player still has speed, and the next
      // call continues under braking_rule.
      if (done) {
        p->chase_word_b = 129;
        start(p, S, 0, b);
        return false;
      }
      player_motion_update(p);
      return false;
    case 107:
      if (done) {
        play_next_motion(mp);
        return false;
      }
      // Turns against the mirror's sign, then takes the target exactly once it is within one step;
      // without that the body would overshoot and keep circling. From 1000 away with step 600, 400
      // remain and the next call lands on it.
      if (dist(p->facing, p->stored_direction) > p->turn_step)
        p->facing = a16(p->facing - sign(p) * p->turn_step);
      else
        p->facing = p->stored_direction;
      player_motion_step(p);
      return false;
    case 182: case 193:
      if (done) return finish(true, 5);
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      return false;
    case 188: case 191:
      if (done) return finish(true, 5);
      // There is no check against a target here: the final facing is the step times the calls the
      // motion lasts, so turn_step must have been set to fit this motion.
      p->facing = a16(p->facing + sign(p) * p->turn_step);
      player_motion_step(p);
      return false;
    case 192:
      if (done) {
        start(p, S, 0, b);
        // The travel direction jumps to the stored one only at the end, when the stand takes over;
        // until then the player slows along his old line.
        p->move_angle = p->run_base_angle = p->stored_direction;
        hand_over_stand(p, hand_over, 4);
        return true;
      }
      p->facing = toward_scaled(quarter(p, p->move_angle), p->facing, 3072);
      reduce_player_speed(p, 1024);
      return false;
    case 200:
      if (done) {
        start(p, S, 0, b);
        mp->mirror = 0;
        p->move_angle = p->run_base_angle = p->stored_direction;
        hand_over_stand(p, hand_over, 5);
        return true;
      }
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      return false;
    case 276:
      if (done) return finish(false, 5);
      p->facing = toward_scaled(p->stored_direction, p->facing, 4096);
      player_motion_step(p);
      return false;
    case 284: case 286: case 287: case 291: case 293: case 294: case 296: case 297:
      // A false result again, with a short hold, so the stand brakes gently first. The turn lock
      // is cleared because the turning motion that needed it is gone.
      if (done) {
        start(p, S, 0, b);
        run_hold(p) = static_cast<std::uint8_t>(E(2));
        turn_lock(p) = 0;
        p->run_base_angle = p->move_angle;
        return false;
      }
      player_motion_step(p);
      return false;
    case 704:
      if (done) {
        start(p, S, 0, b);
        p->speed = 0;
        // Sets the sub-state directly rather than through hand_over_stand, so wait_timer keeps its
        // old value after this motion.
        if (hand_over) p->sub_state = sub_code(MoveToTargetStep::kStandTurning);
        return true;
      }
      // Travel follows the body throughout this motion, so a change of facing bends the path as
      // well.
      p->move_angle = p->facing;
      if (mp->frame >= 80.0f) p->move_speed = record_travel_speed(motion_record(mp->motion_id));
      player_motion_step(p);
      return false;
    case 706:
      player_motion_update(p);
      // The frame is tested after the update, so the call that brings it to 24 also ends the
      // motion. Speed is kept for the stand to brake.
      if (mp->frame < 24.0f && !done) return false;
      return finish(false, 4);
    case 708: {
      if (done) return finish(false, 5);
      const float f = mp->frame;
      const std::int32_t k = f <= 6.0f ? 95 : 90;
      // The floor can win over the percentage: at frame 10 a speed of 1600 falls to 1440 and is
      // set to 1536. It may even raise a slower player, and it means this motion does not itself
      // bring him to rest.
      const std::int32_t floor = f <= 6.0f ? 2304 : (f <= 19.0f ? 1536 : 1024);
      p->speed = std::max(p->speed * k / 100, floor);
      return false;
    }
    // Ends on its first call. Like 910 and 911 it returns true without handing over, so sub_state
    // and wait_timer stay as they were even with hand_over set.
    case 908:
      start(p, S, 0, b);
      run_hold(p) = static_cast<std::uint8_t>(E(4));
      return true;
    case 910:
      if (done) {
        p->speed = 0;
        start(p, S, 0, b);
        return true;
      }
      p->facing = a16(p->facing + sign(p) * p->turn_step);
      player_motion_step(p);
      return false;
    case 911:
      if (done) {
        start(p, S, 0, b);
        p->speed = 0;
        return true;
      }
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      return false;
    case 913:
      if (done) return finish(true, 4);
      p->facing = a16(turn_angle_unless_near(p->stored_direction, p->facing, p->turn_step, 4096));
      player_motion_step(p);
      return false;
    case 915:
      if (done) return finish(true, 4);
      p->speed = p->speed * 90 / 100;
      return false;
    default:
      // A motion without a stopping case is dropped for the stand, and braking begins in the same
      // call.
      start(p, S, 0, b);
      return braking_rule(p, hand_over);
  }
}

// Cases that return have settled the stop; those that break find their motion unsuited to the
// wanted direction or speed and leave the choice to general_rule.
void turn_and_stop_motion(MatchPlayer* p, std::uint16_t A) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t S = stand_for_turn(p);
  const std::int32_t v = p->speed;
  const std::uint32_t gM = gap(A, p->move_angle);
  // Moves the frame forward to the window end but not back, so a motion already in its tail does
  // not replay part of it.
  const auto ensure_w = [&](std::uint16_t m) { mp->frame = std::max(mp->frame, static_cast<float>(W(m))); };
  switch (mp->motion_id) {
    case 0: case 274: case 302: case 423: case 447:
      reduce_player_speed(p, 1024);
      return;
    case 897: case 899:
      set_motion(mp, S, 0);
      reduce_player_speed(p, 1024);
      return;
    // A turn is already under way; starting anything here would cut it short on repeated calls.
    case 107: case 188:
      return;
    case 193: case 277: case 278: case 279: case 280: case 281: case 283: case 284: case 285: case 286:
    case 290: case 291: case 292: case 293: case 296: case 297: case 299: case 300: case 421: case 707: case 978:
      // These motions have no tail to stop with, so the stand starts at once and the hold softens
      // the first frames of braking.
      start(p, S, 0, 6);
      run_hold(p) = static_cast<std::uint8_t>(E(5));
      return;
    case 287: case 294:
      if (v < 2048 || get_game_state(1) == kSituationOpenPlay) set_motion(mp, S, 0);
      else mp->frame = static_cast<float>(W(mp->motion_id));
      p->stored_direction = p->move_angle;
      reblend_motion(mp, 6);
      return;
    case 1:
      if (v > 2048) {
        p->stored_direction = A;
        ensure_w(1);
      } else {
        // Faster players get a longer blend: speed 2048 gives 4, speed 500 gives 2. The hold comes
        // from the same count, converted to the simulation rate, so gentle braking is matched to
        // the blend.
        const int n = v / 1024 + 2;
        start_motion_with_prev(mp, S, 0, static_cast<std::uint8_t>(n));
        run_hold(p) = static_cast<std::uint8_t>(frames_for_sim_rate(n));
      }
      return;
    case 2:
      ensure_w(2);
      p->stored_direction = A;
      p->wanted_angle = 113;
      return;
    case 3:
      // Must precede turn_to_stop_188, which leaves the mirror alone.
      mp->mirror = static_cast<std::uint8_t>(1 - side_of(A, p->facing));
      turn_to_stop_188(p, A, v);
      return;
    case 17: case 20: case 190:
      if (gM <= 22) {
        // Tested from the fastest band down. Motion 708 is entered at frame 10, past the stage up
        // to frame 6 where stop_player_motion uses 95 percent and the 2304 floor.
        if (v > level(p, 7424)) set_motion(mp, 706, 4);
        else if (v > level(p, 5376)) set_motion(mp, 708, 10);
        else set_motion(mp, 696, static_cast<std::uint8_t>(W(696)));
      } else if (gM <= 96) {
        mp->mirror = static_cast<std::uint8_t>(side_of(p->move_angle, A));
        set_motion(mp, 182, static_cast<std::uint8_t>(W(182) + 2));
        // Follows the mirror assignment because the quarter turn inside depends on it.
        turn_start(p, A);
      } else {
        apply_turn_motion_step(p);
        set_motion(mp, 188, 0);
        reblend_motion(mp, 6);
        p->move_speed = v;
        set_turn_rate_for_motion(p, A);
        p->locomotion_angle = A;
        p->stored_direction = p->move_angle;
      }
      return;
    case 43: case 45:
      // Keeps the current frame, then falls into the 704 case so that the converted motion is
      // judged by the same direction test.
      change_motion_blended(mp, 704, mp->frame);
      [[fallthrough]];
    case 704:
      if (gM < 22) {
        if (motion_progress(mp) < 5000) mp->mirror ^= 1;
        ensure_w(704);
        p->move_speed = v;
        return;
      }
      break;
    case 93:
      set_motion(mp, 1, static_cast<std::uint8_t>(W(1)));
      p->stored_direction = A;
      return;
    case 106:
      if (v < 2048) {
        start(p, S, 0, 6);
        run_hold(p) = static_cast<std::uint8_t>(E(4));
        return;
      }
      break;
    case 183:
      // Carries over the share of the motion already played rather than the frame number, since
      // the two motions may differ in length.
      set_motion_at_ratio(mp, 188, motion_progress(mp));
      p->move_speed = v;
      set_turn_rate_for_motion(p, A);
      p->locomotion_angle = A;
      p->stored_direction = p->move_angle;
      return;
    case 191:
      // The turn is re-aimed with the mirror it already has. Gaps outside 23 to 79 go to
      // general_rule.
      if (gM > 22 && gM < 80) {
        turn_start(p, A);
        mp->frame = static_cast<float>(W(191) + 2);
        reblend_motion(mp, 4);
        return;
      }
      break;
    case 194: case 195: case 196: case 197: case 198:
      change_motion_blended(mp, 182, mp->frame);
      [[fallthrough]];
    case 182:
      if (gM > 40 && gM < 80) {
        mp->mirror = static_cast<std::uint8_t>(side_of(p->move_angle, A));
        start_motion_blend(mp, 200, 4, 6);
        // Other actions number their sub-states differently, so the step is written only for the
        // move to a target.
        if (p->action_state == kActMoveToTarget) p->sub_state = sub_code(MoveToTargetStep::kStoppingAtTarget);
        p->stored_direction = quarter(p, p->move_angle);
        set_turn_rate_for_motion(p, p->stored_direction);
        p->move_speed = v;
        turn_lock(p) = static_cast<std::uint8_t>(E(2));
        return;
      }
      break;
    case 276:
      p->move_speed = v;
      mp->mirror = static_cast<std::uint8_t>(side_of(p->move_angle, A));
      mp->frame = static_cast<float>(W(276));
      p->stored_direction = quarter(p, p->move_angle);
      return;
    case 696:
      if (gM < 32) {
        mp->frame = static_cast<float>(W(696));
        return;
      }
      break;
    case 912:
      if (gM <= 48) {
        // Speed 3000 gives 5 + 4 = 9 for the blend, and the hold is derived from the same number.
        const int n = v / 512 + 4;
        start_motion_blend(mp, kWatchStand, 0, static_cast<std::uint8_t>(n));
        run_hold(p) = static_cast<std::uint8_t>(frames_for_sim_rate(n));
        return;
      }
      break;
    case 913:
      start_motion_blend(mp, kWatchStand, 0, 8);
      run_hold(p) = static_cast<std::uint8_t>(E(3));
      return;
    case 915:
      if (gM < 48) {
        mp->frame = 88.0f;
      } else {
        set_motion(mp, 911, 0);
        mp->mirror = static_cast<std::uint8_t>(side_of(A, p->facing));
        p->turn_step = turn_step_for_motion(p, 90);
        p->stored_direction = a16(p->move_angle - sign(p) * 16384);
      }
      return;
    default:
      break;
  }
  general_rule(p, A, S);
}

namespace {

using shared_fields::curve_counter;

bool motion_at_end(const MotionPlayer* mp) { return motion_finished(mp); }

// A change between the curve motions keeps the current frame; the counter
// restarts at entry 6.
void change_curve_motion(MatchPlayer* p, std::uint16_t id) {
  MotionPlayer* mp = motion_of_player(p);
  set_motion_at_frame(mp, id, mp->frame);
  // The changes below require the counter to be at or under a limit such as E(2), so this value
  // bars a further change while the counter stays above it, which prevents flicker between
  // neighbouring curves.
  curve_counter(p) = static_cast<std::uint8_t>(E(6));
  reblend_motion(mp, 4);
}

// The speed-change base less a tenth of the acceleration ability, plus 40.
std::int32_t acceleration_frames(const MatchPlayer* p) {
  // The ability works as a deduction: 100 with a rating of 750 gives 100 - 75 + 40 = 65.
  return p->fatigue_fine - acceleration_rating(*p) / 10 + 40;
}

// Motions 21 and 33, the curve starts.
int curve_start_step(MatchPlayer* p, std::uint16_t aim, std::uint16_t f, std::uint32_t g, bool same,
                     std::int32_t distance, bool second) {
  MotionPlayer* mp = motion_of_player(p);
  // A gap of 33 or more is too sharp for a curve and goes to normal locomotion. Below that, an
  // exact aim or an aim on the other side returns to motion 17, gaps 1 to 8 keep the curve, and 9
  // to 32 move to the next curve if the counter permits.
  if (g >= 33) {
    update_locomotion(p, aim, f, level(p, 6400), distance);
    return 1;
  }
  std::uint8_t& counter = curve_counter(p);
  if (g == 0 || !same) {
    set_motion_at_ratio(mp, 17, motion_progress(mp) + 800);
    counter = 0;
  } else if (g < 9) {
    ++counter;
  } else if (!second && counter <= E(6)) {
    set_motion_at_frame(mp, 23, mp->frame);
    counter = static_cast<std::uint8_t>(E(9));
    reblend_motion(mp, 4);
  } else if (second && counter <= E(2)) {
    change_curve_motion(p, 35);
  }
  return 0;
}

}  // namespace

// Returns 1 when update_locomotion or approach_speed has run in the call, 0 when just the motion,
// its counter or the facing was handled.
int curve_run_step(MatchPlayer* p, std::uint16_t aim, std::uint32_t g, std::int32_t distance) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t f = get_game_state(1) == kSituationOpenPlay ? p->ball_angle : aim;
  // Wraps around the circle: facing 60000 and aim 2000 differ by 7536, so the side is 1. In these
  // curves mirror 1 goes with the positive side, the reverse of what sign() gives for the stopping
  // turns.
  const int aim_side = a16(aim - p->facing) < 32769 ? 1 : 0;
  const bool same = mp->mirror == aim_side;
  std::uint8_t& counter = curve_counter(p);
  switch (mp->motion_id) {
    case 21: return curve_start_step(p, aim, f, g, same, distance, false);
    case 33: return curve_start_step(p, aim, f, g, same, distance, true);
    case 22:
      // The curves overlap to avoid switching back and forth: at gap 14 motion 21 moves up to 23,
      // while 23 and 22 both stay. 22 steps down at 12 or less, and 23 steps up above 16.
      if (g > 12 && same) ++counter;
      else if (counter <= E(2)) change_curve_motion(p, 23);
      return 0;
    case 23:
      if (g <= 1 || !same) {
        if (counter <= E(2)) change_curve_motion(p, 21);
      } else if (g > 16) {
        if (counter <= E(4)) change_curve_motion(p, 22);
      } else {
        ++counter;
      }
      return 0;
    case 34:
      // The second set works the same way, with 34 also given up at a gap of 40 or more.
      if (g < 40 && g > 16 && same) ++counter;
      else if (counter <= E(2)) change_curve_motion(p, 35);
      return 0;
    case 35:
      if (g < 9 || !same) {
        if (counter <= E(2)) change_curve_motion(p, 33);
      } else if (g > 16) {
        if (counter <= E(2)) change_curve_motion(p, 34);
      } else {
        ++counter;
      }
      return 0;
    case 24: {
      p->facing = toward_scaled(aim, p->facing, 256);
      p->move_angle = toward_scaled(aim, p->move_angle, 256);
      if (motion_at_end(mp)) {
        set_motion(mp, 692, 2);
        reblend_motion(mp, 4);
      } else {
        counter = 1;
      }
      std::int32_t target = p->carry_top_speed;
      // Close to the ball the target speed is capped at the ball's own, so the player does not run
      // past it.
      if (p->ball_dist < 136) target = std::min(target, g_ball.m.speed);
      approach_speed(p, target, acceleration_frames(p));
      return 1;
    }
    case 49:
      if (motion_at_end(mp)) {
        set_motion(mp, 17, 0);
        reblend_motion(mp, 4);
        counter = 0;
      }
      approach_speed(p, p->top_speed, acceleration_frames(p));
      return 1;
    default:
      break;
  }
  const std::uint16_t m = mp->motion_id;
  // A curve starts for gaps 7 to 28 from a fast run with the body nearly in line. Above 16 it also
  // needs more than 768 of distance: gap 20 at distance 500 is refused, gap 12 is accepted.
  if (g > 6 && (distance > 768 || g <= 16) && g <= 28 && p->speed > level(p, 5888) &&
      (m == 17 || m == 190 || m == 20 || gap(p->facing, p->move_angle) < 17)) {
    counter = static_cast<std::uint8_t>(E(10));
    // Motion 21 serves when aim and f are close or lie on the same side of the body; 33 when the
    // player must curve one way while f is on the other.
    const bool first = gap(aim, f) <= 25 || side(a16(aim - p->facing)) == side(a16(f - p->facing));
    change_motion_keep_phase(mp, first ? 21 : 33, static_cast<std::uint8_t>(aim_side));
    p->facing = p->move_angle;
    reblend_motion(mp, 6);
    return 0;
  }
  update_locomotion(p, aim, f, level(p, 6400), distance);
  return 1;
}

// Softens the given speed by the size of the turn, but tests the player's current speed for the
// 2048 limit. With speed 5000 and softness 100, a gap of 40 gives 5000 * 100 / 140 = 3571, and a
// gap of 20 counts half and gives 4545. From 96 on the result is at most 1024.
std::int32_t speed_after_turn(const MatchPlayer* p, std::uint16_t from, std::uint16_t to, std::int32_t speed,
                              std::int32_t softness) {
  if (p->speed <= 2048) return speed;
  const auto g = static_cast<std::int32_t>(gap(from, to));
  if (g >= 96) return std::min(speed, 1024);
  if (g > 16) return speed * softness / std::max(1, softness + (g > 32 ? g : g / 2));
  return speed;
}

std::int32_t capped_run_speed(const MatchPlayer* p) {
  const std::int32_t sp = p->speed;
  if (g_ball.m.speed == 0 && sp > level(p, 4352)) return sp;
  const MotionPlayer* mp = motion_of_player(const_cast<MatchPlayer*>(p));
  // With the body out of line the player loses a tenth instead of gaining, except in motion 46,
  // and the result is not less than the 4352 level.
  if (gap(p->facing, p->move_angle) > 7)
    return std::max(mp->motion_id == 46 ? sp + 512 : sp * 90 / 100, level(p, 4352));
  const std::uint16_t kind = kind_for_motion(mp->motion_id);
  if (kind == 33 || kind == 34) return sp;
  const bool low_and_lively = g_ball.m.y > static_cast<float>(scale_by_ability(p, -48)) &&
                              std::fabs(g_ball.m.vertical_speed) >= 3009.0f;
  const std::int32_t d = low_and_lively ? 1024 : 1536;
  // The lower limit is applied last, so it wins even over top_speed when that is smaller.
  return std::max(std::min(sp + d, p->top_speed), level(p, 5376));
}

// The order of the tests matters, as the first match decides. Most close or already owned balls
// give 97 percent of top speed; the remaining wide gaps are slowed.
std::int32_t speed_for_ball_gap(const MatchPlayer* p, std::uint32_t g) {
  const std::int32_t k = p->top_speed * 97 / 100;
  if (g <= 16 && p->speed > level(p, 6912)) return p->top_speed;
  const std::uint16_t bs = g_ball.state;
  if (g_ball_play.touch_ids[0] == p->id && (bs == 0 || bs == 11 || bs == 15)) return k;
  if (g <= 40 && g_ball.m.y > -160.0f && std::fabs(g_ball.m.vertical_speed) < 3760.0f) return k;
  if (g <= 16) return k;
  const std::int32_t e = g > 112 ? k : std::max(p->speed * 97 / 100, level(p, 6400));
  // The divisor grows from 64 with the gap: at 112 it is 8 + 64 = 72, so 7200 becomes 6400.
  if (g > 96) return e * 64 / ((static_cast<std::int32_t>(g) - 96) / 2 + 64);
  return e;
}

void speed_scale_by_move_gap(MatchPlayer* p, std::uint16_t angle) {
  const std::uint32_t d = dist(p->move_angle, angle);
  // Falls linearly to 0 at a half turn; a quarter turn of 16384 halves the speed. The product is
  // formed in 64 bits so that it cannot overflow.
  if (d > 16) p->speed = static_cast<std::int32_t>(static_cast<std::int64_t>(p->speed) * (0x8000 - d) / 0x8000);
}

// Raises small turns to a minimum that depends on the motion and passes larger ones unchanged:
// 0x4000 becomes 0x5800 in motion 10, 0x4400 in motion 201, and stays 0x4000 in a motion not
// listed.
std::uint32_t kick_turn_floor(const MatchPlayer* p, std::uint32_t turn) {
  const std::uint16_t m = motion_of_player(const_cast<MatchPlayer*>(p))->motion_id;
  if (m == 10) return std::max(turn, 0x5800u);
  if (m == 201 || m == 202 || m == 238 || m == 580) return std::max(turn, 0x4400u);
  return std::max(turn, 0x3000u);
}

void turn_on_spot_toward_ball(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  const int e10 = prediction_frame(E(10));
  std::uint16_t b = angle_to_point(p->x, p->z, g_ball.prediction.x[e10], g_ball.prediction.z[e10]);
  // A predicted direction far from both the present ball and the body would turn the player away
  // from what he sees, so the present ball direction is used instead.
  if (gap(b, p->ball_angle) > 95 && gap(b, p->facing) > 95) b = p->ball_angle;
  const std::uint32_t d = dist(b, p->facing);
  // Up to 5632 no turning motion is needed. Beyond it, 109 covers up to 12288 and 110 the rest,
  // with the mirror set for the negative side.
  if (d <= 5632) {
    set_motion(mp, 106, 0);
  } else {
    set_motion(mp, d < 12289 ? 109 : 110, 0);
    mp->mirror = a16(b - p->facing) > 0x8000 ? 1 : 0;
    p->turn_step = turn_steps_remaining(p, b);
  }
  p->move_angle = b;
  p->stored_direction = b;
}

// The offset changes sign with the mirror, so a mirrored motion keeps the ball on its other side.
// Ball angle 1000 and offset 2000 give 3000, or 64536 mirrored. Travel is then set to the new
// facing.
void turn_to_ball_with_offset(MatchPlayer* p, std::uint32_t step, std::int32_t offset) {
  const MotionPlayer* mp = motion_of_player(p);
  const std::int32_t o = mp->mirror ? -offset : offset;
  p->facing = toward_scaled(a16(p->ball_angle + static_cast<std::uint32_t>(o)), p->facing, step);
  p->move_angle = p->facing;
}

// Dividing only when c is below b keeps the divisor at 1 or more: 100, 10, 6 gives 25, while 100,
// 10, 10 returns 100.
std::int32_t divide_if_below(std::int32_t a, std::int32_t b, std::int32_t c) { return c < b ? a / (b - c) : a; }

QuotientRemainder div_with_remainder(std::int32_t a, std::int32_t b) {
  // A divisor of zero or less returns a whole with remainder 0; otherwise 17 and 5 give 3 and 2.
  if (b < 1) return {a, 0};
  return {a / b, a % b};
}
