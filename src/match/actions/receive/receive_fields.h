// The receive family's names for the shared work fields of its MatchPlayer
// record: the pass receiver (state 11), the run to the ball (state 27), the
// ball meeting (state 14 and its first-touch starters), the loose-ball chase
// and the contest point, and the words the challenge (state 12) keeps while
// it meets the ball. One field serves several states under different names;
// each entry says which names the same bytes carry in this family and in
// the others. The fields more than one family reads under one name live in
// shared_fields.h and are re-exported here. Not for use outside
// src/match/actions (meeting_fields.h is the old name of this map).
#pragma once

#include <cstdint>

#include "match/actions/shared/all_players.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/shared_fields.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/motion/match_pad_records.h"

namespace receive_fields {

using shared_fields::ability_pct_a;
using shared_fields::ability_pct_b;
using shared_fields::action_factor;
using shared_fields::ball_contact_mode;
using shared_fields::cruise_speed;
using shared_fields::curve_counter;
using shared_fields::move_kind;
using shared_fields::move_side;
using shared_fields::play_angle;
using shared_fields::power_gauge;
using shared_fields::press_margin;
using shared_fields::touch_frame;

// Action word 0 (action_param_a). State 14: |speed before - speed after| of
// a first-touch starter. State 27: the greatest height above the ground
// (positive) at which he plays the ball. The keeper's kept_x, the contest
// standoff, the kick run_up_kind, chase_gap_word and touch_speed.
inline std::int32_t& meet_speed_gap(MatchPlayer* p) { return p->action_param_a; }
inline std::int32_t& reach_height(MatchPlayer* p) { return p->action_param_a; }

// Action word 1 (action_param_b). State 14: 1 when the run-on touch was a
// dash touch. State 12: 1 while the challenge may still make contact. State
// 11: the receiver's speed. State 27: the meeting is allowed. The keeper's
// kept_z, the kick aim, aim_offset, kick_kind, first_gap_word and touch_aim.
inline std::int32_t& dash_touch(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& contact_armed(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& receive_speed(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& meet_allowed(MatchPlayer* p) { return p->action_param_b; }

// Action word 2 (action_param_c). State 12: the speed the closing-down run
// aims at. State 11: the receive mode. State 27: x of the kept meeting point
// (integer pitch units). The carry pass_run_frames, the keeper's target z,
// the off-ball station_z, the kick strength_code, entry_speed and
// reception_kind.
inline std::int32_t& challenge_speed(MatchPlayer* p) { return p->action_param_c; }
inline std::int32_t& receive_mode(MatchPlayer* p) { return p->action_param_c; }
inline std::int32_t receive_mode(const MatchPlayer* p) { return p->action_param_c; }
inline std::int32_t& meet_x(MatchPlayer* p) { return p->action_param_c; }

// Action word 3, the flags word (action_flags). State 11: the approach latch.
// State 27: z of the kept meeting point. The carry run_flags and
// gesture_flags, the contest target_x and cover_x, the kick line_warned and
// kick_made.
inline std::int32_t& approach_latch(MatchPlayer* p) { return p->action_flags; }
inline std::int32_t& meet_z(MatchPlayer* p) { return p->action_flags; }

// Action word 4 (action_param_d). State 12: frames the closing-down run
// keeps its facing. State 27: the height (positive) of the kept meeting
// point, 32767 none. The keeper's needed_speed, the contest target_z and
// cover_z, the kick entry_factor.
inline std::int32_t& facing_hold(MatchPlayer* p) { return p->action_param_d; }
inline std::int32_t& meet_point_height(MatchPlayer* p) { return p->action_param_d; }

// Action word 5 (action_param_e). State 27: the speed of the meeting run.
// The contest frame_count, the kick run_speed_at_set_up, kept_speed and
// plan_speed.
inline std::int32_t& meet_run_speed(MatchPlayer* p) { return p->action_param_e; }

// Action word 6 (action_param_f). State 14: the ball frame of a carried
// first touch's contact. State 11: the pad controlled the player at entry.
// State 27: 32767 until the first re-targeting test has taken a new point.
// The carry contact_frame and gesture_strength, the contest view_block and
// arrived_radius, the keeper's look angle, the kick aim_run_gap,
// contact_distance and key_frame_word.
inline std::int32_t& touch_ball_frame(MatchPlayer* p) { return p->action_param_f; }
inline std::int32_t& pad_controlled_at_entry(MatchPlayer* p) { return p->action_param_f; }
inline std::int32_t& retarget_pending(MatchPlayer* p) { return p->action_param_f; }

// state_bytes[1]: the contest state byte, 5 when the contest point is a
// cover point against a ball he cannot intercept himself. The carry
// turn_request, the keeper's claim_allowed.
inline std::uint8_t& contest_mode(MatchPlayer* p) { return p->state_bytes[1]; }
// state_bytes[3]: the frames of the meeting. The carry touch_count, the
// contest hold_frames, the keeper_timer, the kick wait_count and
// window_start.
inline std::uint8_t& meeting_frames(MatchPlayer* p) { return p->state_bytes[3]; }
// state_bytes[4] as the reaction byte of state 9 (move_side above).
inline std::uint8_t reaction_byte(const MatchPlayer* p) { return p->state_bytes[4]; }
// state_bytes[5]: the kicks of the run to the ball (state 27), the frames of
// a move (state 11). The carry motion_busy and move_frames, the contest
// turn_lock_frames, the kick run_frames and trap_flag, the shared
// receive_hold.
inline std::uint8_t& kick_count(MatchPlayer* p) { return p->state_bytes[5]; }
inline std::uint8_t& move_frames(MatchPlayer* p) { return p->state_bytes[5]; }
// state_bytes[6]: non-zero, the run to the ball skips its meeting choice
// this frame. The kick trap_kick_frames.
inline std::uint8_t& meet_choice_off(MatchPlayer* p) { return p->state_bytes[6]; }

// walk_step: the chase marker of the loose-ball chase, the "meeting near"
// mark of state 11. The carry dash_count, the kick phase.
inline std::uint8_t& chase_marker(MatchPlayer* p) { return p->walk_step; }
inline std::uint8_t& meet_near(MatchPlayer* p) { return p->walk_step; }
// busy_frames: the chase's mode hold, the receiver's approach timer. The
// motion mode_hold, the keeper's approach_timer.
inline std::uint8_t& mode_hold(MatchPlayer* p) { return p->busy_frames; }
inline std::uint8_t& approach_timer(MatchPlayer* p) { return p->busy_frames; }
// locomotion_timer, read as the receiver's stride timer. The carry
// run_mode_timer, the motion turn_lock, the off-ball timer_d.
inline std::uint8_t stride_timer(const MatchPlayer* p) { return p->locomotion_timer; }
// chase_timer: set while the chase holds the ball back. The carry
// countdown_byte.
inline std::uint8_t& ball_hold_flag(MatchPlayer* p) { return p->chase_timer; }
// last_receiver, read as the action byte of the kick states.
inline std::uint8_t action_byte(const MatchPlayer* p) { return p->last_receiver; }
// aim_angle_b as the meet kind of state 27 (play_angle above; the carry
// aim_field).
inline std::uint16_t& meet_kind(MatchPlayer* p) { return p->aim_angle_b; }
// The meeting angle of state 27 (work_short_b).
inline std::int16_t& meet_angle(MatchPlayer* p) { return p->work_short_b; }
// The locomotion parameter of state 27 (work_word_a).
inline std::uint32_t& locomotion_param(MatchPlayer* p) { return p->work_word_a; }
// The sub-state a setter asks state 27 to start in, 255 none (work_byte_d).
inline std::uint8_t& run_to_ball_entry(MatchPlayer* p) { return p->work_byte_d; }
// The lane of the approach, 0 none (state_word_b).
inline std::int16_t& approach_lane(MatchPlayer* p) { return p->state_word_b; }
// The shift of the meeting point a controller's stick has made (job_target_x
// and job_target_z; the keeper's target x).
inline std::int16_t& pad_shift_x(MatchPlayer* p) { return p->job_target_x; }
inline std::int16_t& pad_shift_z(MatchPlayer* p) { return p->job_target_z; }
// In state 12: the id of the opponent being challenged (stored_direction).
inline std::uint16_t& challenge_target(MatchPlayer* p) { return p->stored_direction; }

// The ball was last played by the other team (the player's team is out of
// possession).
inline bool ball_from_opponents(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] != 0; }

// The current direction c turned toward the target t by at most s.
inline std::uint16_t toward(std::uint32_t t, std::uint32_t c, std::uint32_t s) {
  return static_cast<std::uint16_t>(turn_angle_toward(t & 0xffffu, c & 0xffffu, s));
}
// The angle a turned by the signed amount.
inline std::uint16_t turned(std::uint16_t a, std::int32_t by) { return static_cast<std::uint16_t>(a + by); }
// pct(w, b, base): the 7-bit ability at bit b of squad word w, rescaled.
inline std::int32_t pct(const MatchPlayer* p, int word, int bit, int base) {
  return static_cast<std::int32_t>(
      rescale_percent(action_local::ability(p, word, bit), static_cast<std::uint32_t>(base)));
}
// The mirror flag of the player's motion (0 without a motion player).
inline int mirror_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->mirror : 0;
}
inline void flip_mirror(MatchPlayer* p) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror ^= 1;
}
// A pad direction is held by the player being updated.
inline bool pad_held() { return g_match_pads.current_direction != 0; }

}  // namespace receive_fields

// The map's old name, still used by code outside the receive family.
namespace meeting_fields = receive_fields;
