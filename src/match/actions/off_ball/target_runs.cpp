// The runs of the off-ball move to the target point (action state 7).
//
// Sub-state 1 drives the run by the motion playing: the run, turn, stop and
// walk motions each have their own per-frame rule (step 2); then the arrival
// test, the run-start motions (step 4), the direction check (a runner whose
// move is far off the bearing stops or plants and turns), the re-choice of
// the gait every TS[8] frames (walk, trot, sprint or a run-turn code by the
// gap between bearing and watch angle, kept in chase_word_a) and the start
// of the motion that code asks for. Sub-state 23 is the turning run start,
// 64 the run that goes on after it, 128 the recovery out of a stumble.
#include <algorithm>

#include "match/actions/off_ball/positioning_services.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/off_ball/target_move_local.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/motion/running_turns.h"

namespace target_move {
namespace {
using action_local::gap;
using movement::dist;
using movement::toward;
using movement::toward_scaled;

void face_toward(MatchPlayer* p, std::uint16_t t, std::uint32_t by) { p->facing = toward(t, p->facing, by); }
void face_toward_scaled(MatchPlayer* p, std::uint16_t t, std::uint32_t by) { p->facing = toward_scaled(t, p->facing, by); }
// Toward t by the turn step, the step signed by the mirror (minus with the
// mirror clear).
void face_toward_signed(MatchPlayer* p, std::uint16_t t) { movement::step_facing_to_target(p, t, false); }
void step(MatchPlayer* p) { player_motion_step(p); }
// The trot, its gait held for half a second.
void to_trot(MatchPlayer* p) {
  p->wait_timer = fps() / 2;
  p->sub_state = sub_code(MoveToTargetStep::kTrot);
}
// Either test is enough: a runner already at level 6400 keeps the run motions though W has
// dropped, and a slow one gets them as soon as W passes level 4864. Only when both fail do the
// callers use the slower motions 191 and 696.
bool run_motion_gait(const MatchPlayer* p) { return p->speed >= level(p, 6400) || W(p) > level(p, 4864); }

// The alternating-rule mode of sub-states 23 and 64 and of the trot: 0
// walks, 1 and 2 trot, 4 may sprint. True when it changed the sub-state.
bool gait_by_mode(MatchPlayer* p, std::uint32_t s, std::uint16_t w, std::uint16_t o, std::uint32_t g) {
  const int mode = pressure_level(p, w, gap(w, o), g, s, p->ball_dist_sq, kPressureCallerRun);
  // The bands compare squared distances: 0x90000 is 768 * 768, so he drops to a walk only from 768
  // units outward. Nearer than that a mode of 0 matches none of the tests below, and the caller
  // carries on with the present run.
  if (mode == 0 && !close(s)) {
    p->sub_state = sub_code(MoveToTargetStep::kAfterWalkStart);
    return true;
  }
  if (mode == 1 || mode == 2) {
    to_trot(p);
    return true;
  }
  // Mode 4 without sprint_ready also falls through to false, so the run goes on and the sprint is
  // tried again on a later call.
  if (mode == 4 && sprint_ready(p, s, w)) {
    p->wait_timer = fps();
    p->sub_state = sub_code(MoveToTargetStep::kSprinting);
    return true;
  }
  return false;
}

// A turn start toward w by the turn motion fast_id (for a fast wanted
// speed) or 105.
void turn_start(MatchPlayer* p, std::uint16_t w, std::uint16_t fast_id, int at) {
  start(p, W(p) > level(p, 4864) ? fast_id : 105, at);
  p->move_speed = W(p);
  set_turn_rate_for_motion(p, w);
  set_mirror(p, side(static_cast<std::uint32_t>(w - p->facing)));
  // The bearing is frozen here. The per-frame rules of 104, 105 and 367 turn toward
  // stored_direction, not toward the live w, so a start that left it unset would turn to the
  // direction of an earlier motion.
  p->stored_direction = w;
}

// Step 2 of sub-state 1: motions with a rule of their own. True when the
// frame's work ends here.
bool own_motion_rule(MatchPlayer* p, std::uint32_t s, std::uint16_t w, std::uint16_t o) {
  // m keeps the motion the frame began with. Several cases below test it again after
  // play_next_motion, when motion(p) may already name the follow-up.
  const std::uint16_t m = motion(p);
  switch (m) {
    case 17: case 20:
      blend_to(p, 704);
      p->wait_timer = fps() / 8;
      p->sub_state = sub_code(MoveToTargetStep::kSlowingAfterSprint);
      return true;
    // 190 eases into 182 and is held for half a second, four times as long as the 17 and 20 above:
    // at 60 frames a second 30 frames against 7.
    case 190:
      blend_to(p, 182);
      p->wait_timer = fps() / 2;
      p->sub_state = sub_code(MoveToTargetStep::kSlowingAfterSprint);
      return true;
    case 18:
      step(p);
      if (!finished(p)) return true;
      play_next_motion(mp_of(p));
      // A sprint carried in from another state loops into itself: it would
      // run on straight, deaf to the target, so it eases off as the sprints
      // 17 and 20 do.
      if (motion(p) == 18) {
        blend_to(p, 704);
        p->wait_timer = fps() / 8;
        p->sub_state = sub_code(MoveToTargetStep::kSlowingAfterSprint);
      }
      return true;
    case 26: case 27: case 694: case 698: case 695:
      // Renewed on every frame, so the turn lock cannot run out before the turn does. It is
      // cleared by hand on the last frame, or it would reach into the next motion.
      timer_d(p) = ts(2);
      face_toward(p, p->stored_direction, p->turn_step);
      step(p);
      if (finished(p)) {
        timer_d(p) = 0;
        play_next_motion(mp_of(p));
        reblend(p, m == 695 ? 6 : 4);
      }
      return true;
    case 693: case 697:
      // A small shift of the target, up to 24, is followed in mid-turn and the turn rate worked
      // out anew. After a larger one he finishes the turn he began, and the later checks deal with
      // the rest.
      if (gap(p->stored_direction, w) <= 24) {
        p->stored_direction = w;
        set_turn_rate_for_motion(p, w);
      }
      step(p);
      if (finished(p)) play_next_motion(mp_of(p));
      return true;
    case 43: case 45: case 194: case 195: case 196: case 197: {
      // W is only a wish here: below level 4864 it is raised to that, above level 6400 it is cut.
      // std::clamp needs the lower bound not to exceed the upper, so keep the two levels in this
      // order.
      const std::int32_t speed = std::clamp(W(p), level(p, 4864), level(p, 6400));
      if (run_steer_step(p, p->stored_direction, speed) != 0) return false;
      // The run holds the direction it started with; once the target lies
      // well off it (he ran past), the direction check below stops or
      // turns him instead of letting him run on.
      if (gap(w, p->move_angle) > 79) return false;
      // False on arrival hands the frame back to moving(), whose own arrival test then stops him.
      // While he is still on his way the steering above was the whole frame's work.
      return !arrived(p, s);
    }
    case 107:
      face_toward_signed(p, p->stored_direction);
      p->wait_timer = ts(2);
      p->chase_word_a = kCodeStartPlaying;
      p->run_base_angle = p->move_angle;
      step(p);
      if (!finished(p)) return true;
      set_motion_at_ratio(mp_of(p), 692, 0);
      reblend(p, 4);
      // Zero, not a short count, lets moving() reach the re-choice in this same frame, as long as
      // the arrival and direction checks let him through.
      p->wait_timer = 0;
      p->chase_word_a = kCodeChooseAgain;
      return false;
    case 184: case 186:
      if (m == 184) movement::facing_by_turn_step(p, false);
      else p->facing = static_cast<std::uint16_t>(p->facing + p->turn_step);
      step(p);
      if (!finished(p)) return true;
      play_next_motion(mp_of(p));
      reblend(p, 6);
      // Only the facing turned while the motion played. The move angle and the run angle are
      // brought onto it at the end, so that the next motion runs the way he now looks.
      p->move_angle = p->run_base_angle = p->facing;
      if (m == 184) invert_mirror(p);
      timer_d(p) = 0;
      return false;
    case 185:
      p->facing = static_cast<std::uint16_t>(p->facing + p->turn_step);
      step(p);
      if (!finished(p)) return true;
      continue_follow_turn(p);
      return false;
    case 192:
      // 0x4000 is a quarter of the 16-bit circle, so he turns square to his run, to the side the
      // mirror picks. The cast wraps: a move angle of 0x2000 with the mirror set gives 0xE000.
      face_toward_scaled(p, static_cast<std::uint16_t>(p->move_angle + (mirrored(p) ? -0x4000 : 0x4000)), 3072);
      reduce_player_speed(p, 1024);
      if (finished(p)) {
        start(p, 0, 0);
        p->move_angle = p->run_base_angle = p->stored_direction;
        p->sub_state = sub_code(MoveToTargetStep::kStandWatching);
      }
      return true;
    case 200:
      // start_stop_turn sets this timer when it starts 200. With the timer at zero the motion has
      // no rule here and goes through the ordinary arrival, direction and gait checks.
      if (timer_d(p) == 0) return false;
      ++timer_d(p);
      face_toward(p, p->stored_direction, p->turn_step);
      step(p);
      if (finished(p)) {
        start(p, 0, 0);
        set_mirror(p, 0);
        p->move_angle = p->run_base_angle = p->stored_direction;
        p->wait_timer = watch_wait_period(p);
        p->sub_state = sub_code(MoveToTargetStep::kStandTurning);
      }
      return true;
    case 288: case 289:
      step(p);
      // The turn is played out only while the target stays within 40 of the direction it was
      // started for. Otherwise it is given up at once and false lets moving() choose again in this
      // frame; the motion has been stepped by then in both cases.
      if (gap(p->stored_direction, w) < 40) {
        if (!finished(p)) return true;
        play_next_motion(mp_of(p));
        invert_mirror(p);
        // 288 leaves him running where he faces, 289 along the direction stored at the start.
        p->move_angle = p->run_base_angle = m == 288 ? p->facing : p->stored_direction;
        return false;
      }
      reblend(p, 4);
      if (m == 288) timer_d(p) = 0;
      return false;
    case 295:
      step(p);
      if (finished(p)) {
        play_next_motion(mp_of(p));
        invert_mirror(p);
        p->move_angle = p->run_base_angle = p->stored_direction;
        // This turn goes straight into the trot and returns true, so no gait is chosen on its last
        // frame.
        p->wait_timer = fps() / 2;
        p->sub_state = sub_code(MoveToTargetStep::kTrot);
        reblend(p, 6);
      }
      return true;
    case 707:
      player_motion_update(p);
      if (!finished(p)) return true;
      start(p, 0, 0);
      return false;
    case 898: case 899:
      turn_on_spot(p, o, 1);
      return true;
    case 922:
      // The sign is the reverse of the one in case 192: here the set mirror adds the quarter turn.
      face_toward_scaled(p, static_cast<std::uint16_t>(p->move_angle + (mirrored(p) ? 0x4000 : -0x4000)), 2048);
      reduce_player_speed(p, 512);
      if (frame(p) >= 20.0f) {
        start(p, 276, 16);
        invert_mirror(p);
        p->move_angle = p->run_base_angle = p->stored_direction;
        reblend(p, 8);
      } else {
        timer_d(p) = ts(1);
      }
      return true;
    default:
      return false;
  }
}

// Step 4 of sub-state 1: the run-start motions. True when the frame's work
// ends here; a may be re-weighted for the re-choice.
bool run_start_rule(MatchPlayer* p, std::uint32_t* a) {
  // Read afresh, since own_motion_rule may have ended one motion and begun another in this frame;
  // the new one is to get its rule at once.
  const std::uint16_t m = motion(p);
  switch (m) {
    case 3:
      face_toward_signed(p, p->stored_direction);
      speed_scale_by_move_gap(p, p->stored_direction);
      // The move angle is swung onto the stored direction first. Until the two are equal he loses
      // speed, and only then does he speed up, to W or level 5376, whichever is less.
      p->move_angle = toward_scaled(p->stored_direction, p->move_angle, 8192);
      p->run_base_angle = p->move_angle;
      if (p->move_angle == p->stored_direction) approach_speed(p, std::min(W(p), level(p, 5376)), p->fatigue + 32);
      else reduce_player_speed(p, 1024);
      // A timer above zero holds back the re-choice and code 255 makes start_by_code return at
      // once; together they protect the motion from being restarted on each frame. With the ball
      // out of play the re-choice runs in spite of the timer and may overwrite the code.
      p->wait_timer = ts(2);
      p->chase_word_a = kCodeStartPlaying;
      if (finished(p)) {
        start(p, 182, 42);
        // Code 128 fits no branch of start_by_code, so in this same frame it falls through to
        // choose_run_start, which picks the next motion from 182.
        p->chase_word_a = kCodeChooseAgain;
      }
      return false;
    case 103: case 104:
      if (m == 103) face_toward(p, p->stored_direction, p->turn_step);
      else face_toward_signed(p, p->stored_direction);
      step(p);
      p->move_angle = p->run_base_angle = p->stored_direction;
      p->wait_timer = ts(2);
      if (m == 104) p->chase_word_a = kCodeStartPlaying;
      if (finished(p)) {
        if (m == 103) start(p, 182, 0);
        else play_next_motion(mp_of(p));
        p->chase_word_a = kCodeChooseAgain;
      }
      return false;
    case 105:
      face_toward_signed(p, p->stored_direction);
      p->move_angle = toward_scaled(p->stored_direction, p->move_angle, 8192);
      approach_speed(p, std::min(W(p), level(p, 4352)), p->fatigue + (frame(p) <= 6.0f ? 16 : 32));
      p->wait_timer = ts(2);
      p->chase_word_a = kCodeStartPlaying;
      if (finished(p)) {
        play_next_motion(mp_of(p));
        // The code is still 255 here, so start_by_code leaves the new sub-state alone when
        // moving() goes on after the false below.
        p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
        p->wait_timer = ts(8);
      }
      return false;
    case 106: case 109:
      face_toward_scaled(p, p->stored_direction, 2048);
      p->move_angle = p->run_base_angle = p->facing;
      step(p);
      p->wait_timer = ts(2);
      if (!finished(p)) return true;
      change_motion_blended(mp_of(p), 704, 20.0f);
      reblend(p, 4);
      p->chase_word_a = kCodeChooseAgain;
      return false;
    case 182:
      // Up to the start of the loop window 182 is a run-up: he turns, gathers speed with 128 extra
      // on frames 2 to 6, and no gait is chosen. From the loop on the re-choice may act on him.
      if (frame(p) < loop_start(p)) {
        face_toward_scaled(p, p->stored_direction, 4096);
        p->move_angle = p->facing;
        approach_speed(p, level(p, 4864), p->fatigue + 16);
        if (frame(p) >= 2.0f && frame(p) <= 6.0f) p->speed += 128;
        return true;
      }
      // Any a from 18 to 84 becomes 50, which rechoose turns into code 2. Without this an a of 20
      // would give code 4 and one of 30 code 3. It applies while someone has the ball or the ball
      // is more than 2048 units away.
      if ((action_local::someone_in_possession() || p->ball_dist_sq > 0x400000) && *a > 17 && *a < 85) *a = 50;
      return false;
    case 183:
      face_toward_signed(p, p->locomotion_angle);
      step(p);
      p->chase_word_a = kCodeStartPlaying;
      p->wait_timer = ts(2);
      if (finished(p)) {
        start(p, 2, 22);
        p->chase_word_a = kCodeChooseAgain;
      }
      return false;
    case 276:
      if (timer_d(p) != 0) {
        face_toward_scaled(p, p->stored_direction, 4096);
        // Braking keeps nine tenths of the speed each frame: from 1000 it takes about 13 frames to
        // fall to 256, unless the motion ends first. Then speed and both timers go to zero, which
        // opens the re-choice in the same frame.
        p->speed = static_cast<std::int32_t>(static_cast<float>(p->speed) * 0.9f);
        if (!finished(p) && p->speed > 256) {
          timer_d(p) = ts(2);
          ++p->wait_timer;
        } else {
          timer_d(p) = 0;
          p->speed = 0;
          p->wait_timer = 0;
        }
      }
      // 41 lies in the range of code 3, so an a of 90, which would give code 0, is treated like a
      // much smaller gap.
      if (*a > 35 && *a <= 100) *a = 41;
      return false;
    case 367:
      face_toward_signed(p, p->stored_direction);
      step(p);
      p->move_angle = p->run_base_angle = p->stored_direction;
      p->wait_timer = ts(2);
      p->chase_word_a = kCodeStartPlaying;
      if (finished(p)) {
        play_next_motion_blended(mp_of(p));
        p->chase_word_a = kCodeChooseAgain;
      }
      // True even on the last frame, so the code 128 set above takes effect on the next one.
      return true;
    default:
      return false;
  }
}

// Step 6: the re-choice of the gait. True when it changed the sub-state.
bool rechoose(MatchPlayer* p, std::uint32_t s, std::uint16_t w, std::uint16_t o, std::uint32_t a) {
  p->wait_timer = ts(8);
  // 96 is the largest a that escapes the code 0 test of mode 4 below. With the run command held
  // and more than 1024 units to go, an a of 120 is cut to 96, and sprint_ready gets its chance.
  if (s > 0x100000 && (p->command_bits & kDashCommand) != 0 && a > 96) a = 96;
  const int mode = pressure_level(p, w, a, dist(p->facing, w), s, p->ball_dist_sq, kPressureCallerRun);
  std::uint16_t code;
  if (mode == 0) {
    // Within 128 units and almost at rest he stops instead of starting a walk. Otherwise mode 0
    // walks at any distance here, unlike in gait_by_mode.
    if (p->speed < 1024 && near(s)) {
      p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
      return true;
    }
    walk_direction_step(p, w, gap(o, p->move_angle));
    p->run_base_angle = p->move_angle;
    p->sub_state = sub_code(MoveToTargetStep::kAfterWalkStart);
    return true;
  }
  if (mode == 1 || mode == 2) {
    to_trot(p);
    return true;
  }
  if (mode == 4 && a > 96) {
    code = 0;
  } else if (mode == 4 && sprint_ready(p, s, w)) {
    p->wait_timer = fps();
    p->sub_state = sub_code(MoveToTargetStep::kSprinting);
    return true;
  } else {
    // The smaller the gap between bearing and watch angle, the higher the code: 20 gives 4, 30
    // gives 3, 60 gives 2, and 85 or more gives 0.
    code = a < 23 ? 4 : (a < 49 ? 3 : (a < 85 ? 2 : 0));
  }
  p->chase_word_a = code;
  return false;
}

// Step 7: the start by the code in chase_word_a.
void start_by_code(MatchPlayer* p, std::uint32_t s, std::uint16_t w, std::uint16_t o, std::uint32_t f) {
  const std::uint16_t code = p->chase_word_a;
  if (code == kCodeStartPlaying) return;
  // g measures how far he must turn his body, while f, worked out by moving(), measures how far
  // his run is off the bearing and is 0 for a slow man. The branches need both, since he can face
  // one way and run another.
  const std::uint32_t g = dist(p->facing, w);
  const bool slow = p->speed <= 1024;
  const bool run = run_motion_gait(p);
  const std::uint16_t m = motion(p);
  if ((code == 0 || code == 1) && g < 4096) {
    if (slow) {
      turn_start(p, w, 104, 0);
      rate_x(p, 1.2f);
      p->chase_word_a = kCodeStartPlaying;
      return;
    }
    // Facing the bearing to within 1024 he can go straight into the run. From 1025 to 4095 no
    // branch here returns, and the call at the end of the function picks the motion.
    if (g <= 1024) {
      if (code == 1) {
        start_state7_run_turn(p, side(static_cast<std::uint32_t>(w - o)), w);
      } else if (run) {
        start_state7_run_turn(p, mp_of(p)->mirror, w);
      } else {
        blend_to(p, 191);
        p->stored_direction = w;
        p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
      }
      return;
    }
  } else if (code == 1 && g < 0x3000) {
    if (!(gap(p->facing, o) <= 84 && m == 276)) choose_run_start(p, o, w, g, s);
    p->stored_direction = w;
    p->chase_word_a = kCodeStartPlaying;
    return;
  } else if ((code == 2 && (g < 4096 || gap(p->move_angle, w) > 15)) || (code == 3 && g < 4096)) {
    if (slow) {
      set_turn_rate_for_motion(p, w);
      if (run) {
        start(p, 182, 0);
      } else {
        blend_to(p, 191);
        p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
      }
      set_mirror(p, side(static_cast<std::uint32_t>(w - o)));
      if (code == 2) {
        rate_x(p, 1.2f);
        p->chase_word_a = kCodeStartPlaying;
      }
      p->stored_direction = w;
      return;
    }
    if (g <= 1024) {
      if (code == 3) {
        start_state7_run_turn(p, mp_of(p)->mirror, w);
      } else if (run) {
        blend_to(p, 182);
        start_state7_run_turn(p, mp_of(p)->mirror, w);
        // Set after the call on purpose: start_state7_run_turn writes a sub-state of its own, and
        // kRunningOn has to prevail.
        p->sub_state = sub_code(MoveToTargetStep::kRunningOn);
      } else {
        blend_to(p, 191);
        set_mirror(p, side(static_cast<std::uint32_t>(w - o)));
        p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
      }
      return;
    }
  } else if (code == 4 && g < 4096) {
    // Slow, or running more than 47 off the bearing, he gets a fresh motion without steering.
    // Otherwise body and run are first turned a step toward w and the speed adjusted, then a
    // motion is blended in to suit.
    if (slow || f > 47) {
      if (!run) {
        start(p, 696, 0);
        p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
      } else if (p->speed < 1024) {
        start(p, 106, 0);
        p->sub_state = sub_code(MoveToTargetStep::kRunningOn);
      } else {
        blend_to(p, 692);
        p->sub_state = sub_code(MoveToTargetStep::kRunningOn);
      }
      reblend(p, 4);
      p->stored_direction = w;
      return;
    }
    face_toward_scaled(p, w, 1024);
    p->move_angle = toward_scaled(w, p->move_angle, 3584);
    approach_speed(p, W(p), p->fatigue + 32);
    if (action_local::is(m, {279, 280, 915})) {
      start(p, 909, 0);
      reblend(p, 4);
      p->sub_state = sub_code(MoveToTargetStep::kSideStepIntoRun);
    } else if (run) {
      if (p->speed < 1024) start(p, 106, 0);
      else blend_to(p, 692);
      p->sub_state = sub_code(MoveToTargetStep::kRunningOn);
    } else {
      blend_to(p, 696);
      p->stored_direction = w;
      p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
    }
    return;
  }
  // Reached by code 128, by codes whose angle conditions failed, and by faster men with g between
  // 1025 and 4095 in the branches for codes 0 to 3.
  choose_run_start(p, o, w, g, s);
}
}  // namespace

void moving(MatchPlayer* p, std::uint32_t s) {
  const Bearings b = refresh_bearings(p);
  const std::uint16_t w = b.w;
  const std::uint16_t o = b.o;
  p->wanted_angle = w;
  // This comes before the arrival test, so a motion whose rule returns true is played on even if
  // he reaches the target meanwhile.
  if (own_motion_rule(p, s, w, o)) return;
  if (arrived(p, s)) {
    p->held_command_bits = 0;
    turn_and_stop_motion(p, o);
    p->sub_state = sub_code(MoveToTargetStep::kStoppingAtTarget);
    return;
  }
  std::uint32_t a = gap(w, o);
  // a is passed by address because the rule for 182 or 276 may replace it; the changed value
  // reaches only rechoose.
  if (run_start_rule(p, &a)) return;
  const std::uint32_t f = p->speed <= 1024 ? 0 : gap(w, p->move_angle);
  // Far out he may run up to 79 off the bearing; closer than 384 units (384 * 384 is 0x24000) only
  // 15 is allowed, as there is little room left to curve in. f is 0 at a speed of 1024 or less, so
  // a slow man passes.
  if (f > 79 || (s < 0x24000 && f > 15)) {
    if (p->speed > 1024) {
      // With no attack or job byte set, no reserved job, and either a pressure mode below 5 or a
      // target within 768 units, he gives up the run command and stops. In the other cases he
      // plants and turns, and keeps the command.
      if (p->attack_byte == 0 && p->job_target_byte == 0 && !player_job_reserved(p) &&
          (p->pressure_mode < 5 || s <= 0x90000)) {
        p->held_command_bits = 0;
        p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
      } else {
        start_stop_turn(p, o);
      }
      return;
    }
  }
  if (f > 95) {
    p->move_angle = w;
    p->speed = 0;
  }
  // With the ball out of play the gait is chosen on every frame, whatever the timer says. When
  // rechoose returns true it has set a new sub-state, and start_by_code must not run over it.
  if ((p->wait_timer == 0 || !action_local::ball_in_play()) && rechoose(p, s, w, o, a)) return;
  start_by_code(p, s, w, o, f);
}

void turning_run_start(MatchPlayer* p, std::uint32_t s) {
  wrap_motion_end(mp_of(p));
  std::uint16_t w;
  std::uint16_t o;
  // While he settles, or while body and run differ by more than 8, the bearings are held at their
  // last values, so the turn is not disturbed by a target that moves.
  if (p->first_touch_timer != 0 || gap(p->facing, p->move_angle) > 8) {
    w = cached_bearing(p);
    o = p->aim_angle_c;
  } else {
    const Bearings b = refresh_bearings(p);
    w = b.w;
    o = b.o;
  }
  const std::uint32_t g = dist(p->facing, w);
  if (gait_by_mode(p, s, w, o, g)) return;
  // Both the body and the run must be a sixteenth of a circle off before a new start is chosen. If
  // the motion has made no progress yet the start is put off, and the timer of 1 also blocks the
  // return to kMoving at the end of this frame.
  if (g > 4095 && dist(p->move_angle, w) > 4095) {
    if (motion_progress(mp_of(p)) > 0) choose_run_start(p, o, w, g, s);
    else p->wait_timer = 1;
  }
  face_toward_scaled(p, w, 512);
  p->move_angle = toward_scaled(w, p->move_angle, 1024);
  p->run_base_angle = w;
  if (frame(p) < loop_start(p)) {
    step(p);
  } else {
    // The inner max keeps the upper bound from falling below 4096, which std::clamp requires: if
    // level 4864 came out as 3900, both bounds would be 4096.
    approach_speed(p, std::clamp(W(p), 4096, std::max(4096, level(p, 4864))), p->fatigue + 32);
    // Two thresholds keep the motion from flickering: 696 gives way to 191 above a gap of 30 and
    // comes back only below 14. Between them the present motion stays.
    if (motion(p) == 696 && gap(w, o) > 30) {
      change_motion_keep_phase(mp_of(p), 191, static_cast<std::uint8_t>(side(static_cast<std::uint32_t>(p->stored_direction - o))));
    } else if (motion(p) != 696 && gap(w, o) < 14) {
      blend_to(p, 696);
    }
  }
  // A negative limit is raised to 0 before the cast; as unsigned, -1 would become 4294967295 and
  // nearly every distance would count as arrived. With a limit of 0 this test cannot stop him.
  if (s < static_cast<std::uint32_t>(std::max<std::int32_t>(p->tackle_limit, 0))) {
    if (p->speed != 0) {
      p->held_command_bits = 0;
      p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
    } else {
      p->wanted_angle = p->facing;
      const std::int32_t period = watch_wait_period(p);
      // The random part spreads the wait, so that players who stop together do not all turn again
      // on one frame. The sum is stored in a byte and must stay at or below 255.
      p->wait_timer = static_cast<std::uint8_t>(period + match_random_below(2 * period));
      p->sub_state = sub_code(MoveToTargetStep::kStandWatching);
    }
    return;
  }
  if (!close(s) && p->wait_timer == 0 && p->speed > level(p, 4352) && (W(p) > level(p, 4864) || s >= 2359297)) {
    // 2359297 is 1536 * 1536 + 1, so beyond 1536 units even a low W leads back to the full run.
    // Writing action_param_a keeps W at full pace after the run command is released.
    p->action_param_a = level(p, 6400);
    p->sub_state = sub_code(MoveToTargetStep::kMoving);
  }
}

void running_on(MatchPlayer* p, std::uint32_t s) {
  if (action_local::is(motion(p), {182, 692, 704})) wrap_motion_end(mp_of(p));
  const Bearings b = refresh_bearings(p);
  const std::uint16_t w = b.w;
  const std::uint16_t o = b.o;
  const std::uint32_t g = dist(p->facing, w);
  if (gait_by_mode(p, s, w, o, g)) return;
  // A new start is chosen only once body and run agree to within 8; during a turn a large g is
  // expected and is left alone.
  if (gap(p->facing, p->move_angle) <= 8 && g > 4095) {
    choose_run_start(p, o, w, g, s);
    return;
  }
  if (!run_motion_gait(p)) {
    // The slower motion is matched to the faster one: 692 goes to 696, the others to 191.
    blend_to(p, motion(p) == 692 ? 696 : 191);
    reblend(p, 4);
    p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
    return;
  }
  if (gap(w, o) < 23) {
    if (p->speed > level(p, 4352) && motion(p) != 692) blend_to(p, 692);
    // The step starts from the facing and the result goes to both angles, so any remaining
    // difference between body and run disappears here.
    p->facing = p->move_angle = toward_scaled(w, p->facing, 1024);
    p->run_base_angle = w;
    p->move_speed = W(p);
    if (motion(p) == 704 && p->speed < level(p, 4352)) step(p);
    else approach_speed(p, W(p), p->fatigue + 32);
  } else {
    start_state7_run_turn(p, side(static_cast<std::uint32_t>(w - o)), w);
  }
  // Tested last, so that reaching the limit overrides the sub-state start_state7_run_turn may just
  // have set.
  if (s < static_cast<std::uint32_t>(std::max<std::int32_t>(p->tackle_limit, 0))) {
    p->held_command_bits = 0;
    p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
  }
}

void recovering(MatchPlayer* p, std::uint32_t s) {
  switch (motion(p)) {
    case 44: case 559:
      player_motion_update(p);
      if (finished(p)) {
        p->sub_state = sub_code(MoveToTargetStep::kStartMove);
        play_next_motion(mp_of(p));
        reblend(p, 4);
      }
      break;
    case 193:
      face_toward(p, p->stored_direction, p->turn_step);
      step(p);
      if (frame(p) >= 12.0f) {
        p->sub_state = sub_code(MoveToTargetStep::kTrot);
        reblend(p, 6);
      }
      break;
    case 711:
      if (finished(p)) {
        start(p, 915, 18);
        p->sub_state = sub_code(MoveToTargetStep::kAfterWalkStart);
      } else {
        face_toward_scaled(p, p->stored_direction, 2048);
        p->move_angle = toward_scaled(p->stored_direction, p->move_angle, 2048);
        // Loses 3 percent a frame but is held at 1920 or more: 2000 becomes 1940, then 1881, which
        // is raised to 1920. A man slower than that is brought up to it.
        p->speed = std::max(p->speed * 97 / 100, 1920);
      }
      break;
    case 914:
      face_toward(p, p->stored_direction, p->turn_step);
      approach_speed(p, 1408, p->fatigue + 16);
      if (finished(p)) {
        start(p, 915, 40);
        p->sub_state = sub_code(MoveToTargetStep::kAfterWalkStart);
      }
      break;
    default:
      // A motion with no recovery rule cannot end this sub-state by itself, so he is sent to a
      // stop.
      p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
      break;
  }
  if (s < static_cast<std::uint32_t>(std::max<std::int32_t>(p->tackle_limit, 0))) {
    p->held_command_bits = 0;
    p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
  }
}

}  // namespace target_move

