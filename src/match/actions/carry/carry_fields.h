// The carry states' names for the shared work fields of their MatchPlayer
// record (standing and running with the ball, their touches, the skill moves
// and the stick gestures). Each entry says what other names the same bytes
// carry in the other families. Not for use outside src/match/actions.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace carry_fields {

// The facing the standing and running states turn to (wanted_angle).
inline std::uint16_t& wanted_facing(MatchPlayer* p) { return p->wanted_angle; }
// The second aim field: the challenger's id in the shielding, the planned
// direction of a touch in the running states (aim_angle_b); the receive
// meet_kind and play_angle.
inline std::uint16_t& aim_field(MatchPlayer* p) { return p->aim_angle_b; }
// aim_angle_c; the contest and receive action_factor, the keeper's shot
// alert, the kick contact_frame and third_aim.
inline std::uint16_t& third_aim(MatchPlayer* p) { return p->aim_angle_c; }
// chase_angle; the contest turn_target.
inline std::uint16_t& last_ball_angle(MatchPlayer* p) { return p->chase_angle; }
// The move angle of the last frame of the run (run_base_angle); the motion
// last_move_angle.
inline std::uint16_t& exit_angle(MatchPlayer* p) { return p->run_base_angle; }
// The action kind byte, 1 standing without the ball, 3 with it ...
// (collision_class); the kick action_kind, the receive ball_contact_mode.
inline std::uint8_t& action_kind(MatchPlayer* p) { return p->collision_class; }
// state_bytes[2], the power gauge; the receive power_gauge.
inline std::uint8_t& power_gauge(MatchPlayer* p) { return p->state_bytes[2]; }
// state_bytes[1]; the keeper's claim_allowed, the receive contest_mode.
inline std::uint8_t& turn_request(MatchPlayer* p) { return p->state_bytes[1]; }
// state_bytes[5]: motion_busy in the running states, move_frames in the skill
// moves; the contest turn_lock_frames, the kick run_frames and trap_flag,
// the receive kick_count and move_frames, the shared receive_hold.
inline std::uint8_t& motion_busy(MatchPlayer* p) { return p->state_bytes[5]; }
inline std::uint8_t& move_frames(MatchPlayer* p) { return p->state_bytes[5]; }
// state_bytes[3], the skill moves' touch count; the contest hold_frames, the
// keeper_timer, the kick wait_count and window_start, the receive
// meeting_frames.
inline std::uint8_t& touch_count(MatchPlayer* p) { return p->state_bytes[3]; }
// The keeper's walk byte of state 130 (state_bytes[0]); the keeper_mode, the
// kick request, the receive move_kind, the shared challenge_mode.
inline std::uint8_t& keeper_walk(MatchPlayer* p) { return p->state_bytes[0]; }
// The run mode, 2 free run, 3 sprint, 4 close dribble; in the shielding the
// same word is the locomotion counter (work_short_a); the shared
// locomotion_mode.
inline std::int16_t& run_mode(MatchPlayer* p) { return p->work_short_a; }
// The run's timers, counted down by the per-player update:
// first_touch_timer (the motion run_hold, the off-ball timer_b),
// contact_timer (the motion slow_turn_timer), locomotion_timer (the motion
// turn_lock, the off-ball timer_d, the receive stride_timer), chase_timer
// (the receive ball_hold_flag), second_touch_timer (the kick
// command_hold_timer).
inline std::uint8_t& follow_up_delay(MatchPlayer* p) { return p->first_touch_timer; }
inline std::uint8_t& run_on_counter(MatchPlayer* p) { return p->contact_timer; }
inline std::uint8_t& run_mode_timer(MatchPlayer* p) { return p->locomotion_timer; }
inline std::uint8_t& countdown_byte(MatchPlayer* p) { return p->chase_timer; }
inline std::uint8_t& command_hold_timer(MatchPlayer* p) { return p->second_touch_timer; }
// walk_step; the kick phase, the receive chase_marker and meet_near.
inline std::uint8_t& dash_count(MatchPlayer* p) { return p->walk_step; }
// Action parameter word 2, the frames of the approach (action_param_c); the
// keeper's target z, the kick entry_speed, reception_kind and
// strength_code, the off-ball station_z, the receive challenge_speed, meet_x
// and receive_mode.
inline std::int32_t& pass_run_frames(MatchPlayer* p) { return p->action_param_c; }
// Action parameter word 3, the flags: run_flags in the running states,
// gesture_flags in the skill moves and stick gestures (action_flags); the
// contest cover_x and target_x, the kick kick_made and line_warned, the
// receive approach_latch and meet_z.
inline std::int32_t& run_flags(MatchPlayer* p) { return p->action_flags; }
inline std::int32_t& gesture_flags(MatchPlayer* p) { return p->action_flags; }
// Action parameter word 6: the contact frame of the running states, the
// gesture strength of the stick gestures (action_param_f); the contest
// arrived_radius and view_block, the keeper's look angle, the kick
// aim_run_gap, contact_distance and key_frame_word, the receive
// pad_controlled_at_entry, retarget_pending and touch_ball_frame.
inline std::int32_t& contact_frame(MatchPlayer* p) { return p->action_param_f; }
inline std::int32_t& gesture_strength(MatchPlayer* p) { return p->action_param_f; }
// T, the speed the run aims at (carry_top_speed); the receive cruise_speed.
inline std::int32_t target_speed(const MatchPlayer* p) { return p->carry_top_speed; }
// The rescaled skills of a standing player, bases 20 and 50 (tackle_bytes 0
// and 1); byte 0 is the kick skill.
inline std::uint8_t& skill_pct(MatchPlayer* p) { return p->tackle_bytes[0]; }
inline std::uint8_t& second_skill_pct(MatchPlayer* p) { return p->tackle_bytes[1]; }

// The run at speed (action state 3): the push level (state_bytes[0], 0..2
// pad confirmations the next push carries), the side-of-run byte
// (state_bytes[1], 0 or 3) and its countdown (state_bytes[3]), the quick-push
// delay after a set-up touch (state_bytes[4]), the byte the set-up clears
// (state_bytes[5]) and the loose-ball counter (state_bytes[6]). The press
// counter of the dash button is third_aim.
inline std::uint8_t& push_level(MatchPlayer* p) { return p->state_bytes[0]; }
inline std::uint8_t& side_of_run(MatchPlayer* p) { return p->state_bytes[1]; }
inline std::uint8_t& side_countdown(MatchPlayer* p) { return p->state_bytes[3]; }
inline std::uint8_t& quick_push_delay(MatchPlayer* p) { return p->state_bytes[4]; }
inline std::uint8_t& run_cleared_byte(MatchPlayer* p) { return p->state_bytes[5]; }
inline std::uint8_t& loose_ball_counter(MatchPlayer* p) { return p->state_bytes[6]; }

}  // namespace carry_fields
