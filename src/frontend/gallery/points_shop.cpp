/*
 * Sells unlocks for points from a scrolling price list, with sub-screens for single players and
 * hidden teams. points_shop_screen builds the screen, runs it and releases it; while it runs, each
 * frame first redraws what screen_flags asks for and then reads the keys, so a change made by a
 * key is drawn one frame later. sub_step chooses between the list's keys and shop_purchase_step,
 * which goes by the entry under the cursor. Everything lives in g_points_shop, and the sub-screens
 * put their items and labels into the same slot arrays as the main list.
 */
#include "frontend/gallery/points_shop.h"

#include <algorithm>
#include <cstdio>

#include "core/system_values.h"
#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/option_hosts.h"
#include "frontend/pad_bindings.h"
#include "frontend/screen_dressing.h"
#include "frontend/unlocks.h"
#include "modes/emblem_sprites.h"
#include "modes/game_data.h"
#include "modes/squads.h"
#include "modes/team_database.h"
#include "platform/byte_order.h"
#include "sound/sound.h"
#include "ui2d/list_box.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/ui_services.h"
#include "ui2d/widgets.h"

// The items and labels arrays exist only between build_points_shop and release_points_shop; the
// accessors below return null outside that time.
PointsShopState g_points_shop;

// Indexed by entry. The first three are the accept row and the two options, which cost nothing;
// entries 3 and 4 hold the price of one player and one team, not of the whole offer.
const std::int32_t kShopPrices[kShopEntries] = {0,   0,    0,    kShopPlayerPrice, kShopTeamPrice, 100,  100,
                                                500, 500,  500,  500,              2000,           1500, 1500,
                                                1500, 2000, 3000, 3000,            3000,           2000, 10000};

