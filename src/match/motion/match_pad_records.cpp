#include "match/motion/match_pad_records.h"

#include "match/core/neighbour_calls.h"

void update_pad_records() { note_neighbour_call("update_pad_records"); }
void update_pad_sticks() { note_neighbour_call("update_pad_sticks"); }
