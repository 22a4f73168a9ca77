// Who receives a pass and where the ball is to go (see pass_target.cpp).
#pragma once

#include <cstdint>

// The pass code's names for the passer's fields (pass_fields) are in
// kick_fields.h.
#include "match/actions/kick/kick_fields.h"

struct MatchPlayer;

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