namespace {

// Entries and the feature bit that marks an offer sold.
constexpr int kEntryOk = 0, kEntryOptionA = 1, kEntryOptionB = 2, kEntryPlayers = 3, kEntryTeams = 4;
constexpr int kFirstOffer = 3, kLastEntry = 20;
constexpr int kFeaturePlayers = 0, kFeatureTeams = 1;
// Entry 3 is feature 0 and entry 20 is feature 17, so the order of the offers is tied to the order
// of the feature flags.
int feature_of(int entry) { return entry - kFirstOffer; }

// Indexed by entry like kShopPrices, so the two tables have to keep the same order.
constexpr std::uint32_t kHelpTexts[kShopEntries] = {
    0xC8002C, 0xCE0019, 0xCE001D, 0xCE0012, 0xCE0011, 0xCE001B, 0xCE0028, 0xCE000D, 0xCE0009, 0xCE000B, 0xCE000A,
    0xCE0021, 0xCE0029, 0xCE002A, 0xCE0022, 0xCE000F, 0xCE000C, 0xCE0007, 0xCE0025, 0xCE0026, 0xCE0027};
constexpr std::uint32_t kOptionOff = 0x6C000F, kOptionOn = 0x6C000E;
constexpr std::uint32_t kShopHeader = 0x2D0000;
constexpr std::uint32_t kCoverPicture = 20240;
constexpr int kShopBundleEntry = 7;

// ScreenFlags bits.
constexpr std::int32_t kFlagCursor = 1, kFlagOptions = 2, kFlagSold = 4;
// Keys of controller 0.
constexpr std::int32_t kPreviousPage = 0x100, kNextPage = 0x200;

// Items and their layout sets.
constexpr int kItemEntries = 0, kItemConfirm = 1, kItemPriceFrame = 2, kItemPrices = 3, kItemPlayers = 4,
              kItemTeams = 5, kItemCursor = 6, kItemCursorSize = 7;
// Parts.
constexpr int kPartArrowA[2] = {0, 1}, kPartArrowB[2] = {2, 3};
constexpr int kPartScroll = 4, kPartClip = 5, kPartClipEnd = 6, kPartPitch = 7, kPartPageBox = 8;
// Runs of parts, one for each cell or team: the marks from 9, the cells' emblems from 19 and the
// hidden teams' emblems from 29. A longer run would reach into the next one.
constexpr int kFirstMarkPart = 9, kFirstPlayerEmblemPart = 19, kFirstTeamEmblemPart = 29;
constexpr int kPartCell = 36, kPartCellSize = 37;
// Labels.
constexpr int kLabelOk = 0, kLabelOptionA = 1, kLabelOptionB = 2, kLabelValueA = 3, kLabelValueB = 4,
              kLabelPoints = 5, kLabelPointsCaption = 6, kFirstConfirmLabel = 7, kLastConfirmLabel = 10,
              kFirstCaptionLabel = 11, kFirstPriceLabel = 30, kGridCaptionLabel = 49, kPageLabel = 50,
              kFirstNameLabel = 51, kTeamCaptionLabel = 61, kTeamNameLabel = 62;
// Markers: the arrows of the two options, the list's cursor frame and the
// hidden teams' cursor frame.
constexpr int kMarkerArrowA[2] = {0, 1}, kMarkerArrowB[2] = {4, 5};
constexpr int kMarkerListCursor = 12, kMarkerTeamCursor = 13;
constexpr int kArrowShape = 1, kTeamCursorShape = 2;
// Cursor-part animations: the top rows, the price list, the player grid
// and the team strip.
constexpr int kCursorTop = 0, kCursorList = 1, kCursorGrid = 2, kCursorStrip = 3;
// Emblem sprite slots: the hidden teams 0..6, the grid's cells 10..19.
constexpr int kFirstTeamEmblemSlot = 0, kFirstCellEmblemSlot = 10;
constexpr int kTeamEmblemKind = 2, kCellEmblemKind = 1;
constexpr std::int32_t kEmblemDepth = 2000;
constexpr int kNameFormat = 16;
constexpr std::uint8_t kMarkGrey[4] = {128, 128, 128, 255};
constexpr std::uint8_t kMarkWhite[4] = {255, 255, 255, 255};
constexpr int kColourNormal = 2, kColourCursor = 3, kColourSold = 4;
constexpr float kScrollFrameShare = 0.4117647f;

PointsShopState& sh() { return g_points_shop; }

std::uint8_t* record() { return system_data(); }

// Reads as 0 when there is no system record, so both options then start switched off.
std::int32_t option_word(std::size_t at) {
  const std::uint8_t* r = record();
  return r ? static_cast<std::int32_t>(plat::load_u32_le(r + at)) : 0;
}

void colour_label(int label, int colour) {
  std::uint8_t rgba[4] = {};
  ui_colour(colour, rgba);
  // Before the screen is built there are no labels, and null is passed on instead of a slot.
  set_label_colour(sh().labels ? sh().labels[label] : nullptr, rgba);
}

LayoutItem* label(int n) { return sh().labels ? sh().labels[n] : nullptr; }
LayoutInstance* item(int n) { return sh().items ? sh().items[n] : nullptr; }
// The sub-screens keep what they make in the screen's slots; without a
// built screen it goes at once.
void put_item(int n, LayoutInstance* it) {
  if (sh().items) sh().items[n] = it;
  else free_layout_item(it);
}
void put_label(int n, LayoutItem* l) {
  if (sh().labels) sh().labels[n] = l;
  else free_part_label(l);
}

void set_label_number(int n, std::int32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  set_label_string(label(n), text);
}

// Part rectangles are x, y, width and height, so the height is the fourth value.
float part_height(int it, int part) {
  float r[4] = {};
  item_part_rect(item(it), r, part);
  return r[3];
}

// The cursor parts stand over the price list's frame, with y = 0.
void cursor_parts_to_frame(int animation) {
  // place_frame measures its cell on this item, so callers set the animation and position here
  // before they place a frame.
  set_item_animation(item(kItemCursor), animation);
  set_item_animation(item(kItemCursorSize), animation);
  float pos[4] = {};
  get_item_position(item(kItemPriceFrame), pos);
  // Takes away the scroll offset that place_shop_cursor may have left on the cursor item; a
  // sub-screen's grid does not scroll with the price list.
  pos[1] = 0.0f;
  set_item_position(item(kItemCursor), pos);
}

// The cursor frame on a cell of the cursor part's grid.
void place_frame(int marker, int column, int row) {
  float cell[4] = {};
  item_part_rect(item(kItemCursor), cell, kPartCell);
  // With a cell of 100 by 20 at (40, 60), column 1 and row 2 put the marker at (140, 100).
  move_marker(marker, static_cast<float>(column) * cell[2] + cell[0], static_cast<float>(row) * cell[3] + cell[1]);
}

// ---- ScreenFlags: redraw ----

void grey_owned_features() {
  for (int entry = kFirstOffer; entry <= kLastEntry; ++entry)
    if (feature_unlocked(feature_of(entry))) {
      colour_label(kFirstCaptionLabel + entry - kFirstOffer, kColourSold);
      colour_label(kFirstPriceLabel + entry - kFirstOffer, kColourSold);
    }
}

void draw_points_and_purchase() {
  PointsShopState& s = sh();
  // The balance is written even with the window closed, because the same flag is used to refresh
  // it after a purchase.
  set_label_number(kLabelPoints, points());
  const bool on = s.confirm_window != 0;
  set_item_visible(item(kItemConfirm), on ? 1 : 0);
  for (int l = kFirstConfirmLabel; l <= kLastConfirmLabel; ++l) set_label_visible(label(l), on ? 1 : 0);
  if (!on) return;
  // With 2500 points and a price of 1500 the window shows 2500, 1500 and 1000. For players and
  // teams the entry stays at 3 or 4, so this is the price of one of them.
  const std::int32_t price = kShopPrices[std::clamp<int>(s.entry, 0, kLastEntry)];
  set_label_number(kFirstConfirmLabel, points());
  set_label_number(kFirstConfirmLabel + 1, price);
  set_label_number(kFirstConfirmLabel + 2, points() - price);
}

void colour_shop_rows() {
  const int e = sh().entry;
  colour_label(kLabelOk, e == kEntryOk ? kColourCursor : kColourNormal);
  colour_label(kLabelOptionA, e == kEntryOptionA ? kColourCursor : kColourNormal);
  colour_label(kLabelValueA, e == kEntryOptionA ? kColourCursor : kColourNormal);
  colour_label(kLabelOptionB, e == kEntryOptionB ? kColourCursor : kColourNormal);
  colour_label(kLabelValueB, e == kEntryOptionB ? kColourCursor : kColourNormal);
  for (int entry = kFirstOffer; entry <= kLastEntry; ++entry) {
    const int colour = entry == e ? kColourCursor : kColourNormal;
    colour_label(kFirstCaptionLabel + entry - kFirstOffer, colour);
    colour_label(kFirstPriceLabel + entry - kFirstOffer, colour);
  }
  // Last, so that a sold offer keeps the sold colour even with the cursor on it.
  grey_owned_features();
}

void place_shop_cursor() {
  PointsShopState& s = sh();
  // The scroll is scaled so that 11 gives 255; a scroll of 5 gives 1275 / 11 = 115, rounded down.
  set_panel_frame_opacity(s.list_scroll * 255 / 11);
  // The list moves up by whole rows: a scroll of 3 with a pitch of 24 gives -72.
  const float scrolled = -static_cast<float>(s.list_scroll * s.row_pitch);
  if (s.entry < kFirstOffer) {
    set_item_animation(item(kItemCursor), kCursorTop);
    set_item_animation(item(kItemCursorSize), kCursorTop);
    set_item_y(item(kItemCursor), 0.0f);
    place_frame(kMarkerListCursor, 0, s.entry);
  } else {
    set_item_animation(item(kItemCursor), kCursorList);
    set_item_animation(item(kItemCursorSize), kCursorList);
    // The cursor item moves by the same offset as the price list below, so the frame can be placed
    // by the offer's number. Entry 8 is cell 5; with a scroll of 3 it stands in the third visible
    // row.
    set_item_y(item(kItemCursor), scrolled);
    place_frame(kMarkerListCursor, 0, s.entry - kFirstOffer);
  }
  for (int m : kMarkerArrowA) show_marker(m, s.entry == kEntryOptionA);
  for (int m : kMarkerArrowB) show_marker(m, s.entry == kEntryOptionB);
  screen_text(kHelpTexts[std::clamp<int>(s.entry, 0, kLastEntry)]);
  set_item_y(item(kItemPrices), scrolled);
  colour_shop_rows();
}

void draw_shop_options() {
  set_label_string(label(kLabelValueA), text_of(sh().option_a ? kOptionOn : kOptionOff));
  set_label_string(label(kLabelValueB), text_of(sh().option_b ? kOptionOn : kOptionOff));
}

void points_shop_redraw() {
  PointsShopState& s = sh();
  // Has to come before the sold pass: it recolours the rows, and the pass below then draws the
  // points and the confirmation window.
  if (s.screen_flags & kFlagCursor) place_shop_cursor();
  if (s.screen_flags & kFlagOptions) draw_shop_options();
  if (s.screen_flags & kFlagSold) {
    grey_owned_features();
    draw_points_and_purchase();
  }
  // All requests are used up here; code that changes something later in the frame has to set its
  // flag again.
  s.screen_flags = 0;
}

// ---- the entry list's keys ----

void shop_move_cursor(std::int32_t dir) {
  PointsShopState& s = sh();
  if (dir == kMenuUp) {
    // Going up, the row inside the window falls first and the list scrolls only from the top row.
    // At entry 3 both are already 0, so the cursor simply moves to the rows above.
    if (s.entry >= kFirstOffer) {
      if (s.list_row > 0) --s.list_row;
      else if (s.list_scroll > 0) --s.list_scroll;
    }
    if (s.entry != kEntryOk) {
      SD_call(kSoundMenuCursor);
      --s.entry;
    }
    add_flag(&s.screen_flags, kFlagCursor);
  } else if (dir == kMenuDown) {
    // Stepping from entry 2 to entry 3 changes neither value, because entry 3 is row 0 of the
    // list. At the last entry the row and scroll are both at their ends and nothing moves.
    if (s.entry >= kFirstOffer) {
      if (s.list_row < kShopVisibleOffers - 1) ++s.list_row;
      else if (s.list_scroll <= kShopOffers - kShopVisibleOffers - 1) ++s.list_scroll;
    }
    if (s.entry < kLastEntry) {
      SD_call(kSoundMenuCursor);
      ++s.entry;
    }
    add_flag(&s.screen_flags, kFlagCursor);
  } else if (dir == kMenuLeft || dir == kMenuRight) {
    // Left and right do the same, since each option has only two values. On other rows the key is
    // ignored without a sound.
    if (s.entry == kEntryOptionA) s.option_a ^= 1;
    else if (s.entry == kEntryOptionB) s.option_b ^= 1;
    else return;
    add_flag(&s.screen_flags, kFlagOptions);
    SD_call(kSoundMenuValue);
  }
}

// ---- purchases ----

void buy_feature() {
  // The price was checked by shop_entry_buyable before the confirmation opened, and the entry
  // cannot change while it is open.
  PointsShopState& s = sh();
  set_points(points() - kShopPrices[s.entry]);
  set_feature_flag(feature_of(s.entry), 1);
  SD_call(kSoundMenuDecide);
}

bool all_features_sold() {
  for (int f = 0; f < kFeatureFlags; ++f)
    if (!feature_unlocked(f)) return false;
  return true;
}

bool all_players_owned() {
  for (int n = 0; n < kShopPlayers; ++n)
    if (!item_unlocked(n)) return false;
  return true;
}

void mark_players_sold_out() {
  // The offer is a feature of its own, so owning each player does not close it until this flag is
  // set.
  if (all_players_owned()) set_feature_flag(kFeaturePlayers, 1);
}

void grey_team_emblems() {
  for (int k = 0; k < kShopHiddenTeams; ++k)
    dim_emblem_sprite(kFirstTeamEmblemSlot + k, hidden_team_unlocked(kFirstShopHiddenTeam + k) ? 1 : 0);
}

void emblem_on_part(int slot, int kind, int team, LayoutInstance* on, int part) {
  float r[4] = {};
  item_part_rect(on, r, part);
  EmblemSlotSpec spec;
  spec.slot = static_cast<std::uint8_t>(slot);
  spec.kind = static_cast<std::uint8_t>(kind);
  spec.team = static_cast<std::uint16_t>(team);
  spec.x = static_cast<std::int16_t>(r[0]);
  spec.y = static_cast<std::int16_t>(r[1]);
  spec.depth = kEmblemDepth;
  // The sprite has to be in its slot before its size can be set by slot number. The position is
  // cut to whole units, while the size keeps its fraction.
  add_emblem_slot_sprite(spec);
  set_emblem_sprite_size(slot, r[2], r[3]);
}

// The player's data record: its position code and the team-list index of
// the team whose emblem his cell shows.
struct ShopPlayer {
  int position = 0;
  int team_index = 0;
  char name[kPlayerNameBufferSize] = {};
};

ShopPlayer shop_player(int n) {
  ShopPlayer p;
  const auto team = static_cast<TeamId>(shop_player_team(n));
  const int slot = shop_player_slot(n);
  // Without a record both values stay 0.
  if (const std::uint8_t* r = player_sub_record_of_slot(team, slot, 0)) {
    // Bits 12 to 15 of the first word: 0x5000 gives 5. The team index is nine bits from bit 18 of
    // the word at byte 56: 0x280000 gives 10.
    p.position = static_cast<int>((plat::load_u32_le(r) >> 12) & 0xF);
    p.team_index = static_cast<int>((plat::load_u32_le(r + 56) >> 18) & 0x1FF);
  }
  const void* name = player_name_of_slot(team, slot, 0, p.name);
  // The name counts only if the call returned the buffer it was given; any other result leaves the
  // name empty.
  if (name != p.name) p.name[0] = 0;
  return p;
}

// Cells run down the columns: column 1, row 2 is cell 7. The grid's labels, marks and emblem slots
// use the same number.
int cell_index(int column, int row) { return column * 5 + row; }
int cursor_player() { return sh().player_grid[cell_index(sh().player_column, sh().player_row)]; }
// The last page may run past the last player; such cells hold a number that must not be looked up
// as a player.
bool cell_empty(int column, int row) { return sh().player_grid[cell_index(column, row)] >= kShopPlayers; }

void draw_player_shop_page() {
  PointsShopState& s = sh();
  for (int c = 0; c < kShopGridCells; ++c) {
    const int n = s.player_grid[c];
    LayoutItem* name = label(kFirstNameLabel + c);
    const int slot = kFirstCellEmblemSlot + c;
    // Leaves the cell before any player data is read, as there is no player with this number.
    if (n >= kShopPlayers) {
      set_label_visible(name, 0);
      set_sprite_visible(s.marks[c], 0);
      show_emblem_sprite(slot, 0);
      continue;
    }
    const bool owned = item_unlocked(n) != 0;
    const ShopPlayer p = shop_player(n);
    set_label_string(name, p.name);
    set_label_visible(name, 1);
    colour_label(kFirstNameLabel + c, owned ? kColourSold : kColourNormal);
    set_position_label_of_group(s.marks[c], p.position);
    set_sprite_colour(s.marks[c], owned ? kMarkGrey : kMarkWhite);
    set_emblem_sprite_team(slot, kCellEmblemKind, p.team_index, 0);
    dim_emblem_sprite(slot, owned ? 1 : 0);
  }
  place_frame(kMarkerListCursor, s.player_column, s.player_row);
  const int under = cursor_player();
  // An owned player keeps the sold colour under the cursor, so the cursor colour also tells that
  // the player is still for sale.
  if (under < kShopPlayers && !item_unlocked(under)) colour_label(kFirstNameLabel + cell_index(s.player_column, s.player_row), kColourCursor);
  char counter[16];
  // Pages are counted from 0 inside and shown from 1.
  std::snprintf(counter, sizeof counter, "%d/%d", s.player_page + 1, kShopPlayerPages);
  set_label_string(label(kPageLabel), counter);
}

// Moves the row (d = 1 or -1) or the column of the grid's cursor, wrapping
// and passing over empty cells; false when no other cell is free.
bool move_grid_cursor(bool rows, int d) {
  PointsShopState& s = sh();
  const int count = rows ? 5 : 2;
  int v = rows ? s.player_row : s.player_column;
  for (int tries = 1; tries < count; ++tries) {
    // Adding the count keeps the remainder positive: from row 0 going up, (0 - 1 + 5) % 5 = 4.
    // With two columns there is just one other cell to try.
    v = (v + d + count) % count;
    const bool empty = rows ? cell_empty(s.player_column, v) : cell_empty(v, s.player_row);
    if (empty) continue;
    (rows ? s.player_row : s.player_column) = static_cast<std::int8_t>(v);
    return true;
  }
  return false;
}

// The keys of a sub-screen's list: accept opens the confirmation of a
// choice that can be bought (step 2), back leaves the sub-screen (step 3).
void sub_screen_choice(std::uint8_t& sub_step, bool buyable) {
  // sub_step is a reference into g_points_shop, so the new step takes effect on the caller's next
  // frame, and the accept key that opened the window cannot also confirm it.
  const std::int32_t button = g_menu_words.button[0];
  if (button == kMenuDecide) {
    if (!buyable) {
      SD_call(kSoundMenuRefused);
      return;
    }
    sub_step = 2;
    sh().confirm_window = 1;
    SD_call(kSoundMenuDecide);
  } else if (button == kMenuBack) {
    sh().confirm_window = 0;
    sub_step = 3;
    SD_call(kSoundMenuBack);
  }
}

// The keys of a sub-screen's confirmation: true when accepted (the caller
// buys); back returns to the list.
bool sub_screen_confirmed(std::uint8_t& sub_step) {
  // Set on each frame of the confirmation, also the one that ends it, so the next redraw shows or
  // hides the window by confirm_window and writes the new balance.
  add_flag(&sh().screen_flags, kFlagSold);
  const std::int32_t button = g_menu_words.button[0];
  if (button == kMenuBack) {
    sub_step = 1;
    sh().confirm_window = 0;
    SD_call(kSoundMenuBack);
  }
  return button == kMenuDecide;
}

void close_confirmation() {
  sh().confirm_window = 0;
  add_flag(&sh().screen_flags, kFlagSold);
}

}  // namespace

