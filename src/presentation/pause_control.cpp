#include "presentation/pause_control.h"

#include "match/core/neighbour_calls.h"

void setup_pause_objects() { note_neighbour_call("setup_pause_objects"); }
void setup_result_object() { note_neighbour_call("setup_result_object"); }
// Nothing was created to take down yet.
void teardown_pause_objects() {}
void remove_result_object() {}
