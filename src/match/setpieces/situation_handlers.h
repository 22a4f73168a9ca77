// The set-piece and play handlers of situations 0..4, 9, 12, 13, 24 and 28
// and the kick-off positions. Least behaviour so far.
#pragma once

#include <cstdint>

void run_play_situation(std::uint8_t situation);
void set_kickoff_positions();

// The period-end rule of play-mode 5 drills; true ends the period.
bool mode5_period_end_rule();
// The throw-in taker chosen from the side's active player.
std::uint8_t choose_throw_in_taker(int side);
// The first player of a drill restart.
std::uint8_t choose_first_restart_player(std::uint8_t player);
