// What every front-end screen dresses itself with: the guide windows along
// the bottom (button hints), the one-line help text, the menu header and
// the screen frame (a frame layout item or a dark backdrop) that also names
// the cover texture the screen fades out with. Beside them, small input
// helpers many screens share: stepping a value with wrap-around, a list of
// option rows worked by side 0's menu controller, and raising a flag bit.
#pragma once

#include <cstdint>

struct LayoutInstance;
struct LayoutFile;
struct SpriteGroup;
struct Sprite;

// Frame kinds: 0 none, 1..4 a frame item, 5 none (marker only), 6 backdrop.
constexpr int kFrameNone = 0, kFrameMenu = 1, kFrameSubList = 2, kFramePanel = 3, kFrameWide = 4,
              kFrameMarkerOnly = 5, kFrameBackdrop = 6;
constexpr int kCloseGuides = 26, kFreeGuides = 27;
constexpr int kMenuTextPack = 237;  // language text key of the menu texture pack

// The row record of every option list of the front end.
struct OptionRow {
  std::int16_t initial = 0, value = 0;
  std::int16_t initial_min = 0, min = 0;
  std::int16_t initial_max = 0, max = 0;
  std::uint8_t locked = 0, wraps = 0, shown = 0;
};

// Lifetime: per front-end visit (the frame is released on every exit).
struct ScreenDressing {
  std::int32_t guide_type = 255;  // ScreenGuideType
  std::int32_t frame_kind = 1;    // ScreenFrameKind
  LayoutInstance** frame_record = nullptr;  // ScreenFrameRecord: 8 slots
  LayoutFile* frame_layout = nullptr;       // ScreenFrameLayout
  SpriteGroup* backdrop = nullptr;          // BackdropGroup
  Sprite* backdrop_sprites[2] = {};
};
extern ScreenDressing g_screen_dressing;

// Key of entry n of the text language's layout bundle.
std::uint32_t language_bundle_key(int entry);

void set_screen_guides(int type);
void screen_text(std::uint32_t value);
void show_menu_header(std::int32_t text_id);
void update_screen_frame(int kind);
void release_screen_frame();
std::uint32_t screen_cover_texture();
int step_wrapped(std::int32_t direction, int value, int low, int high);
std::int32_t option_rows_input(std::int8_t* cursor, int first, int last, OptionRow* rows, int count);
void add_flag(std::int32_t* word, std::int32_t bits);
int is_competition_play_mode();
// The front end runs inside the competition mode (top-level mode 7).
bool in_competition_mode();
// The front end runs as itself (top-level mode 4).
bool in_front_end_mode();
// The current top-level mode, for screens that run in several of them.
std::uint32_t top_level_mode();
// The frame item of the current kind (null for kinds 0, 5, 6).
LayoutInstance* screen_frame_item();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_screen_dressing();
