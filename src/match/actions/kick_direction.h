// The aims of the kick states that the first-time plays ask for: the
// direction toward the goal mouth and the aim turned clear of the lanes.
//
// Least behaviour until the kick states have their own code: the goal
// direction is the one from the ball's predicted point to the goal centre
// (a point just in front of the ball when it lies right in the goal mouth),
// aimed at the player's own z when the ball is near the line, without the
// search over the three shot targets; the clear aim leaves the direction as
// it is.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::uint16_t kick_direction_to_goal(MatchPlayer* player, int frame, int kind);
std::uint16_t clear_aim_direction(MatchPlayer* player, std::uint16_t direction);
