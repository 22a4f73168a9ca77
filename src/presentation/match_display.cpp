#include "presentation/match_display.h"

#include "match/core/neighbour_calls.h"

void request_match_display(int, int) { note_neighbour_call("request_match_display"); }
void record_replay_frame() { note_neighbour_call("record_replay_frame"); }
void replay_situation_update() { note_neighbour_call("replay_situation_update"); }
void set_camera_kind(int) { note_neighbour_call("set_camera_kind"); }
void reset_presentation_period() { note_neighbour_call("reset_presentation_period"); }
void fx_goal_defaults() { note_neighbour_call("fx_goal_defaults"); }
