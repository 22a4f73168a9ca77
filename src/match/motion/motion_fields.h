// The motion code's names for the shared work fields of the MatchPlayer
// record (the locomotion and running-turn rules, the movement routines and
// the computer player's pad). Each entry says which other names the same
// bytes carry in the action families. Not for use outside src/match.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace motion_fields {

// The move angle of the last frame of the run (run_base_angle); the carry
// exit_angle.
inline std::uint16_t& last_move_angle(MatchPlayer* p) { return p->run_base_angle; }
// The frames a slow turn goes on (contact_timer); the carry run_on_counter.
inline std::uint8_t slow_turn_timer(const MatchPlayer* p) { return p->contact_timer; }
// The phase of the run's stride (chase_word_b); the off-ball walk_state.
inline std::uint16_t& run_phase(MatchPlayer* p) { return p->chase_word_b; }
// The side-step timer (walk_turn_timer); the shared and receive
// curve_counter.
inline std::uint8_t& side_step_timer(MatchPlayer* p) { return p->walk_turn_timer; }
// The run's hold (first_touch_timer); the carry follow_up_delay, the
// off-ball timer_b.
inline std::uint8_t& run_hold(MatchPlayer* p) { return p->first_touch_timer; }
// The turn lock (locomotion_timer); the carry run_mode_timer, the off-ball
// timer_d, the receive stride_timer.
inline std::uint8_t& turn_lock(MatchPlayer* p) { return p->locomotion_timer; }
// The hold on the locomotion mode (busy_frames); the receive mode_hold and
// approach_timer, the keeper's approach_timer.
inline std::uint8_t& mode_hold(MatchPlayer* p) { return p->busy_frames; }
// The angle from the player to the goal he attacks (goal_angle).
inline std::uint16_t goal_angle_of(const MatchPlayer* p) { return p->goal_angle; }

// The body-contact class (collision_class): the one accessor the collisions
// and the scenes read it through (the scenes re-export it); the ball-contact
// kinds of the action families live in the same byte.
inline std::uint8_t& collision_class(MatchPlayer* p) { return p->collision_class; }
inline std::uint8_t collision_class(const MatchPlayer* p) { return p->collision_class; }
// Whether the figure takes part in player-to-player collisions.
inline bool takes_part_in_collisions(const MatchPlayer* p) { return collision_class(p) != kCollisionClassLeftOut; }

}  // namespace motion_fields
