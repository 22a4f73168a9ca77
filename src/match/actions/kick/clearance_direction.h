// The direction routines of a clearance: whether the opposing active player
// is about to meet the ball in front of the defender, the turn of a
// clearance away from the own goal close to it, and two questions the
// clearance start asks (a fast ball from the side, a step into his own
// goal). (The nudge of a direction
// until its line is clear, nudge_direction_clear, is in kick_figures.h: it
// asks the pressing pairs.) The guide
// direction they read is the player's attack angle (0 for side 0, 0x8000
// for side 1, written at the kick-off).
#pragma once

#include <cstdint>

struct MatchPlayer;

// True when the opposing active player stands in the defender's guide
// direction and in his way to the ball (both within 32 of the defender's
// angle to him, the ball within 32 of the guide direction), and where he
// will be 12 scaled frames on lies within 768 of the ball's point then.
bool opponent_will_meet_ball(const MatchPlayer* player);

// Within 4096 of his own goal, a clearance toward it (d or his facing within
// 48 of the own-goal angle) is turned from his facing toward the side it
// already points to (0x4000 or 0xC000) by at most 8192; otherwise d.
std::uint16_t turn_clearance_off_own_goal(const MatchPlayer* player, std::uint16_t d);

// True when the ball comes at him from the side (its direction 48 or more
// off his angle to it) faster than 8191.
bool ball_comes_fast(const MatchPlayer* player);

// True when the point (x, z) moved by length along direction lies on or
// behind his own goal line between the posts (|z| < 939).
bool step_ends_in_own_goal(const MatchPlayer* player, std::uint16_t direction, float x, float z,
                           std::int32_t length);
