// The aim correction of a kick with side spin: the ball's simulation copy is
// flown along the wanted direction with the ball's spin, and the direction is
// mirrored about the point where the bent flight ends up, so the curled ball
// arrives where a straight one would have gone.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The direction that brings a ball launched along a (speed, lift, the ball's
// side spin and spin) back onto the line a after the flight has gone the
// square root of squared_distance from the ball. The simulation copy is left
// where the flight ended; a copy that starts off the pitch gives a.
std::uint16_t curve_corrected_direction(MatchPlayer* player, std::uint16_t a, std::int32_t speed, std::int32_t lift,
                                        std::uint32_t squared_distance);