using namespace target_move;

void start_state7_run_turn(MatchPlayer* p, int mirror, std::uint16_t w) {
  const std::uint16_t m = motion(p);
  if (action_local::is(m, {279, 280, 915})) {
    start(p, 909, 0);
    reblend(p, 4);
    p->sub_state = sub_code(MoveToTargetStep::kSideStepIntoRun);
    return;
  }
  // The usual outcome, set first; the branches for a slow pace and for a flipped mirror replace it
  // below.
  p->sub_state = sub_code(MoveToTargetStep::kRunningOn);
  MotionPlayer* mp = mp_of(p);
  if (m == 182 && mp->mirror == static_cast<std::uint8_t>(mirror != 0)) {
    wrap_motion_end(mp);
    // The reverse of run_motion_gait: below level 6400 with W no higher than level 4864 the run is
    // not kept up, and 191 takes over.
    if (p->speed < level(p, 6400) && W(p) <= level(p, 4864)) {
      blend_to(p, 191);
      p->stored_direction = w;
      p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
    }
  } else if (m == 182) {
    // Already in 182 but on the other side: the motion is only flipped and blended. Code 255 then
    // keeps start_by_code from starting it again in kMoving.
    set_mirror(p, mirror);
    reblend(p, 6);
    p->sub_state = sub_code(MoveToTargetStep::kMoving);
    p->chase_word_a = kCodeStartPlaying;
  } else if (m == 191) {
    // Coming from 191 the mirror he has is kept and the one asked for is ignored; every other
    // motion takes the requested side.
    change_motion_keep_phase(mp, 182, mp->mirror);
  } else {
    change_motion_keep_phase(mp, 182, static_cast<std::uint8_t>(mirror != 0));
  }
  // The body is turned toward the run, not toward w, which this function only stores for the
  // slower gait.
  p->facing = movement::toward_scaled(p->move_angle, p->facing, 3584);
  approach_speed(p, W(p), p->fatigue + 32);
  p->run_base_angle = p->move_angle;
}

