// The points shop (sub-item 6 of the options group): the player spends the
// points of the system data record on 18 offers — a catalogue of 128 extra
// players, the seven hidden teams and sixteen single features — under an OK
// row and two on/off options stored only when the player leaves with OK.
// A purchase marks its bits at once, whatever way the player leaves.
//
// Entries: 0 OK, 1 option A, 2 option B, 3 the player catalogue (a paged
// grid), 4 the hidden teams (a strip), 5..20 features 2..17. An offer whose
// feature bit is set is sold out.
//
//   step 0 open and build   1 wait for the fade-in   2 input
//   3 store the options (OK only), cover and release
#pragma once

#include <cstdint>

struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;
struct SpriteGroup;
struct Sprite;
struct ListBox;
struct ClipPair;

inline constexpr int kShopEntries = 21;
inline constexpr int kShopOffers = 18;
inline constexpr int kShopVisibleOffers = 7;
inline constexpr int kShopItems = 8;
inline constexpr int kShopLabels = 63;
inline constexpr int kShopPlayers = 128;
inline constexpr int kShopPlayerPages = 13;
inline constexpr int kShopGridCells = 10;
inline constexpr int kShopHiddenTeams = 7;
inline constexpr int kFirstShopHiddenTeam = 57;
inline constexpr int kFirstShopPlayerTeam = 223;
inline constexpr std::int32_t kShopPlayerPrice = 150;
inline constexpr std::int32_t kShopTeamPrice = 1000;
extern const std::int32_t kShopPrices[kShopEntries];

// Lifetime: the cursor and the sub-screens' places stay between visits; the
// screen objects live from the build to the release.
struct PointsShopState {
  std::uint8_t step = 0;
  std::uint8_t sub_step = 0;  // 0 the entry list, 1 a purchase
  std::int8_t entry = 0;
  std::uint8_t option_a = 0, option_b = 0;
  std::uint8_t confirm_window = 0;
  std::int8_t list_row = 0;
  std::int8_t list_scroll = 0;
  std::uint8_t team_sub_step = 0;
  std::int8_t team_cursor = 0;
  std::int8_t player_page = 0;
  std::int8_t player_column = 0, player_row = 0;
  std::uint8_t player_sub_step = 0;
  std::int32_t player_grid[kShopGridCells] = {};
  std::uint8_t exit_state = 0;
  std::int8_t row_pitch = 0;
  std::int32_t screen_flags = 0;  // ScreenFlags: 1 cursor, 2 options, 4 sold offers and points

  LayoutFile* layout = nullptr;
  LayoutInstance** items = nullptr;  // kShopItems
  LayoutItem** labels = nullptr;     // kShopLabels
  ClipPair* clip = nullptr;
  ListBox* page_box = nullptr;
  SpriteGroup* marks_group = nullptr;
  Sprite* marks[kShopGridCells] = {};
};
extern PointsShopState g_points_shop;

void points_shop_screen();
// 1 when the entry can be bought now (entries 0..2 always).
int shop_entry_buyable(int entry);
// One frame of the entry list's keys: 0 running, 1 leave, 2 leave with OK.
std::int32_t points_shop_input();
void shop_purchase_step();
void hidden_team_shop();
void player_shop();
void open_points_shop();
// The ten player numbers of a page (128 and up: empty cells).
void fill_player_grid(int page);
// Player n of the catalogue: squad slot n mod 32 of team 223 + n / 32.
int shop_player_team(int n);
int shop_player_slot(int n);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_points_shop();
