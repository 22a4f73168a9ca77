// The per-state names that the ball-meeting states (state 14 and its
// starters) and the challenge states give to shared MatchPlayer fields.
// One field serves several states under different names; these accessors
// keep the meaning in one place.
#pragma once

#include <cstdint>

#include "match/actions/shared/all_players.h"
#include "match/actions/shared/action_local.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"

namespace meeting_fields {

// How the ball reacts to touching this player's body (read by the ball's
// contact code): 0 while he owns the ball, 3 once his touch is over.
inline std::uint8_t& ball_contact_mode(MatchPlayer* p) { return p->contact_kind; }
// Action word 0 in state 14: |speed before - speed after| of a first-touch
// starter.
inline std::int32_t& meet_speed_gap(MatchPlayer* p) { return p->action_param_a; }
// Action word 1 in state 14: 1 when the run-on touch was a dash touch.
inline std::int32_t& dash_touch(MatchPlayer* p) { return p->action_param_b; }
// Action word 1 in state 12: 1 while the challenge may still make contact.
inline std::int32_t& contact_armed(MatchPlayer* p) { return p->action_param_b; }
// Action word 2 in state 12: the speed the closing-down run aims at.
inline std::int32_t& challenge_speed(MatchPlayer* p) { return p->action_param_c; }
// Action word 4 in state 12: frames the closing-down run keeps its facing.
inline std::int32_t& facing_hold(MatchPlayer* p) { return p->action_param_d; }
// In state 12: the kind of challenge move (5: no reaction of the opponent).
inline std::uint8_t& move_kind(MatchPlayer* p) { return p->state_bytes[0]; }
// The tested share of the player's evasion (a per-player percentage).
inline std::uint8_t& ability_pct_a(MatchPlayer* p) { return p->sharpness; }
// A per-player margin read by the contest tests.
inline std::uint8_t& press_margin(MatchPlayer* p) { return p->form_value; }
// The motion frame at which a stored-frame touch is made.
inline std::uint8_t& touch_frame(MatchPlayer* p) { return p->run_up_frame; }
// Non-zero: the run-to-ball state skips its meeting choice this frame.
inline std::uint8_t& meet_choice_off(MatchPlayer* p) { return p->state_bytes[6]; }
// The direction in which the current move plays the ball.
inline std::uint16_t& play_angle(MatchPlayer* p) { return p->aim_angle_b; }
// In state 12: the id of the opponent being challenged.
inline std::uint16_t& challenge_target(MatchPlayer* p) { return p->stored_direction; }
// The player's ordinary running speed.
inline std::int32_t cruise_speed(const MatchPlayer* p) { return p->carry_top_speed; }
// The turning side of a skill move; 0 before a carried touch starts.
inline std::uint8_t& move_side(MatchPlayer* p) { return p->state_bytes[4]; }
// The 8.8 factor word of the current action; a turning first touch keeps
// its wanted direction of play in it.
inline std::uint16_t& action_factor(MatchPlayer* p) { return p->aim_angle_c; }
// Action word 6 of a carried first touch: the ball frame of its contact.
inline std::int32_t& touch_ball_frame(MatchPlayer* p) { return p->action_param_f; }
// The kick power gauge.
inline std::uint8_t& power_gauge(MatchPlayer* p) { return p->state_bytes[2]; }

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
inline bool pad_held() { return g_player_frame.current_direction_bits != 0; }

}  // namespace meeting_fields
