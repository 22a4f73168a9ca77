// Match preparation at start-up: the boot-time reset of the match records.
#pragma once

// Puts the match records into their idle state at start-up: the match
// settings emptied with no run kind; the motion-set key table and the
// motion class hook of the motion banks; every team settings memory slot
// empty; both sides' sheets without takers and the current formation set's
// run blocks cleared with every player enabled; the environment selectors
// and the stadium cleared; every controller row idle with no controller; no
// highlight clip held; the two set-piece defaults; the simulation rate and
// the match's frames per second of the video-rate mode.
void reset_match_data();
