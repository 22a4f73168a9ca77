// The display settings screen of the options group: window or full-screen
// mode, resolution, screen-effect buffer level and brightness. Brightness is
// applied at once; the rest only on accept, which also writes the settings
// file behind a short saving message. Back restores what was there.
#pragma once

#include <cstdint>

#include "frontend/device_slots.h"

struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;
struct MenuWindow;

// The five values compared, restored and applied.
struct DisplayValues {
  std::uint32_t windowed = 1;
  std::uint32_t width = 800;
  std::uint32_t height = 600;
  std::uint32_t effect_level = 1;
  std::uint32_t brightness = 8;
  friend bool operator==(const DisplayValues&, const DisplayValues&) = default;
};

inline constexpr int kDisplayRows = 5;
inline constexpr int kDisplayLabels = 9;
inline constexpr int kDisplayItems = 4;
inline constexpr int kMaxBrightness = 16;
inline constexpr int kMaxEffectLevel = 2;

// Lifetime: one static instance; reset_display_settings for tests.
struct DisplaySettingsWork {
  DisplayValues values;
  std::uint32_t mode_count = 0;
  std::uint32_t mode_index = 0;
  std::uint32_t reserved28 = 0;
  std::uint32_t reserved32 = 0;
  int cursor_row = 0;
  DisplayValues entry;  // the values at entry: for back and for the save
  int step = 0;
  int first_frame = 1;
  int saving_started = 0;
  int input_result = 0;
  LayoutFile* layout = nullptr;
  LayoutInstance* items[kDisplayItems] = {};
  LayoutItem* labels[kDisplayLabels] = {};
  SavingWindow saving;
};
extern DisplaySettingsWork g_display_settings;
void reset_display_settings();

// The current display settings (nothing for null).
void read_display_settings(DisplaySettingsWork* work);
// Stores in work's mode index the first mode exactly width x height (0
// when none is).
void find_display_mode_index(int width, DisplaySettingsWork* work, int height);
bool display_settings_differ(const DisplayValues& a, const DisplayValues& b);

void display_settings_screen();
void display_settings_open();
int display_settings_input();
int display_settings_save_step();
void display_settings_close();
// Row handlers (direction -1 left, +1 right); non-zero when the value moved.
int display_row_change(int row, int direction);
int ready_at_once(int);
