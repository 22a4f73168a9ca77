// The competition set-up screen: the teams of a cup or of play mode 2's
// competition drawn into the placement table. Each user picks a team in the
// grid and places it by hand or into a random free slot, the computer fills
// the rest at random from the pool, and the users may name themselves with
// the on-screen keyboard or the keyboard. A confirmed name is kept in the
// user's record; the first user's name is the game's user name, which the
// game's saved options keep.
#pragma once

#include <cstddef>
#include <cstdint>

struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;
struct TeamChart;
struct TextLabel;
struct WindowFrame;
struct Sprite;
struct SpriteGroup;

constexpr int kSetupSlotLabels = 32;

// Lifetime: from build_placement_screen to release_placement_screen.
struct SetupScreen {
  std::int32_t screen_flags = 0;  // ScreenFlags: bit 1 redraw the focus
  std::uint8_t naming_step = 0;
  std::int32_t naming_user = 0;
  std::int32_t choice = 0;
  char message[128] = {};
  std::uint8_t focus_shown = 0;  // the information line shows a team
  TextLabel* info = nullptr;
  TextLabel* question = nullptr;
  TextLabel* slot_labels[kSetupSlotLabels] = {};
  // The two phases' frames round the slot each phase's cursor holds in the
  // table, and whether each stands now.
  WindowFrame* phase_frames[2] = {};
  std::uint8_t phase_frame_shown[2] = {};
  // The competition's region picture (cups and tournaments only).
  SpriteGroup* region_group = nullptr;
  Sprite* region_picture = nullptr;
  std::uint8_t region_asked = 0;  // the picture was asked of the menu pack
  std::uint8_t pages_asked = 0;   // the grid's page pictures were asked too
};
extern SetupScreen g_setup_screen;
void reset_setup_screen();

constexpr int kSetupItems = 161, kWideTableItems = 40;

// Lifetime: from build_placement_screen to release_placement_screen.
struct SetupDressing {
  // The screen's layout (entry 10 of the language's menu bundle) and its
  // items, item n an instance of the layout's set n: 0 the frame item
  // (the grid's, the panel's and the emblem box's places and the
  // information line), 2 and 3 kind 2's phase frame steps, 7 and 8 kind 2's
  // names and table, 9..13 kind 1's frame and table, 14, 15 the pointer
  // frame's places, 16 the confirm and users rows, 26 kind 0's table of up
  // to 16 teams.
  LayoutFile* layout = nullptr;
  LayoutInstance* items[kSetupItems] = {};
  // The confirm row's and the users row's captions (owned by item 16).
  LayoutItem* row_labels[2] = {};
  // Kind 0 with more than 16 teams: the second layout (a file per total),
  // its frame item (0) and a name item per team (1 + team).
  LayoutFile* wide_layout = nullptr;
  LayoutInstance* wide_items[kWideTableItems] = {};
  // The emblem box (x, y, width, height): the frame item's part 4 once the
  // layout is there.
  float emblem_box[4] = {};
  // The pointer frame round the area the current phase's cursor is in.
  WindowFrame* pointer = nullptr;
  std::uint8_t pointer_shown = 0;
  // Each emblem slot's owner marker and the owner it was made for (0 none).
  LayoutInstance* owner_markers[kSetupSlotLabels] = {};
  std::int32_t marker_owner[kSetupSlotLabels] = {};
  // The team information panel: the strength chart of the focused team.
  TeamChart* panel = nullptr;
  std::int32_t panel_team = -1;
  std::uint8_t panel_shown = 0;
};
extern SetupDressing g_setup_dressing;

// The screen's objects: built (the grid filled, the slots' labels and
// emblems, the layout's items, frames and panel) and released.
void build_placement_screen();
void release_placement_screen();
// The redraw: the information line, the slots' names and markers, the
// phases' frames and the pointer (draw_focus_info, on ScreenFlags bit 1),
// then every frame the team panel, the emblems and the guides
// (draw_focus_panel); redraw_placement_screen runs both as the screen's
// frame does and clears ScreenFlags.
void draw_focus_info();
void draw_focus_panel();
void redraw_placement_screen();
// 0 running, 1 back out, 2 done.
int competition_setup_input();
// The screen's help: a help window of its four lines, unless one is open.
void show_placement_help();
void fill_draw_at_random();
int place_team_at_random();
// A confirmed name into user u's record; the first user's name is also the
// game's user name and is kept on the memory card.
void competition_store_user_name(int user, const char* utf8);
// The game's user name as the card kept it (left as it is without one).
void competition_load_user_name();
// The form of team_name a slot's label takes: the short one in two columns
// of more than ten teams, else the long one.
int slot_name_form(int kind, int total);
// The guide set the screen shows for the phases' cursors (-1: the users
// row keeps the guides it has).
int placement_guides();
// Which of the two phases' frames stand, by the current phase, the area of
// its cursor and whether a slot was chosen this turn; `shown` holds the
// frames as they stand and is brought up to date (a rule that leaves a frame
// alone keeps it).
void phase_frames_shown(std::uint8_t shown[2]);
// The texture of the region picture of a region row value (0..5), 0 for
// none.
std::uint32_t region_picture_texture(int region);
// The layout set of owner n's marker (-1 for the computer or an owner past
// the table).
int owner_marker_set(int owner);
// The pointer frame's part on the pointer item for the current phase's
// area (-1: hidden).
int pointer_frame_part();
// Whether the team information panel stands and the team it shows (-1
// none), by the current phase's area and the grid's page.
bool focus_panel_shown(std::int32_t* team);
// The info line of the focused slot or team ("" when none is shown).
void focus_info_text(char* out, std::size_t size);
