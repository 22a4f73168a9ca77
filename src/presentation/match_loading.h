// The match's load, short load and tear-down sequences, run on level 1 of
// the game-state stack by the in-match mode: the motion banks 1 to 3 of the
// match come in through the load queue and go again at the end with the
// scene tables.
#pragma once

int match_load_sequence();
int match_reload_sequence();
int match_teardown_sequence();
