// How hard a kick strikes a ball that comes at the kicker: the ball's own pace
// adds to the kick, within limits.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The power of a kick that wants `want` with the lift, against the incoming
// ball: the incoming part counts 6144..14336; the base is lowered for a
// kicker pressed by the opposing active player or off balance.
std::int32_t kick_power_against_ball(const MatchPlayer* player, std::int32_t want, std::int32_t lift,
                                     std::int32_t base, std::int32_t extra);
