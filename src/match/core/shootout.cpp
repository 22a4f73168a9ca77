#include "match/core/shootout.h"

#include "match/core/neighbour_calls.h"

void situation_8_update() { note_neighbour_call("situation_8_update"); }
