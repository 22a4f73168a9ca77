// Replay-trigger budget and bytes reset at match start. Least behaviour so
// far.
#pragma once

#include <cstdint>

void set_replay_trigger_budget(std::uint32_t frames);
void clear_replay_trigger_bytes();
