// The names the gauge kick (action states 4 and 251) gives to shared
// MatchPlayer fields that its kick starts use: one field serves several
// states under different names, and these accessors keep the gauge kick's
// meaning in one place. The run-up's own names (run-up counter and speed,
// strength word, aim-to-run gap, kick frame, off-angle byte) live with the
// state-4 handler; the gauge is meeting_fields::power_gauge.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace gauge_kick_fields {

inline constexpr std::uint8_t kGaugeKickState = 4;
inline constexpr std::uint8_t kInstantKickState = 251;
inline constexpr std::uint8_t kQuickPlayState = 64;

// Kick flags of the kick starts: bit 0 the curl flag, bit 1 the aim came
// from the open-lane test or a kind 1/2 kick, bit 2 a switch back to kind 0
// (bit 3, the last toucher at the run-up, is the run-up's own).
inline constexpr std::uint8_t kCurlFlag = 0x01;
inline constexpr std::uint8_t kOpenAimFlag = 0x02;
inline constexpr std::uint8_t kSwitchedToPlainFlag = 0x04;

// Action word 1: the z of the goal-line point aimed at.
inline std::int32_t& aim_offset(MatchPlayer* p) { return p->action_param_b; }
// The variant byte the quick play (action state 64) reads.
inline std::uint8_t& quick_play_variant(MatchPlayer* p) { return p->work_bytes_e[0]; }
// Set while a kick state still has to post the offside watch once.
inline std::uint8_t& offside_watch_pending(MatchPlayer* p) { return p->work_bytes_e[1]; }
// The run-up's fields on the places the state-4 handler keeps them (under
// its own names there): the run-up counter, min(speed, top speed) from the
// run-up, action word 2 the strength code (256 full), action word 6 the
// angular distance between the aim and the run direction, the look-ahead
// frame of sub-state 33's strike, and the gap between the run direction and
// the direction to the ball (0..128; for the quick play the side it goes to,
// 1 clockwise).
inline std::uint8_t& run_up_count(MatchPlayer* p) { return p->work_bytes_b[0]; }
inline std::int32_t& run_speed_at_set_up(MatchPlayer* p) { return p->action_param_e; }
inline std::int32_t& strength_code(MatchPlayer* p) { return p->action_param_c; }
inline std::int32_t& aim_run_gap(MatchPlayer* p) { return p->action_param_f; }
inline std::uint8_t& strike_frame(MatchPlayer* p) { return p->run_up_frame; }
inline std::uint8_t& side_gap(MatchPlayer* p) { return p->state_bytes[4]; }
// The third aim angle: the angle to the ball at the motion choice.
inline std::uint16_t& third_aim(MatchPlayer* p) { return p->aim_angle_c; }
// The action kind: 0 playing the ball, 3 after the kick, 4 in the run-up.
inline std::uint8_t& action_kind(MatchPlayer* p) { return p->contact_kind; }

}  // namespace gauge_kick_fields
