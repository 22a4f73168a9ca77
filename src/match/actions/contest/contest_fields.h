// The contest states' names for the shared work fields of their MatchPlayer
// record (the ball hunt, closing down, cover, the challenge and the contest
// choice). Each entry says what other names the same bytes carry in the
// other families. Not for use outside src/match/actions.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace contest_fields {

// The frame counts of the hunt, closing down and cover:
// state_bytes[3] (the carry touch_count, the keeper_timer, the kick
// wait_count and window_start, the receive meeting_frames),
// state_bytes[4] (the kick move_side, side_gap and trap_side, the receive
// move_side and reaction_byte) and state_bytes[5] (the carry motion_busy and
// move_frames, the kick run_frames and trap_flag, the receive kick_count and
// move_frames, the shared receive_hold).
inline std::uint8_t& hold_frames(MatchPlayer* p) { return p->state_bytes[3]; }
inline std::uint8_t& stay_frames(MatchPlayer* p) { return p->state_bytes[4]; }
inline std::uint8_t& turn_lock_frames(MatchPlayer* p) { return p->state_bytes[5]; }
// Action parameter word 0, the stand-off of closing down (action_param_a);
// the keeper's kept_x, the kick chase_gap_word, run_up_kind and touch_speed,
// the receive meet_speed_gap and reach_height.
inline std::int32_t& standoff(MatchPlayer* p) { return p->action_param_a; }
// Words 3 and 4, the target point of the hunt and closing down, the cover
// point of cover (action_flags, action_param_d); word 3 is the carry
// run_flags and gesture_flags, the kick kick_made and line_warned, the
// receive approach_latch and meet_z; word 4 the keeper's needed_speed, the
// kick entry_factor, the receive facing_hold and meet_point_height.
inline std::int32_t& target_x(MatchPlayer* p) { return p->action_flags; }
inline std::int32_t& target_z(MatchPlayer* p) { return p->action_param_d; }
inline std::int32_t& cover_x(MatchPlayer* p) { return p->action_flags; }
inline std::int32_t& cover_z(MatchPlayer* p) { return p->action_param_d; }
// Word 5: the frame count of closing down and of the contest, the cleared
// word of cover (action_param_e); the kick kept_speed, plan_speed and
// run_speed_at_set_up, the receive meet_run_speed.
inline std::int32_t& frame_count(MatchPlayer* p) { return p->action_param_e; }
inline std::int32_t frames_in_contest(const MatchPlayer* p) { return p->action_param_e; }
inline std::int32_t& cleared_word(MatchPlayer* p) { return p->action_param_e; }
// Word 6: the view-rebuild block of the hunt, the arrival radius of closing
// down and cover (action_param_f); the carry contact_frame and
// gesture_strength, the keeper's look angle, the kick aim_run_gap,
// contact_distance and key_frame_word, the receive pad_controlled_at_entry,
// retarget_pending and touch_ball_frame.
inline std::int32_t& view_block(MatchPlayer* p) { return p->action_param_f; }
inline std::int32_t& arrived_radius(MatchPlayer* p) { return p->action_param_f; }
// The 8.8 factor word of the current action (aim_angle_c); the carry and kick
// third_aim, the keeper's shot alert, the kick contact_frame, the receive
// action_factor.
inline std::uint16_t& action_factor(MatchPlayer* p) { return p->aim_angle_c; }
// The dash count of the contest states (walk_step); the carry dash_count,
// the kick phase, the receive chase_marker and meet_near.
inline std::uint8_t& dash_count(MatchPlayer* p) { return p->walk_step; }
// The motion-hold timer (first_touch_timer), counted down by the player
// update: while it runs after a motion start the air mode waits. The carry
// follow_up_delay.
inline std::uint8_t& motion_hold(MatchPlayer* p) { return p->first_touch_timer; }
// The man-marking target of the positioning jobs (job_bytes[1]).
inline std::uint8_t& marking_target(MatchPlayer* p) { return p->job_bytes[1]; }
// The challenge's turn target (chase_angle); the carry last_ball_angle.
inline std::uint16_t& turn_target(MatchPlayer* p) { return p->chase_angle; }
// The challenge's acceleration byte (fatigue_fine).
inline std::uint8_t& accel_byte(MatchPlayer* p) { return p->fatigue_fine; }
// The second ability percentage (touch_value); the receive ability_pct_b.
inline std::uint8_t& ability_pct_b(MatchPlayer* p) { return p->touch_value; }

}  // namespace contest_fields
