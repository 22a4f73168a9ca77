// Replay-trigger budget and bytes reset at match start. Least behaviour so
// far.
#pragma once

#include <cstdint>

void set_replay_trigger_budget(std::uint32_t frames);
void clear_replay_trigger_bytes();
// Raised when the ball crosses a goal line.
void raise_replay_crossing_mark();
void clear_replay_flag();
