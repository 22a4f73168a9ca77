#include "sound/match_sound.h"

#include "match/core/neighbour_calls.h"

void sound_frame_callback() { note_neighbour_call("sound_frame_callback"); }
void sound_layer_hook() { note_neighbour_call("sound_layer_hook"); }
void referee_cue(int) { note_neighbour_call("referee_cue"); }
