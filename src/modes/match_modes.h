// The match modes: the in-match mode (mode 8) that loads, initialises,
// plays frame by frame and tears down a match; the preparation modes 10 and
// 11 that lead into it; the ending mode 13; the choice of the match data
// file pair; and the in-match interface style.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

// Step and request words of the in-match mode. Lifetime: the session (the
// step word survives between matches).
struct InMatchState {
  std::uint32_t step = 0;
  std::uint8_t end_request = 0;
  std::uint8_t quit_request = 0;
  std::uint8_t pause_state = 0;
  std::uint8_t pause_pad = 0;
  std::uint8_t double_step = 0;
  std::uint8_t short_load = 0;
  std::uint8_t finished = 0;
  std::uint8_t saved_view_flag = 0;
  std::uint8_t match_fps = 60;
  std::uint8_t side_ratings[2][5] = {};
  std::uint8_t referee_factor = 0;
  std::uint8_t extra_motion_key = 160;
  // The stoppage hook record: three words and whether the team settings
  // hook is installed, with its own step.
  std::uint32_t stoppage_words[3] = {};
  std::uint8_t stoppage_hook_installed = 0;
  std::uint8_t stoppage_step = 0;
  // The hook opened memory area 11 for the screen and closes it after.
  std::uint8_t stoppage_area_opened = 0;
  std::int32_t saved_logic_interval = 0;
  std::uint32_t logic_interval_saved = 0;
  // The restart byte cleared at set-up, the snapshot word, the injury
  // enable word and the two situation bytes.
  std::uint8_t restart_byte = 0;
  std::uint32_t snapshot_word = 0;
  std::uint32_t injury_enable = 0;
  std::uint8_t situation_bytes[2] = {};
};
extern InMatchState g_in_match;
void reset_in_match_state();

void mode_in_match();
// Whether the top-level mode is the in-match loop.
bool in_match_mode();
void reset_in_match_step();
int in_match_setup();
int init_match_game();
int team_settings_stoppage_hook();

// Preparation, ending and boot-time routines.
struct MatchModeSteps {
  std::uint32_t prepare_b = 0;
  std::uint32_t prepare_c = 0;
  std::uint8_t ending = 0;
  // Ending record: kind, its copy, flag, variant.
  std::uint8_t ending_kind = 255;
  std::uint8_t ending_copy = 255;
  std::uint8_t ending_flag = 0;
  std::uint8_t ending_variant = 0;
  std::uint8_t file_pair_preset = 0;
  std::uint8_t replay_mode = 0;
};
extern MatchModeSteps g_match_mode_steps;
void reset_match_mode_steps();

void mode_prepare_match_b();
void mode_prepare_match_c();
void mode_ending();
void set_ending_kind(int kind, int variant);
bool ending_idle();
void set_ending_by_event(int kind, int player, int variant);
int menu_sound_item();
bool ending_scene_active();
bool module_4_resident();
// The debug list's entry into the ending mode.
void enter_ending_mode();

inline constexpr int kFilePairPresets = 8;
void select_match_file_pair(int n);
// The two FileIds of the selected pair.
const FileId* match_file_pair();

// The in-match interface style 0..15 and its group.
std::uint32_t hud_style();
void select_hud_style();
int hud_style_group_of(std::uint32_t style);
// The kind of the current display style (5 and 6 set the score banner
// and the standings card apart).
int hud_style_kind();
int rules_option_on();
