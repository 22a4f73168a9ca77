// Game modes: the top-level mode handlers and the start-up picture and title
// steps.
#pragma once

void mode_match_start();
void mode_in_match();
void mode_match_sequence();
void mode_prepare_match_b();
void mode_prepare_match_c();
void mode_attract_demo();
void mode_ending();

int title_prepare();
void title_release();
void startup_picture_begin();
int startup_picture_step();
void startup_picture_end();
void title_picture_begin();
int title_step();
int title_result();

void init_match_tables();
void init_match_lists();
void init_game_object_list();
void set_team_records_area(int area);
void init_selection_tables();
void init_system_value_flags();
// The roster lookup tables of the match preparation, built at the end of
// the boot data.
void build_roster_lookup();
