// Small services of the pass kick: where the passer's most advanced
// team-mate stands, the correction of a pass direction, and the kick motion
// for a ball that must be played on after a large turn.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The motion pick_turning_kick_motion answers for a short ball; the
// first-time pass takes it as "no turning kick" and searches the short
// kicks instead.
inline constexpr std::uint16_t kShortTurnKickMotion = 551;

// The x of the player's most advanced outfield team-mate on the pitch (the
// player excluded), or his own x moved back 2048 when all of them stand
// farther back than that.
float front_teammate_x(const MatchPlayer* player);
// The pass direction corrected toward open space. Least form: the
// direction as given, uncorrected.
std::uint16_t adjust_pass_direction(MatchPlayer* player, std::uint16_t direction, std::int32_t length, int mode);
// The kick motion that plays a ball arriving from direction c on toward v
// after a large turn, for the squared target distance d: a header when the
// ball comes above his jump reach, 551 for a short ball, else a turning
// kick (10, 12 or 550), the sideways kick 395 or 262. Its kick direction is
// left in the frame values' meet_direction.
std::uint16_t pick_turning_kick_motion(MatchPlayer* player, std::uint16_t v, std::uint16_t c, int side,
                                       std::uint32_t dist_sq);

// The kick motion of a long ball played on along v from a run along c: the
// long kick 244 (mirrored to the preferred foot) for a small turn, else 243
// when it reaches the ball, or 582. Its kick direction is left in the frame
// values' meet_direction, its mirror in mirror.
std::uint16_t pick_long_kick_motion(MatchPlayer* player, std::uint16_t v, std::uint16_t c, int side, int& mirror);
