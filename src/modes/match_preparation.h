// Match preparation at start-up: the boot-time reset of the match records.
#pragma once

// Puts the match records into their idle state at start-up: the motion-set
// key table, the motion class hook of the motion banks and the simulation
// rate of the video-rate mode.
void reset_match_data();
