// Starting a challenge on the player who holds the ball, or who is about to
// play it: the closing-down run of action state 12.
#pragma once

#include <cstdint>

struct MatchPlayer;

// True when a challenge was started (action state 12).
bool try_start_challenge(MatchPlayer* player);
// True when the closing-down run on z may start: he runs, z is close and
// in front of him, and his run points at the ball's point ahead.
bool close_down_allowed(int frames, MatchPlayer* player, const MatchPlayer& z, std::uint16_t g, std::uint16_t bz,
                        std::uint32_t dz, std::uint32_t zb);
