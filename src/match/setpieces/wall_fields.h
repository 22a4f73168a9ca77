// The wall players' state (action state 53) names the shared work fields of
// a player's MatchPlayer record here. The same bytes carry other names in
// other states: the wall spot is the first two words of the AI task block
// (the task and the sub-task word; the task target after them is the
// positioning jobs' own and changes while the wall waits for the kick), the
// stance countdown and the countdown state bytes 3 and 4, the action code
// and the decided flag the third and fourth ActionParams words (the kick
// class of the set-piece kick), the kick direction the fifth, the jump
// speed the work word. Not for use outside the wall code.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace wall_fields {
// The wall spot (whole units) in the task and sub-task words (z kept as
// the bits of a signed word), the stance countdown and
// the state countdown in state bytes 3 and 4, the wall action code (1 jump,
// 2 stay, 3 rush out, 255 none) and the decided flag in the third and fourth
// ActionParams words, the kick direction in the fifth, the jump speed in
// the work word. Not for use outside the wall code.
inline std::int32_t& spot_x(MatchPlayer& p) { return p.ai_task; }
inline std::uint32_t& spot_z_bits(MatchPlayer& p) { return p.ai_subtask; }
inline std::uint8_t& stance_countdown(MatchPlayer& p) { return p.state_bytes[3]; }
inline std::uint8_t& countdown(MatchPlayer& p) { return p.state_bytes[4]; }
inline std::int32_t& code(MatchPlayer& p) { return p.action_param_c; }
inline std::int32_t& decided(MatchPlayer& p) { return p.action_flags; }
inline std::int32_t& kick_direction(MatchPlayer& p) { return p.action_param_d; }
inline std::int32_t& jump_speed(MatchPlayer& p) { return p.work_int; }
}  // namespace wall_fields
