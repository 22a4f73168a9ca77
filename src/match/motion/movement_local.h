// Private helpers of the movement code (locomotion, running turns, the
// motion-driven step and the shared movement routines): the notation those
// rules are written in.
//
//   level(p, N)   the speed level N - 12k, k the figure's fatigue
//   E(n)          n frames at 60 Hz as logic frames (ScaledFrameTable)
//   side(x)       1 when the 16-bit difference x is at most 0x8000, else 0
//   gap, dist     angle_gap (0..128) and angle_distance (0..0x8000)
//
// The countdowns of the figure record go by their record order: the first
// (busy_frames) is timer_a, the second (first_touch_timer) the run hold
// timer_b, the third (second_touch_timer) the command hold timer_c, the
// fourth (locomotion_timer) the turn lock timer_d.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "match/core/match_shorthands.h"
#include "match/motion/motion_fields.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace movement {

inline std::int32_t level(const MatchPlayer* p, std::int32_t n) { return n - 12 * static_cast<std::int32_t>(p->fatigue); }
inline std::int32_t E(int n) { return scaled_frames(n); }
inline int side(std::uint32_t x) { return (x & 0xffffu) <= 0x8000u ? 1 : 0; }
// side of the difference x - y: 1 when x lies at most a half turn on from y.
using match_shorthands::side_of;
inline std::uint32_t gap(std::uint32_t a, std::uint32_t b) { return angle_gap(a, b); }
inline std::uint32_t dist(std::uint32_t a, std::uint32_t b) {
  return angle_distance(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b));
}
using match_shorthands::a16;
inline std::uint16_t toward(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return a16(turn_angle_toward(target & 0xffffu, current & 0xffffu, step));
}
inline std::uint16_t toward_scaled(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return a16(turn_angle_toward_scaled(target & 0xffffu, current & 0xffffu, step));
}

// The figure's motion player; a shared idle one for a figure without one, so
// the rules never reach through a null pointer.
MotionPlayer* motion_of_player(MatchPlayer* p);
inline std::uint16_t motion_id_of(MatchPlayer* p) { return motion_of_player(p)->motion_id; }
inline float frame_of(MatchPlayer* p) { return motion_of_player(p)->frame; }
inline int whole_frame(MatchPlayer* p) { return static_cast<int>(motion_of_player(p)->frame); }
// True when the motion id m is one of the listed ids.
using match_shorthands::is;
// The figure's motion player starts motion id at the given frame.
inline void start(MatchPlayer* p, std::uint16_t id, int frame) {
  set_motion(motion_of_player(p), id, static_cast<std::uint8_t>(frame));
}
// The same, then blended into by reblend_motion with the given blend.
inline void start(MatchPlayer* p, std::uint16_t id, int frame, int blend) {
  MotionPlayer* mp = motion_of_player(p);
  set_motion(mp, id, static_cast<std::uint8_t>(frame));
  reblend_motion(mp, blend);
}
// The figure's motion has played to its end.
inline bool finished(MatchPlayer* p) { return motion_finished(motion_of_player(p)); }

using motion_fields::mode_hold;
using motion_fields::run_hold;
using motion_fields::turn_lock;

// Steps the facing toward the turn target by the turn step (minus-wise: -step
// with the mirror clear, +step with it set; plus-wise the other way), ending
// on the target once within a step.
void step_facing_to_target(MatchPlayer* p, std::uint16_t target, bool plus_wise);
// The facing moves by the turn step with the mirror (+ when clear) or
// against it.
void facing_by_turn_step(MatchPlayer* p, bool with_mirror);

// The player touched the ball last (the newest touch history entry).
bool is_last_toucher(const MatchPlayer* p);
// Frames since the ball was last touched (the tactics tick counts them).
float frames_since_touch();

}  // namespace movement
