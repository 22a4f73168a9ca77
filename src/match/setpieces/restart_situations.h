// The restarts after the ball went out of play or a foul was given: the
// free kick (situation 2), the penalty (24), the throw-in (3), the corner
// (4), the goal kick (9), the offside stoppage (12) and the referee's
// restart (28), each run by its own handler.
#pragma once

#include <cstdint>

#include "match/setpieces/situation_handlers.h"

// A restart not yet taken goes back to its fade to black, where queued
// substitutions are carried out and everyone is placed again (the line-up
// was changed during a pause). False when play is not waiting for one.
bool settle_restart_line_up();
// A restart not yet taken whose taker was named again during a pause goes
// to the step that picks its taker and places everyone again. False when
// play is not waiting for a free kick, throw-in, corner or penalty.
bool settle_restart_taker();

// The nearest active outfield player of a side to a point (255 none).
std::uint8_t nearest_outfield_player(int side, float x, float z, std::uint8_t except);
// The ground-pass power that rolls the ball about `distance` pitch units on
// a normal pitch, and the throw's power for a thrown ball.
std::int32_t restart_pass_power(float distance, bool thrown);
