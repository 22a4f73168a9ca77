/*
 * Turns a running figure by comparing four angles: the wanted direction, the direction to the
 * ball, the way he travels and the way his body faces. On a frame, continue_turn_motion picks a
 * row by the motion being played; the row advances the turn, ends it, or hands over to
 * threshold_check, which calls start_run_turn once the wanted direction is far enough from the
 * last travel direction. start_run_turn chooses the next motion by where the ball lies, asking
 * start_turn_from_run first and, for a ball to the side, start_follow_turn. Both halves share
 * state kept on the player and his motion: turn lock, stored_direction, locomotion_angle,
 * turn_step and mirror are set at the start and read by the rows later, so a change to one side
 * has to be checked against the other.
 */
#include "match/motion/running_turns.h"

#include <algorithm>

#include "match/motion/motion_fields.h"
#include "match/actions/contest/challenge_start.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/core/ball.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_local.h"

using namespace movement;

namespace {

// The frame of the about-turn 192 at which a slide may come out of it.
constexpr int kTurnSlideFrame = 8;

using motion_fields::last_move_angle;

// Clearing the lock hands the figure back to the ordinary run. The rows call this before
// threshold_check, because a new turn sets the lock again and a later clear would wipe it.
void end_turn(MatchPlayer* p) { turn_lock(p) = 0; }

// Direction to where the ball is predicted to be that many frames from now. The index is clamped,
// so a negative value reads the first prediction and one past the table reads the last.
std::uint16_t angle_to_ball_point(const MatchPlayer* p, int ahead) {
  const int i = std::clamp(ahead, 0, kPredictionFrames - 1);
  return angle_to_point(p->x, p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
}

// Spreads an angle evenly over a number of frames: 0x8000, a half turn, over 32 frames gives 1024
// a frame. The division drops the remainder, so the steps can add up to slightly less than the
// angle.
std::uint16_t turn_step_over(std::uint32_t angle, std::int32_t frames) {
  return static_cast<std::uint16_t>(angle / static_cast<std::uint32_t>(safe_divisor(frames)));
}

// The threshold check that ends most rows: a large enough change starts a
// running turn.
int threshold_check(MatchPlayer* p, std::uint16_t a, std::int32_t d, std::uint32_t h) {
  const std::uint16_t m = motion_id_of(p);
  std::uint32_t t;
  // The change needed grows as the run gets slower. With a level of 4352 and a speed of 2912 the
  // threshold is 56 + 1440 / 72 = 76; at 4352 or faster it is 56. An allowed early turn overrides
  // this with 112, and motions 1 and 2 use 80.
  if (early_turn_allowed(p)) t = 112;
  else if (m == 1 || m == 2) t = 80;
  else if (p->speed < level(p, 4352)) t = 56 + static_cast<std::uint32_t>((level(p, 4352) - p->speed) / 72);
  else t = 56;
  // The result is start_run_turn's own, so 0 can also mean that the change was large enough but no
  // turn motion was started.
  if (h >= t) return start_run_turn(p, a, h, d);
  return 0;
}

// The turn target follows the wanted angle while the turn still suits it.
bool follow_wanted(MatchPlayer* p, std::uint16_t a, std::uint16_t compare, std::uint32_t below) {
  // The mirror says which way the motion turns. A new wanted angle is accepted only on that side
  // and near the compared angle, because the motion being played cannot turn the other way. On
  // false nothing has been changed and the caller ends the turn.
  const MotionPlayer* mp = motion_of_player(p);
  if (mp->mirror == side(p->facing - a) && gap(compare, a) < below) {
    p->stored_direction = a;
    set_turn_rate_for_motion(p, a);
    return true;
  }
  return false;
}

// The slowed run of motions 276, 300 and 421: 85 percent a frame, a stand
// below 1024.
int decay_to_stand(MatchPlayer* p, bool reblend_stand) {
  // From 2000 the speed runs 1700, 1445, 1228, 1043, 886, so the stand comes on the fifth frame.
  // The integer division rounds down, which keeps the speed falling.
  p->speed = p->speed * 85 / 100;
  if (p->speed < 1024) {
    start(p, 0, 0);
    if (reblend_stand) reblend(p, 4);
    end_turn(p);
    return 0;
  }
  // Renewing the lock here brings the next frame back into the same slowing branch for motions 300
  // and 421, which test the lock first.
  turn_lock(p) = 2;
  return 1;
}

}  // namespace

// Returns 1 when the turn has used up the frame and 0 when the caller may go on with the ordinary
// run. The motion id is copied at the top, so tests on m still refer to the row's own motion after
// play_next_motion has changed the player's.
int continue_turn_motion(MatchPlayer* p, std::uint16_t a, std::int32_t d) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint32_t h = gap(a, last_move_angle(p));
  const std::uint16_t m = mp->motion_id;
  const float end2 = 2.0f * record_window_end_half(motion_record(m));
  switch (m) {
    case 1:
      // Motion 1 brakes once it is past its window or as soon as the lock is set, which is how
      // start_run_turn forces the stop. Below 1024 the travel direction is set to the body's
      // facing, so the next run starts the way he stands.
      if (mp->frame > end2 + 2.0f || turn_lock(p)) {
        p->stored_direction = p->facing;
        turn_lock(p) = 2;
        reduce_player_speed(p, 1024);
        if (p->speed >= 1024) return 1;
        p->move_angle = last_move_angle(p) = p->stored_direction;
        end_turn(p);
        return 0;
      }
      return threshold_check(p, a, d, h);
    case 2:
      // Braking needs both a reason, the lock or a change above 64, and a frame past the window.
      // Until then the turn can still end at frame 46, or a new one can start through the
      // threshold.
      if ((turn_lock(p) || h > 64) && mp->frame > end2) {
        reduce_player_speed(p, 1024);
        if (p->speed > 1024) {
          turn_lock(p) = 2;
          return 1;
        }
        end_turn(p);
        return 0;
      }
      if (mp->frame >= 46.0f) {
        end_turn(p);
        return 0;
      }
      if (turn_lock(p) && finished(p)) {
        play_next_motion(mp);
        p->speed = 0;
        end_turn(p);
        return 0;
      }
      return threshold_check(p, a, d, h);
    case 26: case 27: case 694:
      turn_lock(p) = 2;
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      if (finished(p)) {
        end_turn(p);
        play_next_motion(mp);
        return 1;
      }
      // The target moves with the wanted angle when that stays within 8 of locomotion_angle on
      // either side, or within 32 on the side the motion turns to. Anything wider drops the turn
      // and is judged afresh.
      if (gap(p->locomotion_angle, a) < 9 || (gap(p->locomotion_angle, a) < 33 && mp->mirror == side(p->facing - a))) {
        p->stored_direction = a;
        set_turn_rate_for_motion(p, a);
        return 1;
      }
      end_turn(p);
      return threshold_check(p, a, d, h);
    case 36:
      turn_lock(p) = 2;
      player_motion_update(p);
      if (mp->frame < 30.0f) {
        if (gap(a, p->facing) > 64) return 1;
        end_turn(p);
        reblend(p, 4);
        return 0;
      }
      end_turn(p);
      return 0;
    case 52:
      p->move_angle = last_move_angle(p) = p->facing;
      return 0;
    case 104: case 107: case 274: case 282: case 706:
      last_move_angle(p) = p->stored_direction;
      end_turn(p);
      return 0;
    case 714: case 715: case 716: case 717: case 718: case 719: case 720:
      return 0;
    case 108: case 111: case 183:
      last_move_angle(p) = p->move_angle;
      return 0;
    case 182:
      // Before its window opens motion 182 cannot be broken off by a new turn, however far the
      // wanted direction has moved.
      if (mp->frame < 2.0f * record_window_start_half(motion_record(m))) return 0;
      return threshold_check(p, a, d, h);
    case 184:
      turn_lock(p) = 2;
      facing_by_turn_step(p, false);
      player_motion_step(p);
      // Motion 184 ends with the travel direction set to the facing and the mirror flipped, so the
      // motion that follows starts on the other foot side of the same heading.
      if (finished(p)) {
        play_next_motion(mp);
        reblend(p, 6);
        p->move_angle = last_move_angle(p) = p->facing;
        mp->mirror ^= 1;
        end_turn(p);
        return 0;
      }
      return 1;
    // These four share the turning and the step and differ in how they end. 185 is the first half
    // of the follow turn and passes to continue_follow_turn, which starts 186 or 184; 186 and 187
    // run until finished, and 189 is cut at frame 18.
    case 185: case 186: case 187: case 189:
      turn_lock(p) = 2;
      facing_by_turn_step(p, true);
      player_motion_step(p);
      if (m == 185) {
        if (finished(p)) continue_follow_turn(p);
        return 1;
      }
      if (m == 186) {
        if (!finished(p)) return 1;
        play_next_motion(mp);
        reblend(p, 6);
        p->move_angle = last_move_angle(p) = p->facing;
        end_turn(p);
        return 0;
      }
      if (m == 187) {
        if (mp->played >= 8 && gap(p->move_angle, a) >= 32) return 0;
        if (!finished(p)) return 1;
        play_next_motion(mp);
        p->move_angle = last_move_angle(p) = p->stored_direction;
        end_turn(p);
        return 0;
      }
      if (mp->frame < 18.0f) return 1;
      play_next_motion(mp);
      reblend(p, 4);
      last_move_angle(p) = a;
      end_turn(p);
      return 0;
    case 188:
      last_move_angle(p) = p->stored_direction;
      if (!turn_lock(p)) return 0;
      // The lock is raised by one here, not set to 2 as in the other rows. If it has reached 0,
      // this row only keeps the travel direction and gives the frame back.
      turn_lock(p) = static_cast<std::uint8_t>(turn_lock(p) + 1);
      // For a turn started by start_run_turn, locomotion_angle holds the direction to the ball and
      // stored_direction the old run. The body therefore comes round to the ball while he still
      // travels the old way, and after frame 14 the facing becomes the travel direction.
      if (mp->frame < 20.0f) step_facing_to_target(p, p->locomotion_angle, true);
      player_motion_step(p);
      if (mp->frame <= 14.0f) return 1;
      reblend(p, 4);
      last_move_angle(p) = p->facing;
      end_turn(p);
      return 0;
    case 192:
      turn_lock(p) = 2;
      if (finished(p)) {
        start(p, 0, 0);
        reblend(p, 4);
        end_turn(p);
        last_move_angle(p) = p->stored_direction;
        return 0;
      }
      facing_by_turn_step(p, true);
      player_motion_step(p);
      // Half-way round, the ball crossing behind him: a slide at its owner.
      if (motion_at_frame(mp, kTurnSlideFrame)) try_start_sliding_challenge(p, 1);
      return 1;
    case 200:
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      if (!finished(p) && p->speed > 1024) return 1;
      start(p, 0, 0);
      reblend(p, 4);
      p->move_angle = last_move_angle(p) = p->stored_direction;
      end_turn(p);
      return 0;
    case 276:
      if (mp->frame > end2) {
        // A quarter turn from the travel direction, on the side given by the mirror. The body is
        // aimed there with a lean of 4096, 22.5 degrees, toward the ball predicted ahead, so he
        // slows down side-on while watching it.
        const std::uint16_t across = a16(mp->mirror ? p->move_angle - 0x4000 : p->move_angle + 0x4000);
        p->facing = toward_scaled(toward(angle_to_ball_point(p, E(4)), across, 4096), p->facing, 4096);
        return decay_to_stand(p, true);
      }
      return threshold_check(p, a, d, h);
    case 288:
      turn_lock(p) = 2;
      player_motion_step(p);
      // start_run_turn stored the wanted angle in locomotion_angle. While the present one stays
      // within 40 of it, motion 288 plays to its end; a larger change breaks it off and is
      // measured against the threshold.
      if (gap(p->locomotion_angle, a) < 40) {
        if (!finished(p)) return 1;
        play_next_motion_blended(mp);
        mp->mirror ^= 1;
        p->move_angle = last_move_angle(p) = p->facing;
        end_turn(p);
        return 0;
      }
      reblend(p, 4);
      end_turn(p);
      return threshold_check(p, a, d, h);
    case 289:
      turn_lock(p) = 2;
      player_motion_step(p);
      if (mp->frame >= 11.0f && gap(p->stored_direction, a) >= 64) {
        end_turn(p);
        reblend(p, 4);
        return threshold_check(p, a, d, h);
      }
      if (!finished(p)) return 1;
      play_next_motion_blended(mp);
      mp->mirror ^= 1;
      p->move_angle = last_move_angle(p) = p->stored_direction;
      end_turn(p);
      return 0;
    case 295:
      turn_lock(p) = 2;
      player_motion_step(p);
      if (finished(p)) {
        play_next_motion(mp);
        end_turn(p);
        return 0;
      }
      // Motion 295 cannot be broken off in its first 8 frames, and later only when the wanted
      // angle is 56 or more from the one it was started for.
      if (gap(p->locomotion_angle, a) < 56 || mp->frame < 8.0f) return 1;
      reblend(p, 4);
      end_turn(p);
      return threshold_check(p, a, d, h);
    case 300: case 421:
      if (turn_lock(p)) return decay_to_stand(p, false);
      return threshold_check(p, a, d, h);
    case 303:
      p->facing = toward_scaled(p->stored_direction, p->facing, 4096);
      turn_lock(p) = 2;
      player_motion_step(p);
      // The first frames keep the old travel direction while the body turns; after frame 4 the run
      // takes the stored direction at once.
      if (mp->frame > 4.0f) p->move_angle = p->stored_direction;
      if (finished(p)) {
        end_turn(p);
        // The flipped mirror is worked out before start and written after it, so the result does
        // not depend on what start does to the mirror. The same pattern is used wherever a side
        // has to survive a change of motion.
        const int mirror = mp->mirror ^ 1;
        start(p, 285, 6);
        mp->mirror = static_cast<std::uint8_t>(mirror);
        reblend(p, 4);
        return 0;
      }
      return 1;
    case 422:
      if (turn_lock(p)) {
        reduce_player_speed(p, 1024);
        if (p->speed == 0) {
          end_turn(p);
          return 0;
        }
        return 1;
      }
      return threshold_check(p, a, d, h);
    case 693:
      turn_lock(p) = 2;
      if (finished(p)) {
        play_next_motion(mp);
        reblend(p, 4);
        end_turn(p);
        return 0;
      }
      player_motion_step(p);
      if (mp->mirror == side(p->facing - a) && gap(p->locomotion_angle, a) < 48) {
        p->stored_direction = a;
        set_turn_rate_for_motion(p, a);
        return 1;
      }
      // With the target lost, the turn still goes on while the body is 48 or more from the wanted
      // angle and the motion is before frame 36. After that the figure is released with a short
      // hold on his mode.
      if (gap(p->facing, a) >= 48 && mp->frame < 36.0f) return 1;
      end_turn(p);
      p->chase_word_a = 4;
      mode_hold(p) = 1;
      return threshold_check(p, a, d, h);
    case 695: case 698:
      turn_lock(p) = 2;
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      if (finished(p)) {
        end_turn(p);
        if (m == 695) {
          play_next_motion(mp);
          reblend(p, 6);
        } else {
          set_motion_at_ratio(mp, 692, 8000);
          reblend(p, 4);
        }
        return 1;
      }
      // 695 measures the change from the direction it is turning to, 698 from locomotion_angle.
      // Both need it to stay under 33.
      if (follow_wanted(p, a, m == 695 ? p->stored_direction : p->locomotion_angle, 33)) return 1;
      end_turn(p);
      if (m == 695) reblend(p, 6);
      return threshold_check(p, a, d, h);
    case 697:
      turn_lock(p) = 2;
      player_motion_step(p);
      if (finished(p)) {
        end_turn(p);
        play_next_motion(mp);
        change_motion_blended(mp, 692, mp->frame);
        reblend(p, 6);
        return 1;
      }
      if (mp->frame <= 8.0f) return 1;
      if (follow_wanted(p, a, p->locomotion_angle, 48)) return 1;
      end_turn(p);
      return threshold_check(p, a, d, h);
    case 699: {
      turn_lock(p) = 2;
      const auto by = static_cast<std::int32_t>(mp->rate);
      p->facing = a16(mp->mirror ? p->facing - by : p->facing + by);
      player_motion_step(p);
      if (finished(p)) {
        play_next_motion(mp);
        end_turn(p);
        return 0;
      }
      if (gap(a, p->facing) > 64) return 1;
      end_turn(p);
      reblend(p, 4);
      return 0;
    }
    case 700:
      if (!finished(p)) return 1;
      play_next_motion_blended(mp);
      return 0;
    case 707:
      player_motion_update(p);
      if (mp->frame < 5.0f) return 1;
      return threshold_check(p, a, d, h);
    case 922:
      turn_lock(p) = 2;
      facing_by_turn_step(p, true);
      player_motion_step(p);
      // At frame 20 the turn passes into motion 276 at frame 16, mirrored, with the travel
      // direction set to the stored one. The row for 276 then carries on or slows him to a stand.
      if (mp->frame >= 20.0f) {
        const int mirror = mp->mirror ^ 1;
        start(p, 276, 16);
        mp->mirror = static_cast<std::uint8_t>(mirror);
        p->move_angle = last_move_angle(p) = p->stored_direction;
        reblend(p, 8);
        end_turn(p);
        return 0;
      }
      if (motion_at_frame(mp, 12)) {
        // The second part is quickened by 1.3 in both turning and playing, which keeps the body in
        // time with the motion. After the 0.8 given at the start, the rate becomes 1.04 times the
        // normal one.
        p->turn_step = static_cast<std::uint16_t>(p->turn_step * 13 / 10);
        mp->rate *= 1.3f;
      }
      return 1;
    default:
      return threshold_check(p, a, d, h);
  }
}