// Each team holds 32 players: player 70 is slot 6 of the third team.
int shop_player_team(int n) { return kFirstShopPlayerTeam + n / 32; }
int shop_player_slot(int n) { return n % 32; }

void fill_player_grid(int page) {
  // Page 3 with ten cells holds players 30 to 39. Numbers past the last player are stored as they
  // are and mark empty cells.
  for (int c = 0; c < kShopGridCells; ++c) sh().player_grid[c] = kShopGridCells * page + c;
}

// Returns 1 for the three top rows without looking at points. For an offer it refuses one already
// sold, and a balance equal to the price is enough; numbers outside the table give 0.
int shop_entry_buyable(int entry) {
  if (entry < 0 || entry > kLastEntry) return 0;
  if (entry < kFirstOffer) return 1;
  if (feature_unlocked(feature_of(entry))) return 0;
  return points() >= kShopPrices[entry] ? 1 : 0;
}

std::int32_t points_shop_input() {
  PointsShopState& s = sh();
  const std::int32_t dir = g_menu_words.dir[0];
  // The cursor moves first, so a button pressed on the same frame acts on the entry it has moved
  // to.
  if (dir != 0) shop_move_cursor(dir);
  const std::int32_t button = g_menu_words.button[0];
  if (button == kMenuDecide) {
    if (!shop_entry_buyable(s.entry)) {
      SD_call(kSoundMenuRefused);
      return 0;
    }
    SD_call(kSoundMenuDecide);
    // The result goes into screen_result: 2 on accept, which also stores the two options, and 1
    // when backing out, which does not. All other paths return 0 and stay on the screen.
    if (s.entry == kEntryOk) return 2;
    if (s.entry >= kFirstOffer) {
      s.sub_step = 1;
    } else {
      // Accepting on an option row only takes the cursor back to the accept row. The list's row
      // and scroll are already 0 there.
      s.entry = kEntryOk;
      add_flag(&s.screen_flags, kFlagCursor);
    }
  } else if (button == kMenuBack) {
    SD_call(kSoundMenuBack);
    if (s.entry == kEntryOk) return 1;
    // Back from a lower row goes to the accept row first, with the list returned to its top; a
    // second press leaves the shop.
    s.entry = 0;
    s.list_row = 0;
    s.list_scroll = 0;
    add_flag(&s.screen_flags, kFlagCursor);
  }
  return 0;
}

