// Resets of the per-player match records: the record reset the line-up
// accounting runs at a period change, and the side statistics cleared before
// a shoot-out and in the drills.
#pragma once

// While the period-start flag is set the record links of the two teams swap
// (ids 1..11 with 12..22) and the flag is cleared; then, in play mode 5 or
// before the first in-play frame, the side statistics are cleared, both
// teams' records zeroed and set up again.
void reset_player_match_records();
// The goal, shoot-out and period goal counters of both sides, the ring head
// and every record's goals and assists per slice become 0; then the
// statistics record is reset.
void clear_side_statistics();
