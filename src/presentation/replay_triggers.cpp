#include "presentation/replay_triggers.h"

#include "match/core/neighbour_calls.h"

void set_replay_trigger_budget(std::uint32_t) { note_neighbour_call("set_replay_trigger_budget"); }
void clear_replay_trigger_bytes() { note_neighbour_call("clear_replay_trigger_bytes"); }

void raise_replay_crossing_mark() { note_neighbour_call("raise_replay_crossing_mark"); }
void clear_replay_flag() { note_neighbour_call("clear_replay_flag"); }