void hidden_team_shop() {
  PointsShopState& s = sh();
  const std::int32_t dir = g_menu_words.dir[0];
  // Step 0 builds, 1 chooses, 2 confirms and the last one releases. The first three go on to the
  // name text below the switch, so the name is there from the first frame.
  switch (s.team_sub_step) {
    case 0: {
      put_item(kItemTeams, create_layout_item(s.layout, kItemTeams, 0, 2, 0, 1));
      for (int k = 0; k < kShopHiddenTeams; ++k)
        emblem_on_part(kFirstTeamEmblemSlot + k, kTeamEmblemKind, kFirstShopHiddenTeam + k, item(kItemTeams),
                       kFirstTeamEmblemPart + k);
      grey_team_emblems();
      cursor_parts_to_frame(kCursorStrip);
      place_frame(kMarkerTeamCursor, s.team_cursor, 0);
      put_label(kTeamNameLabel, create_part_label(item(kItemTeams), kTeamNameLabel));
      put_label(kTeamCaptionLabel, create_part_label(item(kItemTeams), kTeamCaptionLabel));
      s.team_sub_step = 1;
      break;
    }
    case 1:
      if (dir == kMenuLeft || dir == kMenuRight) {
        // Wraps at both ends; adding the team count keeps a step left from 0 from becoming
        // negative.
        s.team_cursor = static_cast<std::int8_t>((s.team_cursor + (dir == kMenuLeft ? -1 : 1) + kShopHiddenTeams) %
                                                 kShopHiddenTeams);
        place_frame(kMarkerTeamCursor, s.team_cursor, 0);
        SD_call(kSoundMenuCursor);
      }
      sub_screen_choice(s.team_sub_step,
                        shop_entry_buyable(kEntryTeams) && !hidden_team_unlocked(kFirstShopHiddenTeam + s.team_cursor));
      break;
    case 2:
      if (sub_screen_confirmed(s.team_sub_step)) {
        // The team was checked in step 1 and the cursor cannot move in step 2, so this is the team
        // that was confirmed and its price is covered.
        unlock_hidden_team(kFirstShopHiddenTeam + s.team_cursor);
        set_points(points() - kShopTeamPrice);
        s.team_sub_step = 1;
        bool all = true;
        for (int k = 0; k < kShopHiddenTeams; ++k) all = all && hidden_team_unlocked(kFirstShopHiddenTeam + k);
        // With the last team bought the offer itself is marked sold and the sub-screen closes;
        // otherwise it returns to the choice.
        if (all) {
          set_feature_flag(kFeatureTeams, 1);
          s.team_sub_step = 3;
        }
        grey_team_emblems();
        s.confirm_window = 0;
        SD_call(kSoundMenuDecide);
      }
      break;
    default:
      for (int k = 0; k < kShopHiddenTeams; ++k) remove_emblem_sprite(kFirstTeamEmblemSlot + k);
      put_label(kTeamNameLabel, free_part_label(label(kTeamNameLabel)));
      put_label(kTeamCaptionLabel, free_part_label(label(kTeamCaptionLabel)));
      put_item(kItemTeams, free_layout_item(item(kItemTeams)));
      show_marker(kMarkerTeamCursor, 0);
      s.team_sub_step = 0;
      s.sub_step = 0;
      // The cursor flag makes the next redraw give the cursor items back the list's animation and
      // scroll offset, which this sub-screen had changed.
      add_flag(&s.screen_flags, kFlagSold | kFlagCursor);
      // Must not reach the text below, since the team labels have just been freed. team_cursor is
      // kept, so the next visit starts on the same team.
      return;
  }
  const char* name = team_name(static_cast<TeamId>(kFirstShopHiddenTeam + s.team_cursor), 0, 1);
  set_label_string(label(kTeamNameLabel), name ? name : "");
}