// The numbered branches are tried in order and the first that fits decides. Here g is the change
// of direction found by the caller, c how far the body is turned from the run, and dd how far the
// ball lies from the run. A result of 0 leaves the frame to the caller, though speed or angles may
// already have been changed.
int start_run_turn(MatchPlayer* p, std::uint16_t a, std::uint32_t g, std::int32_t d) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t ba = p->ball_angle;
  const std::uint32_t c = dist(p->move_angle, p->facing);
  const std::uint32_t dd = dist(ba, p->move_angle);
  // 1. Too slow for a running turn: stop and take the new direction.
  if (p->speed < 2048) {
    p->speed = 0;
    p->move_angle = last_move_angle(p) = a;
    end_turn(p);
    return 0;
  }
  if (mp->motion_id == 707) {
    player_motion_update(p);
    turn_lock(p) = 2;
    return 1;
  }
  // 2.
  const int from_run = start_turn_from_run(p, ba, a);
  // 255 means that the present run should simply go on, so no later branch is tried. 0 means that
  // the listed motions gave no answer and the search continues here.
  if (from_run == 255) return 0;
  if (from_run) {
    p->stored_direction = a;
    return 1;
  }
  // 3.
  if (gap(p->facing, p->move_angle) > 39 && g < 64) return 0;
  // 4. Ball behind the run.
  if (dd > 0x5fff) {
    // Turns back to a ball behind him. Near the ball the choice is 188 at speed or 189 when
    // slower; far from it, 187 when slow or 183 when fast. The level of 4864 divides fast from
    // slow in both cases.
    auto back_turn = [&](bool far_from_ball) {
      apply_turn_motion_step(p);
      if (!far_from_ball) {
        const bool fast = mp->motion_id == 693 || p->speed >= level(p, 4864);
        start(p, fast ? 188 : 189, 0);
      } else {
        start(p, p->speed < level(p, 4864) ? 187 : 183, 4);
      }
      reblend(p, 6);
      p->stored_direction = p->move_angle;
      p->locomotion_angle = ba;
      // The difference wraps in 16 bits, so above 0x8000 the ball is the shorter way round on the
      // negative side. A ball at 0x1000 with a facing of 0x3000 gives 0xe000, and the motion is
      // mirrored.
      mp->mirror = ((ba - p->facing) & 0xffffu) > 0x8000u ? 1 : 0;
      turn_lock(p) = 3;
      set_turn_rate_for_motion(p, ba);
    };
    if (c <= 8192 && gap(p->facing, ba) > 64) {
      back_turn(d >= 0x40000);
      return 1;
    }
    if (c <= 8192) {
      p->stored_direction = ba;
      if (mp->motion_id == 1) start(p, 1, 2 * record_window_end_half(motion_record(1)));
      else start(p, 2, 49);
      reblend(p, 6);
      // Part of the speed goes at once, and the lock set below makes the rows of motions 1 and 2
      // go on braking. The floor keeps a slow run from getting a negative speed.
      p->speed -= 1024;
      if (p->speed < 0) p->speed = 0;
      turn_lock(p) = 3;
      return 1;
    }
    if (gap(p->move_angle, ba) >= 96 && gap(p->facing, ba) >= 64) {
      apply_turn_motion_step(p);
      const bool fast = mp->motion_id == 693 || p->speed >= level(p, 4864);
      start(p, fast ? 188 : 189, 0);
      reblend(p, 6);
      p->stored_direction = p->move_angle;
      p->locomotion_angle = ba;
      mp->mirror = ((ba - p->facing) & 0xffffu) > 0x8000u ? 1 : 0;
      turn_lock(p) = 3;
      set_turn_rate_for_motion(p, ba);
      return 1;
    }
    // A slower run joins motion 288 further in: 4352 gives frame 4, 3328 gives 1024 / 256 + 4 = 8,
    // and 2048 would give 13 but is held at 10.
    const int frame = p->speed <= 4352 ? std::min((4352 - p->speed) / 256 + 4, 10) : 4;
    start(p, 288, frame);
    reblend(p, 8);
    p->facing = ba;
    p->locomotion_angle = a;
    p->move_speed = p->speed;
    turn_lock(p) = 3;
    return 1;
  }
  // 5. Ball ahead of the run.
  if (dd < 0x1801) {
    const std::uint16_t m = mp->motion_id;
    // Motion 422 only brakes while its lock is set, so setting the lock is enough to stop him
    // without restarting the motion.
    if (m == 422) {
      turn_lock(p) = 4;
      return 1;
    }
    if (m == 285) {
      start(p, 289, 4);
      reblend(p, 4);
      return 1;
    }
    if (m == 420 || m == 643) {
      start(p, 422, 10);
      reblend(p, 4);
      turn_lock(p) = 4;
      return 1;
    }
    p->move_speed = p->speed;
    if (p->speed > level(p, 6400)) {
      start(p, 36, 4);
      reblend(p, 4);
      p->stored_direction = a;
      turn_lock(p) = 3;
      return 1;
    }
    const bool slow = p->speed < level(p, 4352);
    // A wanted direction 32 to 80 away from the ball gets the short motion 700. It is left out
    // when 700 is already playing, so that the motion does not restart itself.
    if (m != 700 && gap(ba, a) >= 32 && gap(ba, a) <= 80) {
      const int mirror = side(a - p->facing);
      start(p, 700, slow ? 4 : 0);
      mp->mirror = static_cast<std::uint8_t>(mirror);
      p->stored_direction = a;
      reblend(p, 4);
      return 1;
    }
    const int mirror = side(ba - a);
    start(p, 699, slow ? 8 : 2);
    mp->mirror = static_cast<std::uint8_t>(mirror);
    reblend(p, 4);
    p->stored_direction = a;
    turn_lock(p) = 3;
    p->turn_step = turn_step_over(0x8000, motion_length(699) - 1);
    return 1;
  }
  // 6. Ball to the side: a turn after the ball by the player's sharpness.
  if (c <= 8192) {
    // The mean of sharpness and form is the chance given to the random test. For 80 and 60 it is
    // 70; with a contact mark of 2 the second test uses 70 - 16 + 30 = 84.
    const std::int32_t sharp = (static_cast<std::int32_t>(p->sharpness) + p->form_value) / 2;
    // The draw stands last in each condition, so a random number is used up only when the angle
    // and speed already qualify. Moving it forward would shift the later results of the random
    // sequence.
    const bool quick = g > 59 && p->speed > p->top_speed - 256 && !match_random_chance(sharp);
    const bool hard = !quick && g > 63 && p->speed >= level(p, 5376) &&
                      !match_random_chance(sharp - 8 * p->contact_mark + 30);
    if (quick || hard) {
      const std::uint16_t m = mp->motion_id;
      if (m != 182 && m != 198) mp->mirror = ((ba - p->move_angle) & 0xffffu) > 0x8000u ? 1 : 0;
      std::uint16_t next = 922;
      // From 276 or 287 the turn goes straight to 295. Other motions first offer the follow turn,
      // and 922 is used only when that refuses.
      if (m == 276 || m == 287) next = 295;
      else if (start_follow_turn(p)) return 1;
      const int mirror = mp->mirror;
      start(p, next, 0);
      mp->mirror = static_cast<std::uint8_t>(mirror);
      p->move_speed = p->speed;
      p->stored_direction = a;
      turn_lock(p) = 3;
      if (next == 295) {
        // 295 turns to where the ball will be, not to the wanted angle. The wanted angle goes into
        // locomotion_angle, where the row for 295 checks whether it still holds.
        p->stored_direction = angle_to_ball_point(p, E(4));
        reblend(p, 6);
        mp->rate *= 0.8f;
        mp->mirror = static_cast<std::uint8_t>(side(p->move_angle - p->facing));
        p->locomotion_angle = a;
      } else {
        reblend(p, 4);
        // A quarter turn spread over the motion and slowed by the same 0.8 as its rate. With a
        // length of 33 this is 16384 / 32 = 512, then 409 a frame.
        p->turn_step = static_cast<std::uint16_t>(static_cast<float>(turn_step_over(0x4000, motion_length(922) - 1)) * 0.8f);
        mp->rate *= 0.8f;
      }
      return 1;
    }
  }
  // 7. Otherwise.
  if (mp->motion_id == 1) {
    p->stored_direction = ba;
    start(p, 1, 40);
    turn_lock(p) = 3;
  }
  const std::uint16_t m = mp->motion_id;
  const std::uint16_t across = a16(mp->mirror ? p->move_angle - 0x4000 : p->move_angle + 0x4000);
  if (is(m, {276, 284, 286, 287, 420})) {
    p->stored_direction = a;
    p->facing = toward_scaled(across, p->facing, 4096);
    // When the wanted direction is within 16 of the run he only turns his body to the ball, by
    // 303. Otherwise 295 is used, provided that the body is already within 47 of the ball.
    if (gap(p->move_angle, a) <= 16) {
      start(p, 303, 0);
      p->stored_direction = ba;
      mp->mirror = static_cast<std::uint8_t>(side(p->move_angle - ba));
      p->move_speed = p->speed;
    } else {
      if (gap(p->facing, ba) > 47) return 0;
      start(p, 295, 2);
      p->stored_direction = angle_to_ball_point(p, E(4));
      p->locomotion_angle = a;
      mp->mirror = static_cast<std::uint8_t>(side(p->move_angle - p->facing));
      // The motion's frames are first converted to played frames by its rate, so a slower motion
      // gets a smaller step and the quarter turn still fills it.
      p->turn_step = turn_step_over(0x4000, frames_to_cover(static_cast<float>(motion_length(295) - 2), mp->rate) + 1);
    }
    reblend(p, 4);
    turn_lock(p) = 3;
    return 1;
  }
  if (m == 421) {
    p->facing = toward_scaled(across, p->facing, 4096);
    mp->mirror = static_cast<std::uint8_t>(side(p->move_angle - ba));
    // The motion jumps to the end of its window, and with the lock set its row slows him down from
    // the next frame.
    mp->frame = static_cast<float>(motion_window_end(421));
    reblend(p, 4);
    turn_lock(p) = 3;
    return 1;
  }
  if (p->speed > level(p, 6912)) {
    // The side is taken from the ball, except when 198 is playing and the ball is almost straight
    // behind the run. There either side would do, and the present mirror is kept.
    if (!(m == 198 && gap(p->move_angle, ba) >= 122)) mp->mirror = static_cast<std::uint8_t>(side(p->move_angle - ba));
    const int mirror = mp->mirror;
    start(p, 192, 0);
    mp->mirror = static_cast<std::uint8_t>(mirror);
    p->stored_direction = a;
    p->move_speed = p->speed;
    turn_lock(p) = 3;
    p->turn_step = turn_step_over(0x4000, frames_to_cover(static_cast<float>(motion_length(192) - 2), mp->rate) + 1);
    return 1;
  }
  if (m == 0 || m == 423) return 0;
  if (gap(ba, a) <= 32 && g <= 96) {
    if (gap(p->facing, ba) > 31) return 0;
    start(p, 303, 0);
    mp->mirror = static_cast<std::uint8_t>(side(p->move_angle - ba));
    p->stored_direction = ba;
    reblend(p, 4);
    p->move_speed = p->speed;
    turn_lock(p) = 3;
    return 1;
  }
  if (gap(ba, p->facing) <= 48 && g >= 48 && g <= 80) {
    const int mirror = side(a - p->facing);
    start(p, 700, p->speed < level(p, 4352) ? 4 : 0);
    mp->mirror = static_cast<std::uint8_t>(mirror);
    p->stored_direction = a;
    reblend(p, 4);
    return 1;
  }
  // The turn for whatever is left. The body is first swung by up to 0x3000, 67.5 degrees, toward
  // the predicted ball, so that 295 does not start with him facing far away from it.
  start(p, 295, 0);
  p->facing = toward(angle_to_ball_point(p, E(4)), p->facing, 0x3000);
  mp->mirror = static_cast<std::uint8_t>(side(p->move_angle - ba));
  set_turn_rate_for_motion(p, p->stored_direction);
  p->locomotion_angle = a;
  reblend(p, 6);
  turn_lock(p) = 3;
  return 1;
}

