// The sound-layer hook and the sound frame callback the match frame runs
// after its logic steps.
#pragma once

#include <cstdint>

void sound_layer_hook();
void sound_frame_callback();
// Raises a match sound cue.
void match_sound_cue(int cue);