void player_shop() {
  PointsShopState& s = sh();
  const std::int32_t dir = g_menu_words.dir[0], button = g_menu_words.button[0];
  switch (s.player_sub_step) {
    case 0: {
      s.player_page = 0;
      fill_player_grid(0);
      put_item(kItemPlayers, create_layout_item(s.layout, kItemPlayers, 0, 2, 0, 1));
      put_label(kPageLabel, create_part_label(item(kItemPlayers), kPageLabel));
      put_label(kGridCaptionLabel, create_part_label(item(kItemPlayers), kGridCaptionLabel));
      cursor_parts_to_frame(kCursorGrid);
      float box[4] = {};
      item_part_rect(item(kItemPlayers), box, kPartPageBox);
      // Belongs to this sub-screen only; the last step releases it.
      s.page_box = list_box_create(0, box);
      for (int c = 0; c < kShopGridCells; ++c) {
        put_label(kFirstNameLabel + c, create_part_label(item(kItemPlayers), kFirstNameLabel + c));
        set_label_format(label(kFirstNameLabel + c), kNameFormat);
      }
      s.marks_group = create_sprite_group();
      set_group_draw_mode(s.marks_group, 3);
      set_group_depth(s.marks_group, item_part_depth(item(kItemPlayers), kFirstMarkPart));
      set_group_visible(s.marks_group, 1);
      for (int c = 0; c < kShopGridCells; ++c) {
        s.marks[c] = add_sprite(s.marks_group);
        float r[4] = {};
        item_part_rect(item(kItemPlayers), r, kFirstMarkPart + c);
        const float at[4] = {r[0], r[1], 0, 0};
        set_sprite_position(s.marks[c], at);
        set_sprite_rect(s.marks[c], 0, 0, 28, 15);
      }
      for (int c = 0; c < kShopGridCells; ++c)
        emblem_on_part(kFirstCellEmblemSlot + c, kCellEmblemKind, 0, item(kItemPlayers), kFirstPlayerEmblemPart + c);
      draw_player_shop_page();
      s.player_sub_step = 1;
      return;
    }
    case 1: {
      bool moved = false;
      if (dir == kMenuUp || dir == kMenuDown) moved = move_grid_cursor(true, dir == kMenuUp ? -1 : 1);
      else if (dir == kMenuLeft || dir == kMenuRight) moved = move_grid_cursor(false, dir == kMenuLeft ? -1 : 1);
      if (dir != 0) {
        // Redrawn on any direction, moved or not; the redraw returns the old cell to its plain
        // colour and marks the new one.
        draw_player_shop_page();
        if (moved) SD_call(kSoundMenuCursor);
      }
      if (button == kNextPage || button == kPreviousPage) {
        const int d = button == kNextPage ? 1 : -1;
        // Wraps from the last page to the first and back.
        s.player_page = static_cast<std::int8_t>((s.player_page + d + kShopPlayerPages) % kShopPlayerPages);
        fill_player_grid(s.player_page);
        // The cursor keeps its cell across pages unless the new page has no player there; it then
        // goes to the first cell.
        if (cell_empty(s.player_column, s.player_row)) s.player_column = s.player_row = 0;
        draw_player_shop_page();
        SD_call(kSoundMenuValue);
      } else {
        const int n = cursor_player();
        // All three have to hold: the offer is unsold and affordable, the cell has a player, and
        // the player is not owned yet.
        sub_screen_choice(s.player_sub_step, shop_entry_buyable(kEntryPlayers) && n < kShopPlayers && !item_unlocked(n));
      }
      return;
    }
    case 2:
      if (sub_screen_confirmed(s.player_sub_step)) {
        unlock_item(cursor_player());
        set_points(points() - kShopPlayerPrice);
        s.player_sub_step = 1;
        // Buying the last player also closes the offer and leaves the sub-screen; otherwise the
        // grid stays open for another purchase.
        if (all_players_owned()) {
          set_feature_flag(kFeaturePlayers, 1);
          s.player_sub_step = 3;
        }
        draw_player_shop_page();
        s.confirm_window = 0;
        SD_call(kSoundMenuDecide);
      }
      return;
    default:
      // Runs over labels 49 to 60: the caption, the page counter and the ten names. Label 61
      // already belongs to the hidden teams.
      for (int l = kGridCaptionLabel; l < kFirstNameLabel + kShopGridCells; ++l) put_label(l, free_part_label(label(l)));
      put_item(kItemPlayers, free_layout_item(item(kItemPlayers)));
      for (int c = 0; c < kShopGridCells; ++c) remove_emblem_sprite(kFirstCellEmblemSlot + c);
      free_sprite_group(s.marks_group);
      // The marks went with their group. Clearing the pointers keeps release_points_shop from
      // handing over the same group or list box again.
      s.marks_group = nullptr;
      for (Sprite*& m : s.marks) m = nullptr;
      list_box_release(s.page_box);
      s.page_box = nullptr;
      s.player_sub_step = 0;
      s.player_page = s.player_column = s.player_row = 0;
      // Returns the keys to the main list; until here shop_purchase_step kept calling this
      // function.
      s.sub_step = 0;
      add_flag(&s.screen_flags, kFlagSold | kFlagCursor);
      return;
  }
}

