// The front end (top-level mode 4) and the entries the shell calls.
//
// `mode_front_end` prepares the front end's memory areas and code modules,
// then runs the screen machine `front_end_step` once a frame: it loads the
// resources every menu screen shares, enters the menus (the screen dispatch
// runs the current menu screen each frame), and leaves by setting the next
// top-level mode. Every exit releases the shared resources and the menu pad
// bindings, and stops or keeps the menu music by play mode.
//
//   FrontEndState  0 set-up          -> 1 when the shared resources are in
//                  1 enter the menus -> 2 once music and loads are idle
//                  2 menus running   -> 7 on the menus' start-match result
//                  3 leave for mode 7, 4 restart (mode 6), 5 leave for the
//                  title, 7 leave for a match
#pragma once

#include <cstdint>

// FrontEndState values.
enum FrontEndStateValue : std::uint16_t {
  kFrontEndSetup = 0,
  kFrontEndEnter = 1,
  kFrontEndMenus = 2,
  kFrontEndToCompetition = 3,
  kFrontEndRestart = 4,
  kFrontEndToTitle = 5,
  kFrontEndStartMatch = 7,
};

constexpr int kMenuControlRecords = 10;
constexpr std::uint8_t kScreenResultNone = 255;

// Lifetime: per session (the steps return to 0 on every exit).
struct FrontEnd {
  std::uint8_t mode_step = 0;        // FrontEndModeStep
  std::uint16_t state = 0;           // FrontEndState
  std::int32_t setup_step = 0;
  std::uint8_t title_step = 0;
  std::int32_t match_step = 0;
  std::int32_t resources_loaded = 0;  // FrontEndResourcesLoaded
  std::int32_t load_step = 0;
  std::int32_t release_step = 0;
  std::uint16_t menu_screen = 0;      // MenuScreenNo
  std::int32_t main_menu_choice[4] = {};  // item, sub-item, option value, option count
  std::uint16_t menu_control[kMenuControlRecords][5] = {};  // MenuControlRecord
  std::uint8_t screen_result = kScreenResultNone;
  std::int32_t team_settings_before_match = 0;
  std::int32_t startup_step = 0;
  std::int32_t flow_step = 0;  // the step of the running screen flow
  // The naming step a screen asks for (0 none); the flows run a pad-binding
  // transition in its place and clear it.
  std::int32_t text_entry_request = 0;  // TextEntryRequest
  std::int32_t match_from_sub_list = 0;  // MatchFromSubList
  std::uint8_t team_settings_pending = 0;  // TeamSettingsPending
  std::int32_t transition_step = 0;  // entry_request_transition and rebuild_menu_pads_transition
};
extern FrontEnd g_front_end;
void reset_front_end();

void mode_front_end();
std::int32_t front_end_step();
void set_front_end_state(int n);
void set_menu_screen(int n);
void back_to_main_menu();
std::int32_t load_front_end_resources();
std::int32_t release_front_end_resources();
void reset_menu_controls();

// Mode 1: the front end's start-up (its texts and shared 2D layouts).
int front_end_startup_step();
void keyboard_message(std::uint32_t message, std::uint32_t virtual_key);
