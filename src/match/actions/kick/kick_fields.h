// The kick family's names for the shared work fields of its MatchPlayer
// record: the gauge kick (action states 4 and 251) and its run-up, the
// first-time kicks, passes and touches, the volleys and air shots, the
// penalty kick, the kick after-care and the kick services. One field serves
// several states under different names; each entry says which names the
// same bytes carry in this family and in the others. The fields more than
// one family reads under one name live in shared_fields.h, the receive
// family's helpers in receive_fields.h; both are re-exported here. Not for
// use outside src/match/actions (gauge_kick_fields names this map too).
#pragma once

#include <cstdint>

#include "match/actions/receive/receive_fields.h"
#include "match/actions/shared/shared_fields.h"
#include "match/core/action_codes.h"
#include "match/core/match_player.h"

namespace kick_fields {

using shared_fields::action_factor;
using shared_fields::ball_contact_mode;
using shared_fields::move_side;
using shared_fields::play_angle;
using shared_fields::power_gauge;
using shared_fields::touch_frame;
using receive_fields::flip_mirror;
using receive_fields::mirror_of;
using receive_fields::pad_held;
using receive_fields::pct;
using receive_fields::toward;

// Kick flags of the kick starts: bit 0 the curl flag, bit 1 the aim came
// from the open-lane test or a kind 1/2 kick, bit 2 a switch back to kind 0,
// bit 3 the player was the last toucher when the run-up began.
inline constexpr std::uint8_t kCurlFlag = 0x01;
inline constexpr std::uint8_t kOpenAimFlag = 0x02;
inline constexpr std::uint8_t kSwitchedToPlainFlag = 0x04;
inline constexpr std::uint8_t kLastToucherFlag = 0x08;

// Action word 0 (action_param_a): the penalty's run-up kind; the first-time
// pass's gap to the chase; the first-time touch's speed. The receive
// meet_speed_gap and reach_height, the keeper's kept_x, the contest standoff.
inline std::int32_t& run_up_kind(MatchPlayer* p) { return p->action_param_a; }
inline std::int32_t& chase_gap_word(MatchPlayer* p) { return p->action_param_a; }
inline std::int32_t& touch_speed(MatchPlayer* p) { return p->action_param_a; }
// The clearance's facing when it started.
inline std::int32_t& start_facing(MatchPlayer* p) { return p->action_param_a; }

// Action word 1 (action_param_b): the aim of the first-time kick and the
// kick services; in the gauge kick the z of the goal-line point aimed at;
// the penalty's kick kind; the first-time pass's first gap; the first-time
// touch's aim. The receive dash_touch, contact_armed, receive_speed and
// meet_allowed, the keeper's kept_z.
inline std::int32_t& aim(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& aim_offset(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& kick_kind(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& first_gap_word(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& touch_aim(MatchPlayer* p) { return p->action_param_b; }

// Action word 2 (action_param_c): the gauge kick's strength code (256
// full); the first-time kick's entry speed; the reception kind state 11
// reads after a kick. The carry pass_run_frames, the keeper's target z, the
// off-ball station_z, the receive challenge_speed, receive_mode and meet_x.
inline std::int32_t& strength_code(MatchPlayer* p) { return p->action_param_c; }
inline std::int32_t& entry_speed(MatchPlayer* p) { return p->action_param_c; }
inline std::int32_t& reception_kind(MatchPlayer* p) { return p->action_param_c; }

// Action word 3, the flags word (action_flags): the first-time kick's
// offside-line warning, the penalty's "kick made". The carry run_flags and
// gesture_flags, the contest target_x and cover_x, the receive
// approach_latch and meet_z.
inline std::int32_t& line_warned(MatchPlayer* p) { return p->action_flags; }
inline std::int32_t& kick_made(MatchPlayer* p) { return p->action_flags; }
// The clearance's low-drive flag (0 or 1): set, the strike drives the ball
// harder and much lower. The same word as line_warned: a keeper whose
// team-mates stand in the line of his kick clears low.
inline std::int32_t& low_clearance(MatchPlayer* p) { return p->action_flags; }

// Action word 4 (action_param_d): the first-time kick's entry factor. The
// keeper's needed_speed, the contest target_z and cover_z, the receive
// facing_hold and meet_point_height.
inline std::int32_t& entry_factor(MatchPlayer* p) { return p->action_param_d; }
// The clearance's share of its power in 256ths (256 at the start, 232..240
// for the drive of motions 10 and 12 from a late start frame).
inline std::int32_t& power_share(MatchPlayer* p) { return p->action_param_d; }

// Action word 5 (action_param_e): min(speed, top speed) from the gauge
// kick's run-up; the speed the first-time kick keeps; the air shot's plan
// speed. The contest frame_count, the receive meet_run_speed.
inline std::int32_t& run_speed_at_set_up(MatchPlayer* p) { return p->action_param_e; }
inline std::int32_t& kept_speed(MatchPlayer* p) { return p->action_param_e; }
inline std::int32_t plan_speed(const MatchPlayer* p) { return p->action_param_e; }

// Action word 6 (action_param_f): the gauge kick's angular distance between
// the aim and the run direction; the contact distance of the player's last
// touch; the air shot's key-frame word. The carry contact_frame and
// gesture_strength, the contest view_block and arrived_radius, the keeper's
// look angle, the receive touch_ball_frame, pad_controlled_at_entry and
// retarget_pending.
inline std::int32_t& aim_run_gap(MatchPlayer* p) { return p->action_param_f; }
inline std::int32_t& contact_distance(MatchPlayer* p) { return p->action_param_f; }
inline float key_frame_word(const MatchPlayer* p) { return static_cast<float>(p->action_param_f); }

// state_bytes[0]: the first-time kick request. The shared challenge_mode and
// move_kind, the keeper_mode, the carry keeper_walk.
inline std::uint8_t& kick_request(MatchPlayer* p) { return p->state_bytes[0]; }
// state_bytes[3]: the first-time wait count; the volley's window start. The
// carry touch_count, the contest hold_frames, the keeper_timer, the receive
// meeting_frames.
inline std::uint8_t& wait_count(MatchPlayer* p) { return p->state_bytes[3]; }
inline std::uint8_t window_start(const MatchPlayer* p) { return p->state_bytes[3]; }
// state_bytes[4] (move_side above): the gap between the run direction and
// the direction to the ball (0..128; for the quick play the side it goes
// to, 1 clockwise); the side of the trap's turn. The contest stay_frames,
// the receive reaction_byte.
inline std::uint8_t& side_gap(MatchPlayer* p) { return p->state_bytes[4]; }
inline std::uint8_t& trap_side(MatchPlayer* p) { return p->state_bytes[4]; }
// state_bytes[5]: the first-time run frames; the trap flag read by the
// skill-move state 64. The carry motion_busy and move_frames, the contest
// turn_lock_frames, the receive kick_count and move_frames, the shared
// receive_hold.
inline std::uint8_t& run_frames(MatchPlayer* p) { return p->state_bytes[5]; }
inline std::uint8_t& trap_flag(MatchPlayer* p) { return p->state_bytes[5]; }
// state_bytes[6]: the trap's frames left to the kick frame. The receive
// meet_choice_off.
inline std::uint8_t& trap_kick_frames(MatchPlayer* p) { return p->state_bytes[6]; }

// The volley and jump states (36 to 40): action word 2 (the entry_speed
// above) holds the ball-near flag, action word 4 (entry_factor) the power
// kind (4096 once a kick is planned), action word 5 (kept_speed) the
// planned run speed, action word 6 (key_frame_word) the logic frame of the
// meeting; the contact frame is the second aim word (contact_frame below)
// and the kick direction the play angle.
inline std::int32_t& ball_near_flag(MatchPlayer* p) { return p->action_param_c; }
// Action word 0 (run_up_kind above) in the jump states 36 and 37: the height
// his head reaches in a jump.
inline std::int32_t& jump_reach(MatchPlayer* p) { return p->action_param_a; }
inline std::int32_t& power_kind(MatchPlayer* p) { return p->action_param_d; }
inline std::int32_t& meeting_frame(MatchPlayer* p) { return p->action_param_f; }

// work_int: the first-time kick's pad direction; the largest plain distance
// to the ball's predicted point seen in the gauge kick's run-up.
inline std::int32_t& kick_pad_direction(MatchPlayer* p) { return p->work_int; }
inline std::int32_t& longest_ball_distance(MatchPlayer* p) { return p->work_int; }
// work_bytes_b[0]: the run-up counter (the shared kick_work_counts).
inline std::uint8_t& run_up_count(MatchPlayer* p) { return p->work_bytes_b[0]; }
// work_bytes_e: byte 0 the variant the quick play (action state 64) reads,
// byte 1 set while a kick state still has to post the offside watch once,
// byte 2 how far the kick direction lay off his move angle when the ball
// was struck.
inline std::uint8_t& quick_play_variant(MatchPlayer* p) { return p->work_bytes_e[0]; }
inline std::uint8_t& offside_watch_pending(MatchPlayer* p) { return p->work_bytes_e[1]; }
inline std::uint8_t& off_angle(MatchPlayer* p) { return p->work_bytes_e[2]; }
// run_up_frame: the look-ahead frame of sub-state 33's strike (the shared
// touch_frame).
inline std::uint8_t& strike_frame(MatchPlayer* p) { return p->run_up_frame; }
// aim_angle_c: the third aim angle, the angle to the ball at the motion
// choice; the air shot's contact frame. The shared action_factor, the
// carry third_aim, the keeper's shot alert.
inline std::uint16_t& third_aim(MatchPlayer* p) { return p->aim_angle_c; }
inline int contact_frame(const MatchPlayer* p) { return p->aim_angle_c; }
// collision_class: the action kind, 0 playing the ball, 3 after the kick, 4 in
// the run-up. The shared ball_contact_mode, the carry action_kind.
inline std::uint8_t& action_kind(MatchPlayer* p) { return p->collision_class; }
// kick_direction: the pad's wish for the pass direction.
inline std::uint16_t& pass_pad_direction(MatchPlayer* p) { return p->kick_direction; }
// second_touch_timer: frames the command is held. The carry
// command_hold_timer.
inline std::uint8_t& command_hold_timer(MatchPlayer* p) { return p->second_touch_timer; }
// walk_step: the volley's phase. The carry dash_count, the receive
// chase_marker and meet_near.
inline std::uint8_t& phase(MatchPlayer* p) { return p->walk_step; }
// tackle_bytes[0]: the kick skill of a standing player, rescaled (the carry
// skill_pct).
inline std::int32_t skill(const MatchPlayer* p) { return p->tackle_bytes[0]; }

}  // namespace kick_fields

// The names the pass code gives to the passer's fields.
namespace pass_fields {
// The pass kind: 0 to feet, 1 and 3 into space (3 lofted), 2 first leg of a
// one-two, 4 and 5 crosses, 6 and 7 lofted into space, 8 the last direction
// again, 9 a wall pass (the shared move_kind, state_bytes[0]).
using shared_fields::move_kind;
// The pass length (work_int; the kick_pad_direction and
// longest_ball_distance above).
inline std::int32_t& pass_length(MatchPlayer* p) { return p->work_int; }
// The pass direction (kick_direction; the pass_pad_direction above).
inline std::uint16_t& pass_direction(MatchPlayer* p) { return p->kick_direction; }
// The direction to the receiver (or the pad direction) when he was chosen
// (stick_angle).
inline std::uint16_t& receiver_bearing(MatchPlayer* p) { return p->stick_angle; }
// The target point (action words 3 and 4; the contest target_x and
// target_z name the same words for the tackle's target) and the lead (word
// 6, the aim_run_gap and contact_distance above).
inline std::int32_t& target_x(MatchPlayer* p) { return p->action_flags; }
inline std::int32_t& target_z(MatchPlayer* p) { return p->action_param_d; }
inline std::int32_t& lead(MatchPlayer* p) { return p->action_param_f; }
// Flags while a pass is prepared: 0x1 a wider spread of the lead, 0x2 the
// target pulled out toward the receiver's touchline, 0x4 the lead search
// stopped short along the passer's body direction (state_bytes[3], the
// wait_count above).
inline std::uint8_t& pass_flags(MatchPlayer* p) { return p->state_bytes[3]; }
}  // namespace pass_fields

// The names state 9 gives to the shared fields.
namespace first_time_shot_fields {
// The new presses of the kick button during the state: 0 shot, 1 lofted
// pass, 2 or more cross. The trap of state 64 reads the same byte as its
// move kind (state_bytes[0], the kick_request above).
inline std::uint8_t& press_count(MatchPlayer* p) { return p->state_bytes[0]; }
// state_bytes[3], the wait_count above.
inline std::uint8_t& frames_waited(MatchPlayer* p) { return p->state_bytes[3]; }
// Written when the state hands over to the trap (state 64).
using kick_fields::trap_flag;
using kick_fields::trap_side;
// Action words: 1 the aim angle (facing at entry; the aim above), 2 the turn
// from the run direction to the ball-to-target direction, 3 and 4 the target
// point, 5 the run speed (speed, at most top speed; the kept_speed above).
inline std::int32_t& aim_angle(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& turn_angle(MatchPlayer* p) { return p->action_param_c; }
inline std::int32_t& run_speed(MatchPlayer* p) { return p->action_param_e; }
}  // namespace first_time_shot_fields

// The gauge kick's name of this map, still used by code outside the family.
namespace gauge_kick_fields = kick_fields;