void choose_run_start(MatchPlayer* p, std::uint16_t o, std::uint16_t w, std::uint32_t g, std::uint32_t s) {
  using action_local::gap;
  using action_local::is;
  const std::uint16_t m = motion(p);
  // The tests from here on are ordered and the first that fits decides. This one takes a man who
  // already runs roughly toward w but has his back to it: his run is kept and only the body has to
  // come round.
  if (gap(w, p->facing) >= 96 && gap(w, p->move_angle) < 49) {
    start(p, 3, 0);
    reblend(p, 6);
    set_turn_rate_for_motion(p, w);
    p->stored_direction = w;
    set_mirror(p, side(static_cast<std::uint32_t>(w - o)));
    p->sub_state = sub_code(MoveToTargetStep::kMoving);
    p->facing = static_cast<std::uint16_t>(mirrored(p) ? p->facing + p->turn_step : p->facing - p->turn_step);
    return;
  }
  const auto fast_turn_start = [&](std::uint16_t fast_id, int at) {
    turn_start(p, w, fast_id, at);
    reblend(p, 6);
    p->sub_state = sub_code(MoveToTargetStep::kMoving);
    p->chase_word_a = kCodeStartPlaying;
  };
  if (is(m, {1, 2, 283, 290, 296, 913})) {
    start(p, 104, 0);
    set_mirror(p, side(static_cast<std::uint32_t>(w - p->facing)));
    set_turn_rate_for_motion(p, w);
    p->move_speed = W(p);
    p->sub_state = sub_code(MoveToTargetStep::kMoving);
    reblend(p, 6);
    p->chase_word_a = kCodeStartPlaying;
    return;
  }
  if (is(m, {277, 278, 279, 280, 281})) {
    p->sub_state = sub_code(MoveToTargetStep::kTrot);
    p->wait_timer = ts(16);
    return;
  }
  // 0x6000 is 135 degrees. Body and watch angle must both be at least about that far from the
  // bearing, and he must be nearly standing; the move angle is then set to w at once.
  if (movement::dist(o, w) >= 0x6000 && g > 0x6000 && p->speed < 1024) {
    start(p, 2, 0);
    p->stored_direction = p->move_angle = w;
    p->sub_state = sub_code(MoveToTargetStep::kBackTurn);
    return;
  }
  if (m == 0 || m == 447) {
    p->sub_state = sub_code(MoveToTargetStep::kTrot);
    p->wait_timer = ts(16);
    return;
  }
  if (is(m, {193, 276, 284, 286, 287, 291, 293, 294})) {
    if (movement::dist(p->move_angle, w) >= 0x6000) {
      p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
      return;
    }
    // A restart drops his speed and points him straight at w, with 367 started from 0. Running
    // within 32 of the bearing he keeps his speed and enters the motion at 6 instead.
    const bool restart = p->speed <= 1024 || gap(p->move_angle, w) > 32;
    if (restart) {
      p->move_angle = w;
      p->speed = 0;
    }
    fast_turn_start(367, restart ? 0 : 6);
    return;
  }
  if (p->speed <= 1024) {
    const bool walk_gait = p->speed < level(p, 6400) && W(p) <= level(p, 4864);
    bool sub_set = false;
    // From a stand the motion goes by the turn needed: up to 0x1000 (22.5 degrees) he runs
    // straight off, up to 0x2000 (45 degrees) he takes 191 or 182, and beyond that he needs a real
    // turn start, 104 or 105.
    if (g <= 0x1000) {
      start(p, walk_gait ? 696 : 704, 0);
      if (walk_gait) {
        p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
        sub_set = true;
      }
    } else if (g <= 0x2000) {
      start(p, walk_gait ? 191 : 182, 0);
      if (walk_gait) {
        set_mirror(p, side(static_cast<std::uint32_t>(w - o)));
        p->sub_state = sub_code(MoveToTargetStep::kTurningRunStart);
        sub_set = true;
      }
    } else {
      start(p, W(p) > level(p, 4864) ? 104 : 105, 0);
      p->move_speed = W(p);
      set_mirror(p, side(static_cast<std::uint32_t>(w - p->facing)));
    }
    reblend(p, 4);
    // sub_set guards the kTurningRunStart chosen above for the slower gait, which kMoving would
    // otherwise replace.
    if (!sub_set) p->sub_state = sub_code(MoveToTargetStep::kMoving);
    set_turn_rate_for_motion(p, w);
    p->stored_direction = w;
    return;
  }
  if (g >= 0x1E00 && gap(p->move_angle, w) < 25) {
    fast_turn_start(104, 6);
    return;
  }
  p->sub_state = sub_code(MoveToTargetStep::kMoving);
  // s is unsigned and is cast to a signed number here; without the cap a value above 0x7fffffff
  // would arrive negative.
  run_turn_step(p, w, o, static_cast<std::int32_t>(std::min<std::uint32_t>(s, 0x7fffffffu)), W(p));
}

