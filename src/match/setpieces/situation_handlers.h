// The set-piece and play handlers of situations 0..4, 9, 12, 13, 24 and 28
// and the kick-off positions. Least behaviour so far.
#pragma once

#include <cstdint>

void run_play_situation(std::uint8_t situation);
void set_kickoff_positions();
