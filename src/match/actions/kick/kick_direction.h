// The aim turned clear of the lanes that the first-time plays ask for.
//
// Least behaviour until the kick states have their own code: the clear aim
// leaves the direction as it is. The direction toward the goal mouth is
// kick_direction_to_goal (kick_reach.h).
#pragma once

#include <cstdint>

struct MatchPlayer;

std::uint16_t clear_aim_direction(MatchPlayer* player, std::uint16_t direction);
