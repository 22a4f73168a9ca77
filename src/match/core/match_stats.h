// Per-player match records and statistics calls of the match frame. Least
// behaviour so far.
#pragma once

#include <cstdint>

void record_lineup_in_statistics();
void reset_period_statistics();
void update_player_match_records();
