// The off-ball states' names for the shared work fields of their MatchPlayer
// record (easing off, the post guard, the move to the target point and the
// walks). Each line says what other names the same bytes carry in the other
// families. Not for use outside src/match/actions.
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

// The names the escort run (state 69) gives to the shared fields.
namespace escort_fields {
// How the escort point is found: 0 the marking position, 1 beside the ball's
// meeting point on the player's own bearing, 2 beside the team-mate, 3 and 4
// beside the meeting point across the team-mate's run (state_bytes[0]; the
// shared challenge_mode and move_kind).
inline std::uint8_t& escort_mode(MatchPlayer* p) { return p->state_bytes[0]; }
// The escorted team-mate's action state when the escort began (word 0).
inline std::int32_t& escorted_state(MatchPlayer* p) { return p->action_param_a; }
// The meeting point used in modes 1, 3 and 4 (words 1 and 2; word 2 is the
// station_z above).
inline std::int32_t& escort_point_x(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& escort_point_z(MatchPlayer* p) { return p->action_param_c; }
}  // namespace escort_fields