void start_stop_turn(MatchPlayer* p, std::uint16_t o) {
  using action_local::gap;
  MotionPlayer* mp = mp_of(p);
  const std::uint16_t m = mp->motion_id;
  const int o_side = side(static_cast<std::uint32_t>(p->move_angle - o));
  if (m == 276) {
    mp->frame = 2.0f * static_cast<float>(record_window_end_half(motion_record(m)));
    set_mirror(p, o_side);
    p->sub_state = sub_code(MoveToTargetStep::kStoppingAtTarget);
    return;
  }
  // No return follows, so this sub-state lasts only if he is faster than level 6912; the slower
  // branch below replaces it with kStoppingAtTarget.
  if (gap(o, p->move_angle) > 103 && gap(p->facing, o) < 65) p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
  if (gap(o, p->move_angle) < 25) {
    p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
    return;
  }
  if (m == 1) {
    mp->frame = 2.0f * static_cast<float>(record_window_end_half(motion_record(m)));
    p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
    return;
  }
  if (p->speed <= level(p, 6912)) {
    if (!action_local::is(m, {182, 190, 198})) set_mirror(p, o_side);
    start_motion_blended(200, mp, 4, 6);
    p->sub_state = sub_code(MoveToTargetStep::kStoppingAtTarget);
    // Needs the mirror settled first, since the mirror decides to which side of the run the
    // quarter turn goes. The turn rate in turn is worked out from this direction.
    p->stored_direction = static_cast<std::uint16_t>(p->move_angle + (mirrored(p) ? -0x4000 : 0x4000));
    set_turn_rate_for_motion(p, p->stored_direction);
  } else {
    if (!(m == 198 && gap(p->move_angle, o) > 121)) set_mirror(p, o_side);
    start(p, 192, 0);
    p->turn_step = turn_step_for_motion(p, 90);
  }
  p->move_speed = p->speed;
  // A timer above zero is what lets own_motion_rule play the 200 started here; the code below
  // keeps start_by_code from replacing the motion.
  timer_d(p) = ts(2);
  p->chase_word_a = kCodeStartPlaying;
}