void shop_purchase_step() {
  PointsShopState& s = sh();
  if (s.entry == kEntryPlayers) {
    player_shop();
  } else if (s.entry == kEntryTeams) {
    hidden_team_shop();
  } else {
    // Runs for a single-step offer, on the frame after it was accepted in the list, so the same
    // key press does not also buy it.
    s.confirm_window = 1;
    add_flag(&s.screen_flags, kFlagSold);
    const std::int32_t button = g_menu_words.button[0];
    if (button == kMenuDecide) {
      s.sub_step = 0;
      s.confirm_window = 0;
      // The sold flag set above is still pending, so the next redraw closes the window and greys
      // the row without another request.
      buy_feature();
    } else if (button == kMenuBack) {
      s.sub_step = 0;
      close_confirmation();
      SD_call(kSoundMenuBack);
    }
  }
  // Once the last feature flag is set, both options are switched off. This is looked at only while
  // a purchase step is running.
  if (all_features_sold()) {
    s.option_a = s.option_b = 0;
    add_flag(&s.screen_flags, kFlagOptions);
  }
}

void open_points_shop() {
  PointsShopState& s = sh();
  s.entry = 0;
  s.list_row = 0;
  s.list_scroll = 0;
  s.sub_step = 0;
  // Option a goes with the B word and option b with the A word. The store in points_shop_screen
  // crosses them the same way, so the two places have to change together.
  s.option_a = static_cast<std::uint8_t>(option_word(sysrec::kShopPositionB) & 0xFF);
  s.option_b = static_cast<std::uint8_t>(option_word(sysrec::kShopPositionA) & 0xFF);
  // The players may all be owned already when the shop opens, so the offer is closed before the
  // list is first coloured.
  mark_players_sold_out();
}

