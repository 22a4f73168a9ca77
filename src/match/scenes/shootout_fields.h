// The shoot-out states' names for the action words of a figure's
// MatchPlayer record (the same words are the run's parameters in the field
// states). State 73, waiting in the centre circle: the frames waited, the
// wait flags and the spot group. State 74: the line place and the close-up's
// frame counter. Not for use outside src/match/scenes.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace shootout_fields {

inline std::int32_t& wait_clock(MatchPlayer* p) { return p->action_param_a; }
inline std::int32_t& wait_flags(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& spot_group(MatchPlayer* p) { return p->action_param_d; }
inline std::int32_t& line_x(MatchPlayer* p) { return p->action_param_a; }
inline std::int32_t& line_z(MatchPlayer* p) { return p->action_param_b; }
inline std::int32_t& close_up_frames(MatchPlayer* p) { return p->action_param_c; }

}  // namespace shootout_fields
