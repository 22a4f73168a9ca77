// The run-in after a set-piece kick (action state 21) names the shared work
// fields of a player's MatchPlayer record here. The same bytes carry other
// names in other states: the sprint and jog countdowns are state bytes 3 and
// 4 (the wall's stance countdown and countdown, the carry touch_count), the
// run mode is the locomotion word (the carry run_mode), the depth limit the
// first ActionParams word (the kick style of the set-piece kick), the
// marking target the positioning jobs' man-marking byte. Not for use outside
// the run-in code.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace run_in_fields {
inline std::uint8_t& sprint_frames(MatchPlayer& p) { return p.state_bytes[3]; }
inline std::uint8_t& jog_frames(MatchPlayer& p) { return p.state_bytes[4]; }
inline std::int16_t& run_mode(MatchPlayer& p) { return p.work_short_a; }
inline std::int32_t& depth_limit(MatchPlayer& p) { return p.action_param_a; }
// The player he marks (0 none).
inline std::uint8_t marking_target(const MatchPlayer& p) { return p.job_bytes[1]; }
}  // namespace run_in_fields
