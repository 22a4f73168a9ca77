// Button configuration of one input device: for each of the 24 bits of the
// console input word, the device's physical button that sets it (255 none).
// The player clicks an input with the mouse and presses the device's button;
// a button already used by another bit moves to the clicked one. Each capture
// reaches the device at once, so backing out writes the map of the opening
// back. Escape and Enter on the keyboard can never be captured.
#pragma once

#include <cstdint>

#include "core/settings.h"
#include "frontend/device_slots.h"

inline constexpr int kInputBits = 24;
inline constexpr std::int32_t kNoButton = 255;
// Hit ids beside the 24 hotspots and their list rows (hotspot + 26).
inline constexpr std::int32_t kConfirmHit = 24, kDefaultsHit = 25, kFirstRowHit = 26, kBackHit = 50,
                              kSecondConfirmHit = 51;
// Hotspot of each input-word bit.
inline constexpr std::int32_t kBitHotspot[kInputBits] = {12, 13, 10, 11, 21, 20, 19, 18, 23, 0,  22, 1,
                                                         2,  3,  4,  5,  17, 15, 14, 16, 6,  8,  9,  7};
// Bits that must have a button before the map can be kept: the four
// directions, the menus' back and decide buttons, start.
inline constexpr int kRequiredInputBits[7] = {4, 5, 6, 7, 12, 14, 3};

// Lifetime: set up for each device the flow configures.
struct ButtonConfigWork {
  DeviceGuid device;
  std::int32_t current[kInputBits] = {};
  std::int32_t initial[kInputBits] = {};
  std::int32_t cursor = kConfirmHit;
  std::int32_t capture_flag = 0;
  std::int32_t button_hit = 0;
  std::int32_t hover_refresh = 1;
  std::int32_t slot = 0;
  std::int32_t capture_mode = 0;
  std::int32_t last_hovered = kNoHit;
  int step = 0;
  SavingWindow saving;
  struct MenuWindow* missing_window = nullptr;
  LayoutFile* layout = nullptr;
  LayoutInstance* item = nullptr;
  LayoutItem* device_label = nullptr;
  LayoutItem* button_labels[kInputBits] = {};  // by hotspot
};
extern ButtonConfigWork g_button_config;
void reset_button_config();

void button_config_setup(const DeviceGuid& device, int slot);
// One frame: 0 running, 1 backed out, 2 confirmed.
int button_config_screen();
// The input-word bit of a hit id (hotspot or list row), -1 for others.
int bit_of_hit(std::int32_t hit);
// One frame of capture mode 0: 0 stay, 1 a required bit has no button,
// 2 confirmed unchanged, 3 confirmed changed, 4 backed out.
int button_config_input();
// One frame of capture mode 1.
void capture_button();
// The lowest-numbered held button of the device, 255 for none (and while
// the keyboard holds Escape or Enter).
std::int32_t pressed_device_button();
void apply_button_map();
