// The referee's names for the shared work fields of his MatchPlayer record
// (slot 0). The same bytes carry other names in the players' states: the
// aim is their wanted angle, the held place their action words 2 and 3, the
// gait a state byte and the walk counter the walk step. Not for use outside
// the referee's code.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace referee_fields {

// The angle he is to face at his place.
inline std::uint16_t& aim(MatchPlayer& r) { return r.wanted_angle; }
// His place while he holds it, in whole units.
inline std::int32_t& held_x(MatchPlayer& r) { return r.action_param_c; }
inline std::int32_t& held_z(MatchPlayer& r) { return r.action_flags; }
// The gait of his walk to the place (0, 3, 4, 6, 8 or 10).
inline std::uint8_t& gait(MatchPlayer& r) { return r.state_bytes[0]; }
inline std::uint8_t& walk_counter(MatchPlayer& r) { return r.walk_step; }
// The man-marking byte, 255 while he holds no one.
inline std::uint8_t& marking(MatchPlayer& r) { return r.job_bytes[1]; }

}  // namespace referee_fields
