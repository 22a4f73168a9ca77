/*
 * Answers false to the frame loop's three recorder queries and does nothing in the four hooks,
 * apart from passing each function's own name to note_neighbour_call, so nothing is recorded or
 * played back here.
 */
#include "match/core/play_recorder.h"

#include "match/core/neighbour_calls.h"

bool recorder_playing_back() {
  note_neighbour_call("recorder_playing_back");
  return false;
}
bool recorder_reports_end() {
  note_neighbour_call("recorder_reports_end");
  return false;
}
bool recorder_recording() {
  note_neighbour_call("recorder_recording");
  return false;
}
void recorder_store_frame() { note_neighbour_call("recorder_store_frame"); }
void recorder_step_hook() { note_neighbour_call("recorder_step_hook"); }
void recorder_frame_advance_hook() { note_neighbour_call("recorder_frame_advance_hook"); }
void recorder_counter_hook() { note_neighbour_call("recorder_counter_hook"); }
