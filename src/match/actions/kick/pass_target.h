// Who receives a pass and where the ball is to go (see pass_target.cpp).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The names the pass code gives to shared MatchPlayer fields of the passer.
namespace pass_fields {
// The pass kind: 0 to feet, 1 and 3 into space (3 lofted), 2 first leg of a
// one-two, 4 and 5 crosses, 6 and 7 lofted into space, 8 the last direction
// again, 9 a wall pass.
std::uint8_t& move_kind(MatchPlayer* p);
std::int32_t& pass_length(MatchPlayer* p);
std::uint16_t& pass_direction(MatchPlayer* p);
// The direction to the receiver (or the pad direction) when he was chosen.
std::uint16_t& receiver_bearing(MatchPlayer* p);
// The target point (action words 3 and 4) and the lead (word 6).
std::int32_t& target_x(MatchPlayer* p);
std::int32_t& target_z(MatchPlayer* p);
std::int32_t& lead(MatchPlayer* p);
// Flags while a pass is prepared: 0x1 a wider spread of the lead, 0x2 the
// target pulled out toward the receiver's touchline, 0x4 the lead search
// stopped short along the passer's body direction.
std::uint8_t& pass_flags(MatchPlayer* p);
}  // namespace pass_fields

constexpr std::uint8_t kNoReceiver = 255;

// The receiver for the passer's direction (255 none); writes the receiver
// bearing and pass direction, and sends team-mates too close to pass to on
// a run to the ball (state 27, sub-state 64).
std::uint8_t choose_receiver_by_direction(MatchPlayer* passer);
// The target point and lead of a pass to the passer's receiver.
void compute_pass_target(MatchPlayer* passer);
// How far a cross in direction a is led toward the receiver's touchline.
std::int32_t cross_lead_limit(std::uint16_t a, const MatchPlayer* passer, const MatchPlayer* receiver);
// 1 when an opponent is on the player (the close-down code's question).
int opponent_pressure_check(MatchPlayer* player);
