/*
 * Only reports the call by name through note_neighbour_call, keeping no state.
 */
#include "modes/in_match_request.h"

#include "match/core/neighbour_calls.h"

void clear_in_match_request() { note_neighbour_call("clear_in_match_request"); }
