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

// Frames a ball launched along a (speed, lift, the ball's spins) needs to
// cover the ball's distance to the middle of the attacked goal line, counted
// in steps of 4 frames (at most 64 steps; a flight off the pitch stops).
std::int32_t frames_to_goal_distance(MatchPlayer* player, std::uint16_t a, std::int32_t speed, std::int32_t lift);
// Whether a kick along direction with the ball's side spin bends back toward
// the goal the kicker attacks (1) or away from it (0).
int kick_bends_toward_goal(std::uint16_t direction, const MatchPlayer* player);
// A hard kick (speed l from 0x7000) carries more side spin, the more so the
// farther its speed and lift t lie from a plain shot's.
void ball_scale_on_touch(MatchPlayer* player, std::int32_t l, std::int32_t t);
