// The sound settings screen: output mode, two choices and three volumes 0..15
// of the system data record's sound options. Volumes are heard at once;
// everything is stored only on accept, and a back puts back the sound that
// was heard before. It runs in the front end's options group and, through
// the pause host, during a paused match (where the output-mode row is left
// out).
#pragma once

#include <cstdint>

#include "frontend/screen_dressing.h"

struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;

inline constexpr int kSoundRows = 7;
inline constexpr int kSoundItems = 7;
inline constexpr int kSoundLabels = 10;

// Lifetime: one static instance; reset_sound_settings for tests.
struct SoundSettingsScreen {
  int step = 0;
  std::int8_t cursor = 0;
  int result = 0;  // 1 backed out, 2 accepted
  OptionRow rows[kSoundRows] = {};
  int output_row_skipped = 0;
  int pad_replaced = 0;
  std::uint8_t saved_side_pad = 0;
  LayoutFile* layout = nullptr;
  LayoutInstance* items[kSoundItems] = {};
  LayoutItem* labels[kSoundLabels] = {};
};
extern SoundSettingsScreen g_sound_settings;
void reset_sound_settings();

// 0 while running; 1 when done outside top-level mode 4 (in mode 4 it goes
// back to the main menu instead).
int sound_settings_screen();
void sound_settings_open();
int sound_settings_input();
void sound_settings_close();
// The stored option-6 value shown on row 3 (0, 2, 1) and back.
int sound_row3_value(int stored);
// Sends the output mode and the three volumes of the stored options.
void apply_stored_sound_options();
