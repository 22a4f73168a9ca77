// Menu-screen dispatch and the main menu (menu screen 0).
//
// `run_menu_screen` runs the screen `MenuScreenNo` names once a frame. The
// main menu shows ten animated items from entry 12 of the language's layout
// bundle; its cursor visits items 0, 6 and 8; decide opens the item's
// sub-list (a sub menu), back closes it; a confirmed choice closes the menu
// and hands `MainMenuChoice` to the screen flows.
#pragma once

#include <cstdint>

struct LayoutInstance;
struct LayoutFile;
struct LayoutItem;
struct SubMenu;

constexpr int kMainMenuItems = 10;

// Lifetime: while the main menu is built (freed by close_main_menu);
// reopen_sub_list and the choice persist between visits.
struct MainMenu {
  std::int32_t step = 0;                       // MainMenuStep
  LayoutInstance** items = nullptr;            // MainMenuItems
  LayoutItem* captions[kMainMenuItems] = {};   // the items' caption labels
  LayoutFile* layout = nullptr;                // MainMenuLayout
  std::uint8_t item_state[kMainMenuItems] = {};
  std::int32_t prev_item = 0;
  std::int16_t intro_anim = -1;
  SubMenu* sub_list = nullptr;
  SubMenu* option_list = nullptr;
  std::int32_t sub_list_open = 0;
  std::uint8_t music_step = 255;
  std::int32_t idle_frames = 0;
  std::uint8_t close_step = 0;
  std::int32_t appear_step = 0;
  std::int32_t screen_flags = 0;               // ScreenFlags
  std::int32_t reopen_sub_list = 0;            // MainMenuReopenSubList
  std::int32_t intro_frame = 0;
  std::uint8_t loading_down = 0;
};
extern MainMenu g_main_menu;

// The four pictures that join the main menu once it has stood for five
// seconds. Lifetime: built by main_menu_overlay, freed with the menu.
constexpr int kMainMenuOverlayItems = 4;
struct MainMenuOverlay {
  LayoutInstance* items[kMainMenuOverlayItems] = {};
  LayoutFile* layout = nullptr;
  std::uint8_t step = 0;
  std::int32_t frames = 0;
};
extern MainMenuOverlay g_main_menu_overlay;
// 0: one frame (count, then build once the pictures have loaded); 1: the
// items start their animation again; 2: the items are freed.
void main_menu_overlay(int request);
void reset_main_menu();

// Play mode 2's flow (screen 9): which of its two screens runs.
// Lifetime: per visit of the flow.
struct CompetitionFlow {
  std::uint8_t list_active = 0;
  std::uint8_t setup_active = 0;
};
extern CompetitionFlow g_competition_flow;

std::int32_t run_menu_screen();
// The four-frame pad-binding transition the flows run in place of a naming
// step: 1 when done (TextEntryRequest cleared, ScreenResult 1).
std::int32_t entry_request_transition();
std::int32_t run_main_menu(int pad, std::uint16_t* screen);
std::int32_t main_menu_input(int pad);
std::int32_t close_main_menu(int pad);
void main_menu_redraw();
// The quit question: a two-answer window (answer 0 quits, 1 stays).
// Lifetime: while the question is open.
struct MenuWindow;
struct QuitConfirm {
  std::int32_t step = 0;
  std::uint8_t answer = 1;
  MenuWindow* window = nullptr;
};
extern QuitConfirm g_quit_confirm;
// 1 stays, 2 quits, 0 running.
std::int32_t quit_confirm();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_quit_confirm();
