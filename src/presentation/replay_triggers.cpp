#include "presentation/replay_triggers.h"

#include "match/core/neighbour_calls.h"

void set_replay_trigger_budget(std::uint32_t) { note_neighbour_call("set_replay_trigger_budget"); }
void clear_replay_trigger_bytes() { note_neighbour_call("clear_replay_trigger_bytes"); }