namespace {

void build_points_shop() {
  PointsShopState& s = sh();
  open_emblem_list();
  s.layout = load_layout(language_bundle_key(kShopBundleEntry));
  // Zeroed, because the slots of the two sub-screens stay empty until those open, and
  // release_points_shop walks through the whole arrays.
  s.items = new LayoutInstance*[kShopItems]{};
  s.labels = new LayoutItem*[kShopLabels]{};
  s.items[kItemEntries] = create_layout_item(s.layout, kItemEntries, 0, 2, 0, 1);
  s.items[kItemCursor] = create_layout_item(s.layout, kItemCursor, 0, 0, 0, 1);
  s.items[kItemCursorSize] = create_layout_item(s.layout, kItemCursorSize, 0, 0, 0, 1);
  s.items[kItemConfirm] = create_layout_item(s.layout, kItemConfirm, 0, 0, 0, 0);
  s.items[kItemPrices] = create_layout_item(s.layout, kItemPrices, 0, 2, 0, 1);
  float scroll[4] = {};
  item_part_rect(item(kItemEntries), scroll, kPartScroll);
  open_panel_frame(scroll[0], scroll[1], item_part_depth(item(kItemEntries), kPartScroll), scroll[2], scroll[3],
                   scroll[2], scroll[3] * kScrollFrameShare);
  // Needs the cursor item, whose cell part gives the marker its place.
  create_marker_at_part(kMarkerListCursor, kCursorFrameShape, item(kItemCursor), kPartCell);
  create_marker(kMarkerTeamCursor, kTeamCursorShape);
  for (int l = kLabelOk; l <= kLabelValueB; ++l) s.labels[l] = create_part_label(item(kItemEntries), l);
  for (int l = kFirstConfirmLabel; l <= kLastConfirmLabel; ++l) {
    s.labels[l] = create_part_label(item(kItemConfirm), l);
    set_label_visible(s.labels[l], 0);
  }
  s.labels[kLabelPoints] = create_part_label(item(kItemEntries), kLabelPoints);
  s.labels[kLabelPointsCaption] = create_part_label(item(kItemEntries), kLabelPointsCaption);
  for (int o = 0; o < kShopOffers; ++o) {
    s.labels[kFirstCaptionLabel + o] = create_part_label(item(kItemPrices), kFirstCaptionLabel + o);
    s.labels[kFirstPriceLabel + o] = create_part_label(item(kItemPrices), kFirstPriceLabel + o);
    set_label_number(kFirstPriceLabel + o, kShopPrices[kFirstOffer + o]);
  }
  // The fraction is dropped and the height kept in a signed byte, so the layout's part must not be
  // higher than 127.
  s.row_pitch = static_cast<std::int8_t>(part_height(kItemEntries, kPartPitch));
  s.items[kItemPriceFrame] = create_layout_item(s.layout, kItemPriceFrame, 0, 2, 0, 1);
  float clip[4] = {};
  item_part_rect(item(kItemPriceFrame), clip, kPartClip);
  s.clip = create_clip_pair(clip, item_part_depth(item(kItemPriceFrame), kPartClip),
                            item_part_depth(item(kItemPriceFrame), kPartClipEnd));
  create_marker_at_part(kMarkerArrowA[0], kArrowShape, item(kItemEntries), kPartArrowA[0]);
  create_marker_at_part(kMarkerArrowA[1], kArrowShape, item(kItemEntries), kPartArrowA[1]);
  create_marker_at_part(kMarkerArrowB[0], kArrowShape, item(kItemEntries), kPartArrowB[0]);
  create_marker_at_part(kMarkerArrowB[1], kArrowShape, item(kItemEntries), kPartArrowB[1]);
  show_menu_header(static_cast<std::int32_t>(kShopHeader));
  set_screen_guides(2);
  update_screen_frame(kFrameBackdrop);
  // All three flags, so the first redraw fills in the cursor, the options and the points.
  s.screen_flags = kFlagCursor | kFlagOptions | kFlagSold;
}

// Called with the main list active, so the sub-screens have already cleared their own slots.
// Labels go before the items they were made on, and the arrays last.
void release_points_shop() {
  PointsShopState& s = sh();
  if (s.labels)
    for (int l = 0; l < kShopLabels; ++l) s.labels[l] = free_part_label(s.labels[l]);
  if (s.items)
    for (int i = 0; i < kShopItems; ++i) s.items[i] = free_layout_item(s.items[i]);
  delete[] s.labels;
  delete[] s.items;
  s.labels = nullptr;
  s.items = nullptr;
  s.layout = nullptr;
  free_sprite_group(s.marks_group);
  s.marks_group = nullptr;
  for (Sprite*& m : s.marks) m = nullptr;
  list_box_release(s.page_box);
  s.page_box = nullptr;
  close_emblem_list();
  close_panel_frame();
  release_state_pair(s.clip);
  s.clip = nullptr;
  for (int m : {kMarkerListCursor, kMarkerTeamCursor, kMarkerArrowA[0], kMarkerArrowA[1], kMarkerArrowB[0],
                kMarkerArrowB[1]})
    free_marker(m);
  update_screen_frame(kFrameSubList);
}

}  // namespace

