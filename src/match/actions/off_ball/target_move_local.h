// Private helpers of the off-ball move to the target point (action state 7):
// the wanted speed W, the alternating refresh of the bearing to the target
// and the watch angle, the distance bands of the target and the motion
// shorthands the sub-states share. Only the state-7 files include it.
//
// Words of the figure record this state uses under its own names:
//   W             action_param_a, the wanted speed
//   cached w      the low 16 bits of action_param_d
//   watch angle O aim_angle_c
//   step_word     run_base_angle, the move angle the run steps keep
//   command_word  held_command_bits, cleared when he stops at the target
//   timer_b       first_touch_timer (the settling time of a stand)
//   timer_d       locomotion_timer (the turn lock; no body challenge
//                 while it runs)
//   bearing hold  state_bytes[4], the shuffle's count-down before the
//                 bearing to the target is refreshed again
#pragma once

#include <cstdint>

#include "match/core/match_shorthands.h"
#include "match/actions/off_ball/off_ball_fields.h"
#include "match/actions/shared/action_local.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/motion/movement_local.h"

namespace target_move {

using movement::level;
using movement::side;

// The run command bit: while held, W is full pace and a sprint may start.
using match_shorthands::kDashCommand;

// chase_word_a: the run-turn code of sub-state 1.
inline constexpr std::uint16_t kCodeChooseAgain = 128;
inline constexpr std::uint16_t kCodeStartPlaying = 255;

inline MotionPlayer* mp_of(MatchPlayer* p) { return movement::motion_of_player(p); }
inline std::uint16_t motion(MatchPlayer* p) { return mp_of(p)->motion_id; }
inline float frame(MatchPlayer* p) { return mp_of(p)->frame; }
using movement::finished;
inline bool mirrored(MatchPlayer* p) { return mp_of(p)->mirror != 0; }
inline void set_mirror(MatchPlayer* p, int m) { mp_of(p)->mirror = static_cast<std::uint8_t>(m != 0); }
inline void invert_mirror(MatchPlayer* p) { mp_of(p)->mirror ^= 1u; }
using movement::start;
inline void blend_to(MatchPlayer* p, std::uint16_t id) { change_motion_blended(mp_of(p), id, frame(p)); }
inline void rate_x(MatchPlayer* p, float f) { mp_of(p)->rate *= f; }
// Twice the loop-window start of the current motion.
inline float loop_start(MatchPlayer* p) {
  return 2.0f * static_cast<float>(record_window_start_half(motion_record(motion(p))));
}

// The wanted speed: full pace while the run command is held.
inline std::int32_t W(const MatchPlayer* p) {
  return (p->command_bits & kDashCommand) != 0 ? level(p, 6400) : p->action_param_a;
}
using off_ball_fields::timer_b;
using off_ball_fields::timer_d;
inline std::uint16_t cached_bearing(const MatchPlayer* p) { return static_cast<std::uint16_t>(p->action_param_d & 0xffff); }
inline void cache_bearing(MatchPlayer* p, std::uint16_t w) {
  p->action_param_d = static_cast<std::int32_t>((static_cast<std::uint32_t>(p->action_param_d) & 0xffff0000u) | w);
}

// The distance bands of the squared distance S to the target.
inline bool near(std::uint32_t s) { return s < 0x4000; }
inline bool close(std::uint32_t s) { return s < 0x90000; }
inline bool inside(std::uint32_t s) { return s < 0x24001; }

using match_shorthands::fps;
inline std::uint8_t ts(int n) { return static_cast<std::uint8_t>(action_local::st(n)); }

// A sprint may start from a straight, fast run well away from the target.
inline bool sprint_ready(const MatchPlayer* p, std::uint32_t s, std::uint16_t w) {
  return p->move_angle == p->facing && !inside(s) && action_local::gap(p->move_angle, w) <= 10 &&
         p->speed >= level(p, 5376);
}

struct Bearings {
  std::uint16_t w;  // bearing to the target
  std::uint16_t o;  // watch angle
};
// On frames where (frame counter XOR id) is odd the watch angle is refreshed
// from the ball angle and the cached bearing is used; on the others the
// bearing is recomputed and cached.
Bearings refresh_bearings(MatchPlayer* p);
// The squared distance at which a standing player sets off again.
bool target_moved_off(const MatchPlayer* p, std::uint32_t s);
bool arrived(const MatchPlayer* p, std::uint32_t s);

// Sub-states 1, 23, 64 and 128: the runs.
void moving(MatchPlayer* p, std::uint32_t s);
void turning_run_start(MatchPlayer* p, std::uint32_t s);
void running_on(MatchPlayer* p, std::uint32_t s);
void recovering(MatchPlayer* p, std::uint32_t s);
// Sub-state 13: after a walk start.
void after_walk_start(MatchPlayer* p);

}  // namespace target_move
