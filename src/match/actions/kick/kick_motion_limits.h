// What a kick motion allows: the directions its swing can send the ball in
// and the least launch speed it gives.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The direction clamped to the reach of the player's current kick motion:
// within the motion's limit of his facing turned by the motion's offset (the
// offset negated for a mirrored motion). Motions without a reach keep the
// direction.
std::uint16_t kick_direction_for_motion(MatchPlayer* player, std::uint16_t direction);
// The speed raised to the least launch speed of the current motion.
std::int32_t min_kick_speed_for_motion(MatchPlayer* player, std::int32_t speed);
