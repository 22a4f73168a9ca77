// Action state 23: cover behind the challenger (see cover.cpp for the
// frame).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The handler of state 23.
void player_state_23_update(MatchPlayer* player);
// Moves the target cursor to the point 2048 ahead of the first opponent
// making a run (state 5, sub-state 129 or 130) when that point lies nearer
// the player's own goal than the cursor: 1 when it moved, else 0.
int cover_runner_point(MatchPlayer* player);
// Whether the run to the cover point at distance d uses the steered
// locomotion (mode 4); g is the gap between his ball angle and the ball's
// bearing to the goal its holder attacks.
bool use_steered_cover_run(MatchPlayer* player, std::int32_t d, std::uint32_t g);
