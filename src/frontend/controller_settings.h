// The controller settings screen: one controller's five options and its
// button map, shown as two sets of eight places. Swaps and defaults take
// effect at once (and reach the match copy); leaving with back puts every
// controller's configuration of the opening back.
#pragma once

#include <cstdint>

inline constexpr int kPadOptionRows = 7;
inline constexpr int kMapPlaces = 8;
inline constexpr std::uint8_t kNoPlace = 255;

// PadConfigArea.
enum PadConfigAreaValue : int { kAreaList = 0, kAreaMap = 1, kAreaOptions = 2 };

// Lifetime: one instance for the screen; reset_controller_settings for tests.
struct ControllerSettingsScreen {
  int step = 0;
  int edit_pad = 0;  // PadConfigEditPad
  int area = kAreaList;
  int list_cursor = 0;
  int map_cursor = 0;
  int shown_set = 0;
  std::uint8_t first = kNoPlace, second = kNoPlace;
  int option_cursor = 0;
  int chosen_pad = 0;  // the controller chosen by the options flow
  std::uint8_t work[8][kPadOptionRows] = {};
  std::uint8_t ui_map[8][2][kMapPlaces] = {};
  std::uint8_t unedited[8][36] = {};
  int changed = 0;  // PadConfigChanged
  int message_shown = 0;
  struct MenuWindow* message = nullptr;  // the refused swap's message window
  struct LayoutFile* layout = nullptr;
  struct LayoutInstance* item = nullptr;
  struct LayoutItem* title = nullptr;
  struct LayoutItem* values[kPadOptionRows] = {};
  struct LayoutItem* place_names[kMapPlaces] = {};  // the physical button of each place
  struct LayoutItem* functions[kMapPlaces] = {};    // the function it performs
};
extern ControllerSettingsScreen g_controller_settings;
void reset_controller_settings();

void pad_config_init();
void pad_config_load();
void pad_config_store();
void pad_config_defaults(int pad);
int swap_is_valid();
void pad_config_swap();
// One frame of input of the edited controller; 1 when list item 0 was
// decided or left.
int pad_config_input();
int pad_config_screen();
// The screen's picture: title, option values, the shown set's map and the
// cursor frame.
void pad_config_redraw();
// The help line's text for the cursor's place.
std::uint32_t pad_config_help_text();
