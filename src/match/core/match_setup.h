// Match set-up services the match frame runs at set-up and kick-off:
// team sheets, line-ups, model rebuilds and counters. Least behaviour so far.
#pragma once

#include <cstdint>
struct MatchPlayer;

void run_match_setup_services();
void refresh_lineup();
void apply_squad_model_flags(MatchPlayer* player);
void rebuild_player_models();
// 1 while the rebuild still waits for loads, else 0.
int finish_player_model_rebuild();
void reset_per_match_counters();
void substitution_display_step();