void points_shop_screen() {
  PointsShopState& s = sh();
  FrontEnd& f = g_front_end;
  switch (s.step) {
    case 0:
      open_points_shop();
      build_points_shop();
      // Draws the screen once before the fade starts to show it; step 1 keeps redrawing but reads
      // no keys until the fade is over.
      points_shop_redraw();
      s.step = 1;
      return;
    case 1:
      points_shop_redraw();
      if (update_screen_fade()) s.step = 2;
      return;
    case 2: {
      // Before the keys, so it draws what the previous frame changed.
      points_shop_redraw();
      std::int32_t result = 0;
      if (s.sub_step == 0) result = points_shop_input();
      else shop_purchase_step();
      if (result == 1 || result == 2) {
        f.screen_result = static_cast<std::uint8_t>(result);
        s.exit_state = 0;
        s.step = 3;
      }
      return;
    }
    default:
      if (s.exit_state == 0) {
        // Only the accept result stores the options; after back the record keeps its old values
        // and the next opening reads those again.
        if (f.screen_result == 2) {
          if (std::uint8_t* r = record()) {
            plat::store_u32_le(r + sysrec::kShopPositionB, s.option_a);
            plat::store_u32_le(r + sysrec::kShopPositionA, s.option_b);
          }
        }
        screen_text(0);
        s.exit_state = 1;
        return;
      }
      // The screen stays built until the fade reports done; its items are still in use while the
      // cover comes up.
      if (!start_screen_fade(kCoverPicture)) return;
      release_points_shop();
      // Both steps return to 0, so the next visit opens the shop anew.
      s.step = 0;
      s.exit_state = 0;
      back_to_main_menu();
      return;
  }
}

void reset_points_shop() {
  // Only the two slot arrays are freed, since they were made with new in this module; the items,
  // labels and sprites they refer to are just dropped.
  delete[] g_points_shop.items;
  delete[] g_points_shop.labels;
  g_points_shop = PointsShopState{};
}
