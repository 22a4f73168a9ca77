// The play recorder of the frame loop: whether it plays back or records,
// and its per-frame hooks. Least behaviour so far (never recording).
#pragma once

#include <cstdint>

bool recorder_playing_back();
bool recorder_reports_end();
bool recorder_recording();
void recorder_store_frame();
void recorder_step_hook();
void recorder_frame_advance_hook();
void recorder_counter_hook();