// Handles the listed run motions only. c is the angle between ball and wanted direction, q between
// ball and run, and e between wanted and last travel direction. It returns 1 with a motion
// started, 0 for no decision, or 255 to keep running.
int start_turn_from_run(MatchPlayer* p, std::uint16_t ba, std::uint16_t a) {
  MotionPlayer* mp = motion_of_player(p);
  if (!is(mp->motion_id, {193, 276, 283, 284, 285, 286, 287, 290, 291, 292, 293, 294, 296, 297, 298, 299, 300,
                                 301, 420, 421, 422, 700, 978}))
    return 0;
  const std::uint32_t c = gap(ba, a);
  const std::uint32_t q = gap(ba, p->move_angle);
  const std::uint32_t e = gap(a, last_move_angle(p));
  if (c >= 80) {
    if (q > 32) {
      start(p, 282, 0);
      p->move_speed = p->speed;
    } else {
      start(p, 289, 4);
    }
    reblend(p, 4);
    return 1;
  }
  if (c < 32 && q >= 32 && q <= 96) {
    // 303 turns the body to the ball, so it is refused unless the body is already within 31 of it.
    // The 0 lets start_run_turn look for another motion.
    if (gap(p->facing, ba) >= 32) return 0;
    start(p, 303, 0);
    p->stored_direction = ba;
    p->move_speed = p->speed;
    reblend(p, 4);
    return 1;
  }
  if (c >= 32 && e >= 96) {
    start(p, 295, 4);
    p->stored_direction = angle_to_ball_point(p, E(4));
    p->locomotion_angle = a;
    reblend(p, 4);
    mp->mirror = static_cast<std::uint8_t>(side(p->move_angle - p->facing));
    return 1;
  }
  // A change of up to 80 is left to the present run. A larger one that fitted no test above goes
  // on to the caller's other branches.
  return e <= 80 ? 255 : 0;
}

