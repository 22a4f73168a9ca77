// Touches of a player who is already running: a turn onto a ball rolling in
// front of him with motion 802 (sub-state 48 of action state 14). Each
// starter runs its tests in order and leaves the player unchanged when one
// fails; on success the motion is playing and the player is in state 14.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool try_start_turn_touch(MatchPlayer* player);
