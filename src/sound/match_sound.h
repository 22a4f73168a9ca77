// The sound-layer hook and the sound frame callback the match frame runs
// after its logic steps.
#pragma once

#include <cstdint>

void sound_layer_hook();
void sound_frame_callback();
// A referee cue (5 the whistle for a penalty, 6 the end of a shoot-out).
void referee_cue(int cue);
