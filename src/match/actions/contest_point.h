// The contest point of a player going for a loose or arriving ball and the
// adjustments of his ball-meeting point. For now: the power of a run-on
// control touch.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The power of a run-on control touch: at least the player's speed (and the
// pace cap 4352), more for a fresh ball, a fast ball and a ball coming along
// his facing, and a random share of a falling ball's speed after a failed
// touch roll of a player who did not touch it last.
std::int32_t run_on_touch_power(const MatchPlayer* player);
