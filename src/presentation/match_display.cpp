#include "presentation/match_display.h"

#include "match/core/neighbour_calls.h"
#include "presentation/presentation.h"

// Every frame in play the match asks the radar to place its dots again and
// the player markers to follow their figures; the other requests are not
// served yet.
void request_match_display(int kind, int) {
  switch (kind) {
    case kDisplayPlayFrameA: hud_request_flag_first(); return;
    case kDisplayPlayFrameB: hud_request_element_flag(); return;
    default: note_neighbour_call("request_match_display"); return;
  }
}

void request_commentary(int) { note_neighbour_call("request_commentary"); }
