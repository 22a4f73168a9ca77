// The names the shared action code (the helpers of action_local.h, the ball
// action start and contexts, the active pair and the stopping rules) gives
// the shared work fields of the MatchPlayer record. Each line says what other
// names the same bytes carry in the families. Not for use outside
// src/match/actions.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace shared_fields {

// The locomotion mode word of the motion code, 0 none (work_short_a); the
// carry run_mode.
inline std::int16_t& locomotion_mode(MatchPlayer* p) { return p->work_short_a; }
// The mode byte of the contest states 22 and 23 (state_bytes[0]); the carry
// keeper_walk, the keeper's keeper_mode, the kick request, the receive
// move_kind.
inline std::uint8_t& challenge_mode(MatchPlayer* p) { return p->state_bytes[0]; }
// The direction word beside the move angle (attack_angle).
inline std::uint16_t body_direction(const MatchPlayer* p) { return p->attack_angle; }
// The per-player margin byte of the contest tests, written by the tactics
// (form_value); the receive press_margin.
inline std::uint8_t press_margin(const MatchPlayer* p) { return p->form_value; }
// The keeper's ball_claim_allowed of this frame (state_bytes[1]); the carry
// turn_request, the keeper's claim_allowed, the receive contest_mode.
inline std::uint8_t claim_allowed_of(const MatchPlayer* keeper) { return keeper->state_bytes[1]; }
// The receiver's hold byte: 1 or 3 while the ball is held back for him
// (state_bytes[5]); the carry motion_busy and move_frames, the contest
// turn_lock_frames, the kick run_frames and trap_flag, the receive
// kick_count and move_frames.
inline std::uint8_t receive_hold(const MatchPlayer* p) { return p->state_bytes[5]; }
// The kick work counters (work_bytes_b): byte 0 the kick run_up_count, byte
// 4 the pass aim counter, byte 5 the contest timer.
inline std::uint8_t* kick_work_counts(MatchPlayer* p) { return p->work_bytes_b; }
inline std::uint8_t& pass_aim_counter(MatchPlayer* p) { return p->work_bytes_b[4]; }
inline std::uint8_t& contest_timer(MatchPlayer* p) { return p->work_bytes_b[5]; }
// The curve counter the side-step rules count in (walk_turn_timer); the
// motion side_step_timer, the receive curve_counter.
inline std::uint8_t& curve_counter(MatchPlayer* p) { return p->walk_turn_timer; }
// The hold on the run's mode, counted down every frame (busy_frames): a
// pad direction in the on-ball context sets it; the motion mode_hold, the
// receive approach_timer.
inline std::uint8_t& mode_hold(MatchPlayer* p) { return p->busy_frames; }

// The fields more than one family reads under one name (the family maps
// re-export them; each keeps its other names there).
// How the ball reacts to touching this player's body, read by the ball's
// contact code: 0 while he owns the ball, 3 once his touch is over
// (collision_class); the carry and kick action_kind.
inline std::uint8_t& ball_contact_mode(MatchPlayer* p) { return p->collision_class; }
// The direction in which the current move plays the ball (aim_angle_b); the
// carry aim_field, the receive meet_kind.
inline std::uint16_t& play_angle(MatchPlayer* p) { return p->aim_angle_b; }
// The kick power gauge (state_bytes[2]).
inline std::uint8_t& power_gauge(MatchPlayer* p) { return p->state_bytes[2]; }
// The motion frame at which a stored-frame touch is made (run_up_frame); the
// kick strike_frame.
inline std::uint8_t& touch_frame(MatchPlayer* p) { return p->run_up_frame; }
// The turning side of a skill move, 0 before a carried touch starts
// (state_bytes[4]); the kick side_gap and trap_side, the contest
// stay_frames, the receive reaction_byte.
inline std::uint8_t& move_side(MatchPlayer* p) { return p->state_bytes[4]; }
// In the challenge (state 12) and the skill moves: the kind of move, 5 no
// reaction of the opponent (state_bytes[0], see challenge_mode).
inline std::uint8_t& move_kind(MatchPlayer* p) { return p->state_bytes[0]; }
// The tested shares of the player's evasion and touch (sharpness,
// touch_value), per-player percentages.
inline std::uint8_t& ability_pct_a(MatchPlayer* p) { return p->sharpness; }
inline std::uint8_t& ability_pct_b(MatchPlayer* p) { return p->touch_value; }
// The player's ordinary running speed (carry_top_speed); the carry
// target_speed.
inline std::int32_t cruise_speed(const MatchPlayer* p) { return p->carry_top_speed; }
// The 8.8 factor word of the current action (aim_angle_c); a turning first
// touch keeps its wanted direction of play in it. The carry and kick
// third_aim, the air shot's contact_frame, the keeper's shot alert.
inline std::uint16_t& action_factor(MatchPlayer* p) { return p->aim_angle_c; }
// The margin byte above, for writing.
inline std::uint8_t& press_margin(MatchPlayer* p) { return p->form_value; }

}  // namespace shared_fields
