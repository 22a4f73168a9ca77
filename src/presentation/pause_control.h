// Pause control: the "Pausesetup" objects that watch for a pause and drive
// it, and the "Resultsetup" object that runs the end of a match. Least
// behaviour so far: the set-up sequence and the match end call these.
#pragma once

void setup_pause_objects();
void setup_result_object();
void teardown_pause_objects();
void remove_result_object();