bool start_follow_turn(MatchPlayer* p) {
  // The follow turn needs a ball owner, a role below 22 and the ball within 896 units, whose
  // square is 0xc4000. All tests come before the first change, so on false the motion is untouched
  // and the caller can start another.
  if (g_ball_play.ball_owner == 0 || p->role >= 22 || p->ball_dist_sq > 0xc4000u) return false;
  const MatchPlayer& carrier = player_by_id(g_ball_play.ball_owner);
  // The carrier's speed is measured against a level scaled by the chasing player, not by the
  // carrier himself.
  if (carrier.speed < level(p, 3328)) return false;
  MotionPlayer* mp = motion_of_player(p);
  start(p, 185, 0);
  reblend(p, 4);
  mp->mirror = ((angle_to_ball_point(p, 0) - p->move_angle) & 0xffffu) > 0x8000u ? 1 : 0;
  p->move_speed = p->speed;
  turn_lock(p) = 3;
  p->turn_step = turn_step_over(0x8000, motion_length(185) - 1);
  return true;
}

void continue_follow_turn(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  // Aims at the ball 8 frames ahead. The side test takes its operands in the opposite order from
  // follow_wanted, so the two must not be merged without turning one round.
  const std::uint16_t b = angle_to_ball_point(p, 8);
  const int mirror = mp->mirror;
  std::uint16_t next = 186;
  if (mirror == side(b - p->facing)) {
    facing_by_turn_step(p, false);
    next = 184;
  }
  start(p, next, 0);
  mp->mirror = static_cast<std::uint8_t>(mirror);
  // The turn is held between 7281 and 15473, about 40 and 85 degrees. With a motion of 30 frames
  // that gives 260 to 552 a frame, so a ball almost straight ahead still turns him visibly.
  const std::uint32_t turn = std::clamp<std::uint32_t>(dist(p->facing, b), 7281, 15473);
  p->turn_step = turn_step_over(turn, motion_length(next) - 2);
}
