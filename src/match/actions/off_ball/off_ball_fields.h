// The off-ball states' names for the shared work fields of their MatchPlayer
// record (easing off, the post guard, the move to the target point and the
// walks). Each line says what other names the same bytes carry in the other
// families. Not for use outside src/match/actions/off_ball.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace off_ball_fields {

// The pace penalty c of the speed limits (speed_cap); the keeper's
// pace_penalty.
inline std::int32_t pp(const MatchPlayer* p) { return p->speed_cap; }
// z of the post guard's station (action_param_c); the keeper's target z,
// the carry pass_run_frames, the kick entry_speed, reception_kind and
// strength_code, the receive challenge_speed, meet_x and receive_mode.
inline std::int32_t& station_z(MatchPlayer* p) { return p->action_param_c; }
// The turn lock of the move to the target (locomotion_timer); the carry
// run_mode_timer, the motion turn_lock, the receive stride_timer.
inline std::uint8_t& timer_d(MatchPlayer* p) { return p->locomotion_timer; }
// The settling time of a stand (first_touch_timer); the carry
// follow_up_delay, the motion run_hold.
inline std::uint8_t& timer_b(MatchPlayer* p) { return p->first_touch_timer; }
// The walk's step state (chase_word_b); the motion run_phase.
inline std::uint16_t& walk_state(MatchPlayer* p) { return p->chase_word_b; }

}  // namespace off_ball_fields
