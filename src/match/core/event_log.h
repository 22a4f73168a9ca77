// Processing of captured match events into the per-player counters of the
// statistics record: passes played, long passes into the attacking third,
// passes received, carries and touch sequences started, balls won, and the
// performance points of each entry.
#pragma once

#include "match/core/match_statistics.h"

// A pass: categories 1, 2, 14 and 15. A shot: categories 3..6 and 18..21.
bool is_pass_event(const MatchEvent& e);
bool is_shot_event(const MatchEvent& e);
// Processes entry e with its successor (none: null) and predecessor (none:
// null); entries of players without a line-up index or outside slices 0..7
// are skipped.
void process_stats_entry(const MatchEvent& e, const MatchEvent* next, const MatchEvent* prev);
// Per-player count of a kind over a period selector: table 0 the pass
// counts, 1 the possession counts.
int player_slice_count(int table, int team, int slot, int kind, int selector);
