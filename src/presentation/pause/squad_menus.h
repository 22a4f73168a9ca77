// The pause menu's squad sub-menus: the members list, where the controller
// that paused swaps players of its side or queues substitutions (the rules
// are lineup_rules.h's), and the set-piece takers list, where it names who
// takes the current free kick, corner, penalty or throw-in. Each is a menu
// list on the pause layout run by a menu task over the dimmed pause menu.
#pragma once

#include <cstdint>

#include "presentation/menu_list.h"
#include "presentation/pause/lineup_rules.h"

struct GameObject;
struct Sprite;
struct SpriteGroup;

inline constexpr int kMembersRows = 23;
// The members list's items: 26 texts (the rows' numbers, the title, the
// count and the caption), 23 name pictures, 16 row markers.
inline constexpr int kMembersTexts = 26;
inline constexpr int kMembersNameItem = kMembersTexts;
inline constexpr int kMembersMarkers = 16;
inline constexpr int kMembersMarkerItem = kMembersNameItem + kMembersRows;
inline constexpr int kMembersItems = kMembersMarkerItem + kMembersMarkers;
inline constexpr int kTakerRows = 11;
inline constexpr int kTakerItems = 25;
inline constexpr int kTakerFootItem = 24;  // the cursor player's stronger foot

// The team sheet's designated takers by the restart they take.
enum TakerKind : int {
  kTakerCornerLeft = 0,
  kTakerCornerRight = 1,
  kTakerLongFreeKick = 2,
  kTakerShortFreeKick = 3,
  kTakerPenalty = 4,
};

// Lifetime: while the members list is open.
struct MembersMenu {
  std::int32_t handler_ids[kMenuPadRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::int32_t cursor = 0;
  std::int32_t rows_in_mode = kTakerRows;
  std::int32_t rows = 0;
  std::int32_t side = 0;
  std::int32_t marked = -1;
  std::int32_t mode = 0;  // 0 browse, 1 choose the second player
  std::int32_t page = 0;
  MenuList list;
  MenuItem items[kMembersItems];
  std::uint8_t fade[2] = {};
  GameObject* task = nullptr;
  // Each row's pictures: its position cell and condition icon (textured)
  // and its stamina bar in a frame (plain); page 0 shows the condition
  // icons, page 1 the stamina bars.
  SpriteGroup* images = nullptr;
  SpriteGroup* plain = nullptr;
  Sprite* cells[kMembersRows] = {};
  Sprite* icons[kMembersRows] = {};
  Sprite* bar_frames[kMembersRows] = {};
  Sprite* bars[kMembersRows] = {};
  // Each bar's share of the full stamina (0..1), which also sets its alpha.
  float bar_share[kMembersRows] = {};
  // The row each marker stands at (-1: hidden).
  std::int8_t marker_row[kMembersMarkers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
extern MembersMenu* g_members_menu;

// Lifetime: while the takers list is open.
struct TakerMenu {
  std::int32_t cursor = 0;
  std::int32_t side = 0;
  std::uint8_t second_column = 0;
  std::int32_t column = 1;  // 1 kicker, 2 second player, 0 none chosen
  std::int32_t mode = 1;    // 0 browse, 1 choosing
  std::int32_t saved = 0;
  std::uint8_t throw_in = 0;
  std::uint8_t fade[2] = {};
  std::int32_t handler_ids[4] = {-1, -1, -1, -1};
  MenuList list;
  MenuItem items[kTakerItems];
  GameObject* task = nullptr;
  // Each row's position cell (grey for an absent player) and condition icon.
  SpriteGroup* images = nullptr;
  Sprite* cells[kTakerRows] = {};
  Sprite* icons[kTakerRows] = {};
};
extern TakerMenu* g_taker_menu;

int open_members_menu(int controller, int button, int kind, int id);
int open_taker_menu(int controller, int button, int kind, int id);
int open_controls_help(int controller, int button, int kind, int id);

int taker_menu_available(int side);
// which 0 the kicker, 1 the second player; the line-up position 0..10.
int set_designated_taker(int which, int position);

// The members list's colour index of a row (marked, cannot be chosen,
// cursor, other) and whether the row can be chosen in the current mode.
bool members_row_choosable(const MembersMenu& m, int row);
int members_row_colour(const MembersMenu& m, int row);
// Whether a row shows a marker: the cursor row, the marked row and the rows
// whose player comes on or goes off in a queued substitution.
bool members_row_marked(const MembersMenu& m, int row);
// A row's marker colour: the row's alternating colour blended over grey,
// the marked row's once more with the starters' or the bench's tint.
void members_marker_colour(const MembersMenu& m, int row, std::uint8_t out[4]);
// The members list's page handler (page 0 the condition icons, page 1 the
// stamina bars).
int members_page(int controller, int button, int kind, int id);
// The members list's and the takers list's pad handlers (tests drive them).
int members_confirm(int controller, int button, int kind, int id);
int members_cancel(int controller, int button, int kind, int id);
int members_up(int controller, int button, int kind, int id);
int members_down(int controller, int button, int kind, int id);
int members_column(int controller, int button, int kind, int id);
int taker_confirm(int controller, int button, int kind, int id);
int taker_cancel(int controller, int button, int kind, int id);
int taker_up(int controller, int button, int kind, int id);
int taker_down(int controller, int button, int kind, int id);

void reset_squad_menus();
