// The loading screen: an animated indicator from layout file 65568 (five
// instances) over an optional picture, run as the object
// "mnNowloadingMainInit" in object list 0 by a state machine (0 idle, 1
// waiting for a start, 2 build, 3 fade in, 4 wait, 5 hint, 6 fade out),
// and the calls that bring it up and take it down.
#pragma once

#include <cstdint>

struct GameObject;
struct LayoutInstance;
struct Sprite;
struct SpriteGroup;

constexpr std::uint32_t kLoadingLayoutFile = 65568;
constexpr std::int32_t kLoadingPictureTexture = 20322;
// The text key of the texture pack holding the loading picture.
constexpr int kLoadingPictureKey = 105;
// The texture number of the copy of the picture the cover shows.
constexpr std::uint32_t kLoadingPictureCopy = 29999;

struct LoadingScreen {
  std::int32_t state = 0;
  std::int32_t next_state = 0;
  std::int32_t step = 0;
  LayoutInstance* indicator[5] = {};  // sets 2, 1, 0, 3, 4
  float pulse_angle = 0.0f;
  std::uint8_t pulse_alpha = 0;
  std::uint8_t plain_indicator = 0;
  std::int32_t indicator_alpha = 0;
  std::uint8_t panel_flag = 0;
  SpriteGroup* picture_group = nullptr;
  Sprite* picture_sprite = nullptr;
  std::int32_t requested_picture = 0;
  std::int32_t shown_picture = -1;
  std::int32_t picture_texture = -1;
  std::int32_t picture_pack_key = -1;
  std::uint8_t picture_loaded = 0;
  std::uint8_t picture_shown = 0;
  std::int32_t hint_timer = 0;
  std::uint8_t hint_count = 0;
  std::int32_t hint_kind = 0;
  std::int32_t fade_step = 15;
  std::uint8_t panel_alpha = 0;
  std::uint32_t flags = 0;  // bit 0 start, bit 1 stop, bit 2 finished
};

// What the loading screen asks of the in-match interface and the front end
// for its hint panels (the overlay cards it shows over its picture). The
// interface fills it at start-up; without it no hint panel is shown.
// Lifetime: the whole process.
struct LoadingPanelServices {
  // Selects the display style and, when the front end lets the loading
  // screen show cards, starts loading the cards' resources; 1 when it did.
  int (*load_panels)() = nullptr;
  // 1 once the cards' resources are loaded.
  int (*panels_ready)() = nullptr;
  // The card of a first hint: 1, 7 or 8.
  int (*first_hint)() = nullptr;
  // The cards' resources released at the end of the screen.
  void (*release_panels)() = nullptr;
};
extern LoadingPanelServices g_loading_panel_services;

void create_loading_screen();
void free_loading_screen();
// The work record of the loading-screen object, null without one.
LoadingScreen* loading_screen();
void start_loading_screen(int which);
void set_loading_picture(std::int32_t texture);
// Starts loading the loading picture (texture 20322 of the pack of text key
// 105) unless one is known; 1 when it started.
int request_loading_picture();
int loading_picture_ready();
int loading_screen_exists();
int loading_screen_idle();
int loading_screen_active();
int loading_screen_before_hold();
int loading_screen_state4();

// Control from the game logic.
int show_loading_screen(int speed);
int show_loading_screen_picture(int speed, std::int32_t picture);
int loading_screen_state();
int hide_loading_screen(int speed);
int start_fade(int kind, int speed);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_loading_screen_record();
