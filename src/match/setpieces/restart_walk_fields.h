// The walk to the restart places (action state 253), the throw-in taker
// (state 44) and the kick-off wait (state 43) name the shared work fields of
// a player's MatchPlayer record here. The same bytes carry other names in
// the other states: the gait is state byte 0, the pace byte state byte 1,
// the walk counter the walk step, the kick flag the kick state byte, the
// second restart mark the restart sub-state byte, the throw kind the gauge
// kick kind and the power the gauge byte (state byte 2). Not for use
// outside the restart code.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace restart_walk_fields {

inline std::uint8_t& gait(MatchPlayer& p) { return p.state_bytes[0]; }
inline std::uint8_t& pace(MatchPlayer& p) { return p.state_bytes[1]; }
inline std::uint8_t& walk_counter(MatchPlayer& p) { return p.walk_step; }
inline std::uint8_t& kick_flag(MatchPlayer& p) { return p.kick_state_byte; }
inline std::uint8_t& second_restart_mark(MatchPlayer& p) { return p.restart_substate; }
// The aim angle of the walk (his wanted angle).
inline std::uint16_t& aim(MatchPlayer& p) { return p.wanted_angle; }
inline std::uint16_t& look_at(MatchPlayer& p) { return p.aim_angle_b; }
// The throw-in taker's throw kind (0 normal, 2 long, 4 short, 5 power-button
// start, 6 stick start) and the gauge's power (0..128).
inline std::uint8_t& throw_kind(MatchPlayer& p) { return p.gauge_kick_kind; }
inline std::uint8_t& power(MatchPlayer& p) { return p.state_bytes[2]; }
inline std::uint16_t& saved_move_angle(MatchPlayer& p) { return p.stored_direction; }

}  // namespace restart_walk_fields
