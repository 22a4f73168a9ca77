// The scene states' names for the shared work fields of a figure's
// MatchPlayer record. While a figure is in a scripted state (the foul
// scene's 50, 72 and 225, the scripted walks) nobody else reads these
// bytes; the same bytes carry other names in the field-player states
// (wanted_angle is their wanted direction, chase_word_a/b the chase words,
// work_byte_d and work_bytes_e their working bytes). Not for use outside
// src/match/scenes.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"
#include "match/motion/motion_fields.h"

namespace scene_fields {

// The facing the scripted steps turn toward.
inline std::uint16_t& target_facing(MatchPlayer* p) { return p->wanted_angle; }
// The walk's movement mode (0..7, gait_requests.h).
inline std::uint16_t& gait_mode(MatchPlayer* p) { return p->chase_word_a; }
// Cleared by every gait request; the gestures of a walk to a spot clear it
// when they end.
inline std::uint16_t& request_work(MatchPlayer* p) { return p->chase_word_b; }
// Repeats left of a looping scene motion (255 endless) or a wait in frames.
inline std::uint8_t& reaction_countdown(MatchPlayer* p) { return p->work_byte_d; }
// 0 normal, 3 reacting, 255 left out of player collisions (a staged actor):
// the record's own body-contact class, which the collision code reads.
using motion_fields::collision_class;

// In the goal celebration (state 51): the queued sub-state a team-mate
// takes once he has joined the group (212 none), the repeat counter of a
// held act (the same byte as reaction_countdown), the two wait counters and
// the state work word.
inline std::uint16_t& queued_substate(MatchPlayer* p) { return p->return_state; }
inline std::uint8_t& event_counter(MatchPlayer* p) { return p->work_byte_d; }
inline std::uint8_t& event_delay_a(MatchPlayer* p) { return p->work_byte_g; }
inline std::uint8_t& event_delay_b(MatchPlayer* p) { return p->work_byte_f; }
inline std::int16_t& state_work_word(MatchPlayer* p) { return p->work_short_b; }

// In the offside-flag scene (state 81): the focus player's hold timer,
// seconds and frames (the same bytes as event_delay_a and event_delay_b).
inline std::uint8_t& hold_seconds(MatchPlayer* p) { return p->work_byte_g; }
inline std::uint8_t& hold_frames(MatchPlayer* p) { return p->work_byte_f; }

inline constexpr std::uint8_t kCollisionReacting = ::kCollisionClassReacting;
inline constexpr std::uint8_t kCollisionStaged = ::kCollisionClassLeftOut;
inline constexpr std::uint8_t kCountdownEndless = 255;

}  // namespace scene_fields
