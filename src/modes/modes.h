// Game modes: the top-level mode handlers and the start-up picture and title
// steps.
#pragma once

void mode_match_start();
void mode_match_sequence();
void mode_attract_demo();


void init_match_tables();
void init_match_lists();
void init_game_object_list();
void set_team_records_area(int area);
void init_selection_tables();
void init_system_value_flags();
// The roster lookup tables of the match preparation, built at the end of
// the boot data.
void build_roster_lookup();
// Marks the match catalogue loader's team textures as wanted.
void set_team_textures_pending();
