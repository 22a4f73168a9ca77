#include "presentation/match_display.h"

#include "match/core/neighbour_calls.h"
#include "presentation/presentation.h"

void request_match_display(int, int) { note_neighbour_call("request_match_display"); }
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
void raise_splash_effect(const float*, const float*, float) { note_neighbour_call("raise_splash_effect"); }
void raise_dust_effect(const float*, const float*) { note_neighbour_call("raise_dust_effect"); }
