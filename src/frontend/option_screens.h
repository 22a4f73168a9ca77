// Two small screens of the options: the view options (one on/off row and
// two rows that lead to naming steps) and the music selection (listen to
// the game's tracks), with the four-frame pad-binding transition that
// stands in for a naming step.
#pragma once

#include <cstdint>

#include "frontend/screen_dressing.h"

struct LayoutInstance;
struct LayoutItem;
struct SpriteGroup;
struct Sprite;

// The view options' rows: 0 accept, 1 the on/off of ViewOptions +20, 2 and
// 3 the naming entries.
constexpr int kViewOptionRows = 4;
constexpr int kViewOptionByte = 20;
// Naming steps asked for by the rows and by the main menu's option values.
constexpr std::int32_t kPlayerNamingRequest = 46, kTeamNamingRequest = 48;

// Lifetime: per visit of the screen.
struct ViewOptionScreen {
  std::int32_t step = 0;
  std::uint8_t sub_step = 0;  // 0 list, 1 direct request, 2 leave after it, 3 row request, 4 back from it
  OptionRow rows[kViewOptionRows] = {};
  std::int8_t cursor = 0;
  std::int32_t screen_flags = 0;  // 1 labels, 2 arrows off, 4 cursor, 8 values
  LayoutInstance* panel = nullptr;
  LayoutItem* labels[8] = {};
  SpriteGroup* cursor_group = nullptr;
  Sprite* cursor_bar = nullptr;
  std::uint8_t ended = 0;
};
extern ViewOptionScreen g_view_option_screen;

// The music tracks of the selection screen.
constexpr int kMusicTracks = 17;
extern const std::uint32_t kMusicTrackSounds[kMusicTracks];
constexpr std::uint32_t kMusicTrackNames = 0x7000B;

// Lifetime: the selected track for the session, the rest per visit.
struct MusicSelection {
  std::uint8_t step = 0;
  std::int32_t track = 0;
  std::uint32_t playing = 0;
  std::uint8_t is_playing = 0;
  LayoutInstance* panel = nullptr;
  LayoutItem* name = nullptr;
};
extern MusicSelection g_music_selection;

void reset_option_screens();

// Options group item 0: runs one frame; back to the main menu when it ends.
void view_option_screen();
// 1 on its fourth call (the bindings removed on the first, built again on
// the fourth), else 0.
std::int32_t rebuild_menu_pads_transition(int);
// 0 while running, 1 when left.
std::int32_t music_selection_screen();
