// The names the gauge kick (action states 4 and 251) gives to shared
// MatchPlayer fields: one field serves several states under different
// names, and these accessors keep the gauge kick's meaning in one place for
// its run-up, its kick starts and its execution.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace gauge_kick_fields {

inline constexpr std::uint8_t kGaugeKickState = 4;
inline constexpr std::uint8_t kInstantKickState = 251;
inline constexpr std::uint8_t kQuickPlayState = 64;

// Kick flags: bit 0 the curl flag, bit 1 the aim came from the open-lane
// test or a kind 1/2 kick, bit 2 a switch back to kind 0, bit 3 the player
// was the last toucher when the run-up began.
inline constexpr std::uint8_t kCurlFlag = 0x01;
inline constexpr std::uint8_t kOpenAimFlag = 0x02;
inline constexpr std::uint8_t kSwitchedToPlainFlag = 0x04;
inline constexpr std::uint8_t kLastToucherFlag = 0x08;

// The kick-power gauge, 0..128.
inline std::uint8_t& power_gauge(MatchPlayer* p) { return p->state_bytes[2]; }
// Action word 1: the z of the goal-line point aimed at.
inline std::int32_t& aim_offset(MatchPlayer* p) { return p->action_param_b; }
// Action word 2: the kick strength code (256 = full).
inline std::int32_t& kick_strength(MatchPlayer* p) { return p->action_param_c; }
// Action word 5: min(speed, top speed) from the run-up.
inline std::int32_t& run_up_speed(MatchPlayer* p) { return p->action_param_e; }
// Action word 6: the angular distance between the aim and the run direction.
inline std::int32_t& aim_gap(MatchPlayer* p) { return p->action_param_f; }
// The gap between the run direction and the direction to the ball (0..128);
// for the quick play the side it goes to (1 clockwise).
inline std::uint8_t& kick_side(MatchPlayer* p) { return p->state_bytes[4]; }
// The look-ahead frame at which the ball is met (sub-state 33).
inline std::uint8_t& kick_frame(MatchPlayer* p) { return p->state_bytes[3]; }
// Frames of the run-up (sub-state 2).
inline std::uint8_t& run_up_counter(MatchPlayer* p) { return p->state_bytes[5]; }
// The variant byte the quick play (action state 64) reads.
inline std::uint8_t& quick_play_variant(MatchPlayer* p) { return p->work_bytes_e[0]; }
// Set while a kick state still has to post the offside watch once.
inline std::uint8_t& offside_watch_pending(MatchPlayer* p) { return p->work_bytes_e[1]; }
// The third aim angle: the angle to the ball at the motion choice.
inline std::uint16_t& third_aim(MatchPlayer* p) { return p->aim_angle_c; }
// The action kind: 0 playing the ball, 3 after the kick, 4 in the run-up.
inline std::uint8_t& action_kind(MatchPlayer* p) { return p->contact_kind; }

}  // namespace gauge_kick_fields
