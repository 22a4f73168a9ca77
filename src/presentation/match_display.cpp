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
void record_replay_frame() { note_neighbour_call("record_replay_frame"); }
void replay_situation_update() { note_neighbour_call("replay_situation_update"); }
int highlight_step(int) {
  note_neighbour_call("highlight_step");
  return 1;
}
bool highlight_counter_running() {
  note_neighbour_call("highlight_counter_running");
  return false;
}
void reset_presentation_period() { note_neighbour_call("reset_presentation_period"); }

void request_commentary(int) { note_neighbour_call("request_commentary"); }
void close_open_highlight_scenes() { note_neighbour_call("close_open_highlight_scenes"); }
