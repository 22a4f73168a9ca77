/*
 * Runs two pause menus over the same team data: one picks two squad rows and exchanges them, the
 * other names the player who takes the restart. Each open function allocates a state object, keeps
 * it in a global pointer, builds its list and pictures, registers pad handlers and starts a task.
 * The handlers find the state through that pointer, change cursor and mode, and redraw everything
 * from the team sheet. Closing releases the handlers and starts a fade, and the object lives on
 * until the task's exit callback frees it. Accepted choices go to the match's line-up data at
 * once, so a later cancel does not undo them.
 */
#include "presentation/pause/squad_menus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_rules.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/team_data.h"
#include "presentation/hud_elements.h"
#include "presentation/pause/condition_icons.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause_control.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/window_frames.h"

// Non-null from opening until the exit callback. The open functions refuse while it is set, and
// the exit callback clears it before deleting the state, so a handler cannot reach freed memory
// through it.
MembersMenu* g_members_menu = nullptr;
TakerMenu* g_taker_menu = nullptr;

namespace {


constexpr int kStarters = kStarterCount;
// Free kicks up to 32 m from the goal line's centre are short, up to 40 m
// long; farther ones keep the sheet's takers.
constexpr float kShortFreeKick = 8192.0f;
// Distances are in 1/256 m: 32 * 256 = 8192 and 40 * 256 = 10240. Both limits are inclusive.
constexpr float kLongFreeKick = 10240.0f;

// Members: node 17 with the rows' numbers (parts 0..22), the title (23),
// the substitution count (24) and the page caption (25); anchors 0..22 are
// the rows and 26..48 the places of the rows' names; set 15 is a row's
// marker, copied for each of the first sixteen marked rows.
// Takers: node 18 with the names (parts 0..10), the markers (11..21), the
// title (22), the second player's caption (23) and the cursor player's
// stronger foot (24); anchors 0..10.
constexpr int kMembersNode = 17, kTakersNode = 18, kMarkerSet = 15;
// The text rows come first in the members table, so for them the item index equals the part
// number. The name places are parts too, but their items are counted from kMembersNameItem.
constexpr int kMembersCountItem = 24, kMembersNamePart = 26;
constexpr int kTakerMarkItem = 11, kSecondCaptionItem = 23;

constexpr std::uint8_t kColourMarked = 15, kColourBlocked = 1, kColourCursor = 0, kColourOther = 6;
constexpr std::uint8_t kColourTakerCursor = 7, kColourTakerOther = 6;
// The stronger foot: the foot bit (bit 0 of ability word 0) set, or clear.
constexpr std::uint32_t kLeftFootText = 0xF0006, kRightFootText = 0xF0008;

template <int N>
struct RowTable {
  // One row more than the N items, for the closing frame row.
  MenuListEntry rows[N + 1];
};
template <int N>
constexpr RowTable<N> text_rows(int node) {
  // Item i gets part i of the node, which lets the redraw code address items by part number. The
  // frame row at index N is why open_taker_menu passes kTakerItems + 1 as the row count.
  RowTable<N> t{};
  for (int i = 0; i < N; ++i)
    t.rows[i] = MenuListEntry{static_cast<std::int8_t>(node), kMenuRowText, static_cast<std::int16_t>(i)};
  t.rows[N] = MenuListEntry{-1, kMenuRowFrame, -5};
  return t;
}
constexpr RowTable<kTakerItems> kTakerRowsTable = text_rows<kTakerItems>(kTakersNode);

// The members list: its texts, the names' textured sprites, the markers'
// copies of set 15 with one plain sprite each, and the frame.
constexpr int kMembersTableRows = kMembersTexts + kMembersRows + 2 * kMembersMarkers + 1;
// The order here fixes the item and slot indices used elsewhere: node 17 is slot 0 and marker copy
// k is slot 1 + k. Marker sprite k names its copy by the id kMenuFirstCopyId + k. Adding a kind of
// row means changing kMembersTableRows as well; writing past the table in this constant evaluation
// does not compile.
constexpr RowTable<kMembersTableRows - 1> members_rows() {
  RowTable<kMembersTableRows - 1> t{};
  int n = 0;
  const auto row = [&](int id, std::uint8_t kind, int value) {
    t.rows[n++] = MenuListEntry{static_cast<std::int8_t>(id), kind, static_cast<std::int16_t>(value)};
  };
  for (int i = 0; i < kMembersTexts; ++i) row(kMembersNode, kMenuRowText, i);
  for (int r = 0; r < kMembersRows; ++r) row(kMembersNode, kMenuRowSpriteTextured, kMembersNamePart + r);
  for (int k = 0; k < kMembersMarkers; ++k) row(kMarkerSet, kMenuRowCopy, k);
  for (int k = 0; k < kMembersMarkers; ++k) row(kMenuFirstCopyId + k, kMenuRowSprite, 0);
  row(-1, kMenuRowFrame, -5);
  return t;
}
constexpr RowTable<kMembersTableRows - 1> kMembersRowsTable = members_rows();
// Maps a sheet position to a squad slot. The side is reduced to its low bit and the position wraps
// at kSheetSlots, but position must not be negative, since a negative remainder would turn into a
// huge index. The result may be kSquadSize or more, which means that no player stands there.
std::uint8_t squad_slot_at(int side, int position) {
  return g_team_data.sheets[side & 1].line_up[static_cast<std::size_t>(position % kSheetSlots)];
}
// Null for an empty position, so callers test the result. The pointer goes through the sheet each
// time and should not be kept across a line-up change, after which the same position may hold
// another player.
const SquadPlayer* player_at(int side, int position) {
  const std::uint8_t s = squad_slot_at(side, position);
  return s < kSquadSize ? &g_team_data.squads[side & 1][s] : nullptr;
}

void row_text(int side, int position, char* out, std::size_t size) {
  const SquadPlayer* p = player_at(side, position);
  if (!p) {
    std::snprintf(out, size, " ");
    return;
  }
  // The short name is preferred and the full one stands in when it is empty. Shirt numbers are
  // stored from zero, so a stored 9 is written as 10.
  const char* name = p->short_name[0] ? p->short_name : p->name;
  std::snprintf(out, size, "%d  %s", p->number + 1, name);
}

// ------------------------------------------------------------- members

// The markers' alternating row colours, blended over grey, and the tints
// of a marked starter and a marked substitute.
constexpr std::uint8_t kMarkerRowColours[2][3] = {{24, 44, 120}, {40, 72, 160}};
constexpr std::uint8_t kMarkerGrey = 128;
constexpr std::uint8_t kStarterTint[3] = {40, 150, 230};
constexpr std::uint8_t kBenchTint[3] = {230, 160, 40};

// The mean of two channels, rounded down. The sum is formed in int, so two values of 255 do not
// overflow.
std::uint8_t blend(int a, int b) { return static_cast<std::uint8_t>((a + b) / 2); }

// Returns to the first step, where the cursor moves over the starters alone. A cursor left on the
// bench is folded back: with eleven starters, row 14 becomes row 3. The max keeps the remainder
// defined for an empty list, and -1 in marked matches no row.
void members_browse(MembersMenu& m) {
  m.rows_in_mode = std::min(kStarters, m.rows);
  m.cursor %= std::max(1, m.rows_in_mode);
  m.marked = -1;
  m.mode = 0;
}

// The row pictures, right-aligned in the row's part: the position cell,
// then the condition icon or the stamina bar 4 units in from the edge.
constexpr float kRowInset = 4.0f, kRowGap = 4.0f;
constexpr float kCellW = 28.0f, kCellH = 15.0f;
constexpr float kBarW = 32.0f, kBarH = 12.0f, kBarTop = 2.0f;
constexpr std::uint8_t kBarFrameColours[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                               255, 255, 255, 255, 255, 255, 255, 255};
constexpr std::uint8_t kBarFrameInside[4] = {20, 30, 60, 255};
constexpr std::uint8_t kBarColour[4] = {90, 220, 90, 255};

void place_at(Sprite* s, float x, float y) {
  const float p[4] = {x, y, 0.0f, 0.0f};
  set_sprite_position(s, p);
}

// Result lies in 0..1: a player without a maximum gives 0 instead of a division by zero, negative
// stamina counts as 0, and a value above the maximum is capped.
float stamina_share(const SquadPlayer& p) {
  if (p.max_stamina == 0) return 0.0f;
  const float share = static_cast<float>(std::max(p.stamina, 0)) / static_cast<float>(p.max_stamina);
  return std::min(share, 1.0f);
}

constexpr std::uint8_t kCellPresent[4] = {255, 255, 255, 255};
constexpr std::uint8_t kCellAbsent[4] = {128, 128, 128, 255};

// A row's position cell at cell_right and its condition icon at icon_right
// (right edges), on the row's top; both hidden for a row without a player
// or without its part. The icon is shown only when `with_icon`.
void place_row_pictures(Sprite* cell, Sprite* icon, int side, int position, const float* rect, float cell_right,
                        float icon_right, bool with_icon) {
  const SquadPlayer* p = player_at(side, position);
  // The tests run left to right, so the cell is looked up only for a row that has both a player
  // and a place.
  const bool has_cell = p && rect && set_badge_cell(cell, squad_row_badge_cell(side, position, true));
  if (has_cell) {
    place_at(cell, cell_right - kCellW, rect[1]);
    set_sprite_rect(cell, 0.0f, 0.0f, kCellW, kCellH);
    set_sprite_colour(cell, p->on_sheet ? kCellPresent : kCellAbsent);
  }
  // Set in both cases, because the sprites are reused and would otherwise keep showing the
  // previous player's picture.
  set_sprite_visible(cell, has_cell);
  const bool shown = p && rect && with_icon && set_condition_icon(icon, condition_icon_of(*p));
  if (shown) place_at(icon, icon_right - kConditionIconSize, rect[1]);
  set_sprite_visible(icon, shown);
}

void members_build_pictures(MembersMenu& m) {
  // Needs the built list, whose first part gives the depth, and the final m.rows, since only that
  // many rows get sprites. Smaller depths lie in front, so the pictures stand one step before the
  // texts. The bars are untextured and therefore need a group of their own.
  const float depth = layout_part_depth(m.list.slots[0].instance, 0) - 1.0f;
  m.images = create_menu_sprite_group(kDrawTextured, depth);
  m.plain = create_menu_sprite_group(0, depth);
  const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int r = 0; r < m.rows; ++r) {
    m.cells[r] = add_sprite(m.images);
    m.icons[r] = add_sprite(m.images);
    m.bar_frames[r] = add_menu_sprite(m.plain, none, kBarFrameColours);
    m.bars[r] = add_menu_sprite(m.plain, none, nullptr);
  }
}

// Fills a row's pictures from its player, at the row's part; hides them
// for a row without a player.
void members_fill_row(MembersMenu& m, int r) {
  float rect[4] = {};
  const SquadPlayer* p = player_at(m.side, r);
  const bool placed = p && layout_part_rect(m.list.slots[0].instance, rect, r);
  // With a part at x 100 and width 200, right is 296: the bar spans 264 to 296 and the position
  // cell, ending at 260, spans 232 to 260. Without a place the value is meaningless, and the row
  // is hidden instead.
  const float right = rect[0] + rect[2] - kRowInset;
  place_row_pictures(m.cells[r], m.icons[r], m.side, r, placed ? rect : nullptr, right - kBarW - kRowGap, right,
                     m.page == 0);
  const bool bar = placed && m.page == 1;
  // Stored for every listed row on both pages, because members_picture_alpha reads it each frame.
  m.bar_share[r] = p ? stamina_share(*p) : 0.0f;
  if (bar) {
    const float x = right - kBarW, y = rect[1] + kBarTop;
    set_sprite_rect(m.bar_frames[r], x, y, kBarW, kBarH);
    // The fill lies one unit inside the frame on each side, so it is at most 30 wide; half stamina
    // gives 15.
    set_sprite_rect(m.bars[r], x + 1.0f, y + 1.0f, (kBarW - 2.0f) * m.bar_share[r], kBarH - 2.0f);
    set_sprite_colour(m.bars[r], m.bar_share[r] > 0.0f ? kBarColour : kBarFrameInside);
  }
  set_sprite_visible(m.bar_frames[r], bar);
  set_sprite_visible(m.bars[r], bar && m.bar_share[r] > 0.0f);
}

// The pictures follow the list's fade; a bar's alpha is also its share.
void members_picture_alpha(MembersMenu& m) {
  const std::uint8_t a = m.fade[0];
  set_group_alpha(m.images, a);
  for (int r = 0; r < m.rows; ++r) {
    set_sprite_alpha(m.bar_frames[r], a);
    // At a fade of 200 and half stamina the bar's alpha is 100. A share never above 1 keeps the
    // product within a byte.
    set_sprite_alpha(m.bars[r], static_cast<std::uint8_t>(static_cast<float>(a) * m.bar_share[r]));
  }
}

// A row's name: the player's name picture at the row's name place,
// squeezed to the place's width, in the row's colour.
void members_fill_name(MembersMenu& m, int r) {
  MenuItem& item = m.items[kMembersNameItem + r];
  const std::uint8_t slot = squad_slot_at(m.side, r);
  float place[4] = {};
  int w = 0;
  // Any failed test leaves w at 0, which hides the item. The row test matters because
  // members_redraw calls this for each possible row, also those past the end of a shorter list.
  if (item.sprite && r < m.rows && slot < kSquadSize &&
      layout_part_rect(m.list.slots[0].instance, place, kMembersNamePart + r)) {
    set_sprite_size(item.sprite, place[2], place[3]);
    w = set_sprite_name(item.sprite, m.side, slot);
  }
  set_item_visible(&item, w > 0);
  if (w <= 0) return;
  std::uint8_t colour[4];
  std::copy_n(g_menu_text_colours[members_row_colour(m, r)], 4, colour);
  // The colour call writes alpha too, so the current fade replaces the table's value; otherwise a
  // redraw during the fade would show the name at the wrong strength.
  colour[3] = m.fade[0];
  set_sprite_colour(item.sprite, colour);
}

// The markers go to the marked rows in row order; the ones left over hide.
void members_place_markers(MembersMenu& m) {
  int k = 0;
  float rect[4] = {};
  for (int r = 0; r < m.rows && k < kMembersMarkers; ++r) {
    // A skipped row uses up no marker. If more rows are marked than there are markers, the lowest
    // ones in the list go without.
    if (!members_row_marked(m, r) || !layout_part_rect(m.list.slots[0].instance, rect, r)) continue;
    MenuItem& item = m.items[kMembersMarkerItem + k];
    move_layout_instance(m.list.slots[1 + k].instance, rect[0], rect[1]);
    std::uint8_t colour[4];
    members_marker_colour(m, r, colour);
    colour[3] = m.fade[0];
    set_sprite_colour(item.sprite, colour);
    set_item_visible(&item, 1);
    m.marker_row[k++] = static_cast<std::int8_t>(r);
  }
  // Markers used by an earlier redraw would stay on their old rows without this.
  for (; k < kMembersMarkers; ++k) {
    set_item_visible(&m.items[kMembersMarkerItem + k], 0);
    m.marker_row[k] = -1;
  }
}

void members_redraw(MembersMenu& m) {
  char text[80];
  // Must come before the alpha call, which scales the bars by the shares computed here.
  for (int r = 0; r < m.rows; ++r) members_fill_row(m, r);
  members_picture_alpha(m);
  // Runs over the full list size, not m.rows, so that the numbers and names of unused rows are
  // hidden.
  for (int r = 0; r < kMembersRows; ++r) {
    const bool shown = r < m.rows;
    set_item_visible(&m.items[r], shown);
    members_fill_name(m, r);
    if (!shown) continue;
    if (const SquadPlayer* p = player_at(m.side, r)) std::snprintf(text, sizeof text, "%d", p->number + 1);
    else std::snprintf(text, sizeof text, " ");
    set_item_string(&m.items[r], text);
    set_item_colour(&m.items[r], members_row_colour(m, r));
  }
  members_place_markers(m);
  float rect[4] = {};
  if (layout_part_rect(m.list.slots[0].instance, rect, m.cursor)) frame_set_rect(menu_list_frame(m.list), rect);
  const SubstitutionState& s = g_substitution_state;
  // Queued substitutions count as used: one made and two waiting under a limit of five reads
  // "3/5".
  std::snprintf(text, sizeof text, "%d/%d", s.subs_done[m.side] + s.subs_pending[m.side], s.substitution_limit);
  set_item_string(&m.items[kMembersCountItem], text);
}

int members_update(void* argument) {
  auto* m = static_cast<MembersMenu*>(argument);
  const int done = pause_menu_fade(&m->list, m->fade);
  // The pictures were created outside the menu list, so the list's fade does not reach them and is
  // copied over each frame.
  members_picture_alpha(*m);
  return done;
}

// Owns the final clean-up: sprite groups and list are released while the state that holds them
// still exists. The last call pairs with enter_pause_sub_menu in open_members_menu.
void members_exit(void* argument) {
  auto* m = static_cast<MembersMenu*>(argument);
  free_sprite_group(m->images);
  free_sprite_group(m->plain);
  free_menu_list(&m->list);
  if (g_members_menu == m) g_members_menu = nullptr;
  delete m;
  leave_pause_sub_menu();
}

}  // namespace

// Switches between condition icons (page 0) and stamina bars (page 1). Only the row pictures
// depend on the page, so the texts and markers are left alone. The handler returns 2 when the menu
// is gone and 1 when it has dealt with the press; the closing handlers return 3.
int members_page(int, int, int, int) {
  MembersMenu* m = g_members_menu;
  if (!m) return 2;
  m->page = 1 - m->page;
  for (int r = 0; r < m->rows; ++r) members_fill_row(*m, r);
  members_picture_alpha(*m);
  SD_call(kSoundMenuValue);
  return 1;
}

namespace {

// -------------------------------------------------------------- takers

bool taker_present(int side, int position) {
  const SquadPlayer* p = player_at(side, position);
  return p && p->on_sheet;
}

// The takers' row pictures stand left of the marker column.
constexpr float kTakerMarkColumn = 40.0f;

void taker_build_pictures(TakerMenu& t) {
  t.images = create_menu_sprite_group(kDrawTextured, layout_part_depth(t.list.slots[0].instance, 0) - 1.0f);
  for (int r = 0; r < kTakerRows; ++r) {
    t.cells[r] = add_sprite(t.images);
    t.icons[r] = add_sprite(t.images);
  }
}

void taker_redraw(TakerMenu& t) {
  const LineUpChanges& c = g_line_up_changes;
  // While no choice is under way, saved follows the cursor. Once taker_confirm enters mode 1 it
  // stays put and remembers the row the choice started from.
  if (t.mode == 0) t.saved = t.cursor;
  char text[80];
  set_group_alpha(t.images, t.fade[0]);
  for (int r = 0; r < kTakerRows; ++r) {
    // At a throw-in row 0 cannot be chosen; taker_move leaves it out as well, and the two must
    // agree.
    const bool shown = !(t.throw_in && r == 0);
    float rect[4] = {};
    const bool placed = shown && layout_part_rect(t.list.slots[0].instance, rect, r);
    const float icon_right = rect[0] + rect[2] - kTakerMarkColumn;
    place_row_pictures(t.cells[r], t.icons[r], t.side, r, placed ? rect : nullptr,
                       icon_right - kConditionIconSize - kRowGap, icon_right, true);
    set_item_visible(&t.items[r], shown);
    set_item_visible(&t.items[kTakerMarkItem + r], shown);
    row_text(t.side, r, text, sizeof text);
    set_item_string(&t.items[r], text);
    set_item_colour(&t.items[r], r == t.cursor ? kColourTakerCursor : kColourTakerOther);
    // The kicker's mark wins when both designations fall on one row. The "2" appears only where a
    // second taker can be chosen.
    const char* mark = c.designated_pair[0] == r ? "K" : (t.second_column && c.designated_pair[1] == r) ? "2" : " ";
    set_item_string(&t.items[kTakerMarkItem + r], mark);
  }
  set_item_visible(&t.items[kSecondCaptionItem], t.second_column);
  // The cursor player's stronger foot (not at a throw-in).
  const SquadPlayer* p = t.throw_in ? nullptr : player_at(t.side, t.cursor);
  if (p) set_item_text_id(&t.items[kTakerFootItem], squad_ability_bits(*p, 0, 0, 1) ? kLeftFootText : kRightFootText);
  set_item_visible(&t.items[kTakerFootItem], p != nullptr);
  float rect[4] = {};
  if (layout_part_rect(t.list.slots[0].instance, rect, t.cursor)) frame_set_rect(menu_list_frame(t.list), rect);
}

int taker_update(void* argument) {
  auto* t = static_cast<TakerMenu*>(argument);
  const int done = pause_menu_fade(&t->list, t->fade);
  set_group_alpha(t->images, t->fade[0]);
  return done;
}

void taker_exit(void* argument) {
  auto* t = static_cast<TakerMenu*>(argument);
  free_sprite_group(t->images);
  free_menu_list(&t->list);
  if (g_taker_menu == t) g_taker_menu = nullptr;
  delete t;
  leave_pause_sub_menu();
}

// Takes the running handler's own id as keep, and that handler returns 3 afterwards. The second
// fade value is 1 on opening and 255 on closing. The state stays valid after this call, as
// taker_exit does the freeing.
void taker_close(TakerMenu& t, std::int32_t keep) {
  release_pad_handlers(t.handler_ids, 4, keep);
  t.fade[1] = 255;
}

// Steps by d (1 or -1) to the next row that may be chosen, wrapping at both ends.
void taker_move(TakerMenu& t, int d) {
  const int first = t.throw_in ? 1 : 0;
  const int span = kTakerRows - first;
  const LineUpChanges& c = g_line_up_changes;
  int pos = t.cursor;
  for (int tries = 0; tries < span; ++tries) {
    // The inner remainder can be negative, hence the added span. At a throw-in with eleven rows,
    // first is 1 and span 10: from row 1 a step of -1 gives -1, then 9, and so row 10.
    pos = first + ((pos - first + d) % span + span) % span;
    if (!taker_present(t.side, pos)) continue;
    // After a completed choice the cursor stops only on the two takers.
    if (t.second_column && t.mode == 0 && t.column == 0 && pos != c.designated_pair[0] && pos != c.designated_pair[1])
      continue;
    // If no row qualifies the loop ends after a full round, which brings pos back to where it
    // started.
    break;
  }
  t.cursor = pos;
}

// The free kick's distance from the centre of the goal it is aimed at.
float free_kick_distance(int team) {
  // The restart's second player decides the side, with team as the fallback when that id names no
  // player. Side 0 aims at the goal at positive x, the other side at negative x. A kick 24 m out
  // and 32 m to the side gives 6144 and 8192, so 10240, exactly the long limit.
  const MatchFlowValues& f = g_match_flow;
  std::uint8_t kicker = f.restart_second;
  const int side = is_player_id(kicker) ? player_by_id(kicker).side : team;
  const float goal_x = side == 0 ? kGoalLineX : -kGoalLineX;
  const float dx = f.restart_x - goal_x, dz = f.restart_z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// ------------------------------------------------------------- members

bool members_row_choosable(const MembersMenu& m, int row) {
  // In the second step a row is judged as partner of the marked one, so the answer depends on the
  // pair and not on the player alone.
  if (m.mode == 1) return line_up_change_possible(m.side, m.marked, row) != 0;
  const SquadPlayer* p = player_at(m.side, row);
  if (!p || !p->on_sheet || p->red_count || p->yellow_count >= 2) return false;
  // A substitute who has already been part of a substitution is barred, while the same flag does
  // not bar a player in a starter's row. Browsing never puts the cursor on the bench, but this
  // also decides the bench rows' colour.
  return row < kStarters || !p->substituted;
}

// The order of the tests is the precedence: the marked row keeps its colour under the cursor, and
// a row that cannot be chosen looks blocked even there. The result indexes g_menu_text_colours.
int members_row_colour(const MembersMenu& m, int row) {
  if (row == m.marked) return kColourMarked;
  if (!members_row_choosable(m, row)) return kColourBlocked;
  return row == m.cursor ? kColourCursor : kColourOther;
}

// A row earns a marker for any of three reasons: the cursor, the mark, or a substitution still
// waiting to be made.
bool members_row_marked(const MembersMenu& m, int row) {
  if (row < 0 || row >= m.rows) return false;
  return row == m.cursor || row == m.marked || in_queued_substitution(m.side, row);
}

// An even row's own colour blends with grey to 76, 86, 124. Of the rows that carry markers, only
// the marked one without the cursor and outside the queue goes on to the tint; as a starter it
// ends at 58, 118, 177. Callers replace the alpha with the fade.
void members_marker_colour(const MembersMenu& m, int row, std::uint8_t out[4]) {
  const std::uint8_t* own = kMarkerRowColours[row & 1];
  for (int i = 0; i < 3; ++i) out[i] = blend(own[i], kMarkerGrey);
  out[3] = 255;
  if (row == m.cursor || in_queued_substitution(m.side, row)) return;
  const std::uint8_t* tint = row < kStarters ? kStarterTint : kBenchTint;
  for (int i = 0; i < 3; ++i) out[i] = blend(out[i], tint[i]);
}

int open_members_menu(int, int, int, int) {
  const int pad = g_menu_pad_slot;
  LayoutFile* layout = find_layout_file(kPauseLayout);
  if (!layout || playing_pad_count() == 0 || !pad_plays(pad) || g_members_menu) {
    SD_call(kSoundMenuRefused);
    return 1;
  }
  SD_call(kSoundMenuDecide);
  enter_pause_sub_menu("members");
  auto* m = new MembersMenu{};
  g_members_menu = m;
  m->side = side_of_pad(pad);
  int available = 0;
  for (const SquadPlayer& p : g_team_data.squads[m->side]) available += p.missing == 0 ? 1 : 0;
  // The smallest of match squad size, present players and list room: 18, 23 and 23 give 18 rows.
  // If that is zero, the next line leaves the squad size out.
  m->rows = std::min({static_cast<int>(match_squad_size()), available, kMembersRows});
  if (m->rows == 0) m->rows = std::min(available, kMembersRows);
  // The order matters from here: the pictures read the built list, browsing needs m.rows, and the
  // first redraw needs all three.
  build_menu_list(&m->list, m->items, kMembersItems, nullptr, layout, kMembersRowsTable.rows, kMembersTableRows);
  members_build_pictures(*m);
  members_browse(*m);
  members_redraw(*m);
  // Column and page moves are toggles, so both directions share one handler.
  const MenuPadFn handlers[kMenuPadRows] = {members_confirm, members_cancel, members_up,  members_down,
                                            members_column,  members_column, members_page, members_page};
  register_pad_handlers(pad, m->handler_ids, handlers, kMenuPadRows);
  m->fade[1] = 1;
  m->task = start_menu_task(members_update, members_exit, m);
  return 1;
}

int members_up(int, int, int, int) {
  MembersMenu* m = g_members_menu;
  if (!m) return 2;
  // Adding the row count before the remainder turns a step up from row 0 into the last row. Unlike
  // taker_move this also stops on blocked rows, which members_confirm then refuses.
  m->cursor = (m->cursor - 1 + m->rows_in_mode) % m->rows_in_mode;
  members_redraw(*m);
  SD_call(kSoundMenuCursor);
  return 1;
}

int members_down(int, int, int, int) {
  MembersMenu* m = g_members_menu;
  if (!m) return 2;
  m->cursor = (m->cursor + 1) % m->rows_in_mode;
  members_redraw(*m);
  SD_call(kSoundMenuCursor);
  return 1;
}

int members_column(int, int, int, int) {
  MembersMenu* m = g_members_menu;
  if (!m || m->mode != 1) return 1;
  // Jumps between starters and bench at the same height, clamped to the rows that exist. With
  // eleven starters and 18 rows, row 3 goes to 14, row 9 to the last row, 17, and row 17 back to
  // 6.
  m->cursor = m->cursor > kStarters - 1 ? std::min(m->cursor - kStarters, kStarters - 1)
                                        : std::min(m->cursor + kStarters, m->rows - 1);
  SD_call(kSoundMenuCursor);
  members_redraw(*m);
  return 1;
}

int members_confirm(int, int, int, int) {
  MembersMenu* m = g_members_menu;
  if (!m) return 2;
  if (m->mode == 0) {
    if (!members_row_choosable(*m, m->cursor)) {
      SD_call(kSoundMenuRefused);
      return 1;
    }
    m->marked = m->cursor;
    // Opens the whole list, so the bench can be reached as the second row.
    m->rows_in_mode = m->rows;
    m->mode = 1;
    members_redraw(*m);
    SD_call(kSoundMenuDecide);
    return 1;
  }
  // Confirming the marked row again drops the mark without changing anything.
  if (m->cursor == m->marked) {
    members_browse(*m);
    members_redraw(*m);
    SD_call(kSoundMenuBack);
    return 1;
  }
  // A refusal keeps the mark and the mode, so another partner can be tried straight away.
  if (!apply_line_up_change(m->side, m->marked, m->cursor)) {
    SD_call(kSoundMenuRefused);
    return 1;
  }
  SD_call(kSoundMenuDecide);
  // Must follow the change, since it clears the mark that the change needs.
  members_browse(*m);
  members_redraw(*m);
  return 1;
}

int members_cancel(int, int, int, int id) {
  MembersMenu* m = g_members_menu;
  if (!m) return 2;
  SD_call(kSoundMenuBack);
  // The first cancel drops the mark; a cancel while browsing closes the menu.
  if (m->mode == 1) {
    members_browse(*m);
    members_redraw(*m);
    return 1;
  }
  release_pad_handlers(m->handler_ids, kMenuPadRows, id);
  m->fade[1] = 255;
  return 3;
}

// -------------------------------------------------------------- takers

int taker_menu_available(int side) {
  const std::uint8_t s = get_game_state(1);
  // Offered only at a free kick, throw-in, corner or penalty, and then only to the side that takes
  // it. A negative kicking side means that nobody does.
  if (s != kSituationFreeKick && s != kSituationThrowIn && s != kSituationCorner && s != kSituationPenalty) return 0;
  const int kicking = kicking_side();
  return kicking >= 0 && kicking == side ? 1 : 0;
}

// Stores a starter as kicker (which 0) or second player (which 1); returns 0 without a change if
// the values are out of range, no side is kicking or the player is off the sheet. The pair holds
// sheet positions, while the sheet's taker entries hold squad slots, hence the conversion below.
int set_designated_taker(int which, int position) {
  if (which < 0 || which > 1 || position < 0 || position >= kStarters) return 0;
  const int side = kicking_side();
  if (side < 0 || !taker_present(side, position)) return 0;
  g_line_up_changes.designated_pair[which] = static_cast<std::uint8_t>(position);
  // Only the kicker is also written to the team sheet.
  if (which != 0) return 1;
  TeamSheet& sheet = g_team_data.sheets[side];
  const std::uint8_t slot = squad_slot_at(side, position);
  const MatchFlowValues& f = g_match_flow;
  switch (get_game_state(1)) {
    case kSituationCorner: {
      const std::uint8_t taker = f.restart_taker;
      const int match_side = is_player_id(taker) ? player_by_id(taker).side : side;
      const float direction = match_side == 0 ? 1.0f : -1.0f;
      // The sign turns the pitch to the kicking side's view: positive z is the right corner for
      // side 0 and the left one for side 1.
      sheet.takers[direction * f.restart_z > 0.0f ? kTakerCornerRight : kTakerCornerLeft] = slot;
      break;
    }
    case kSituationPenalty: sheet.takers[kTakerPenalty] = slot; break;
    case kSituationFreeKick: {
      const float d = free_kick_distance(side);
      if (d <= kShortFreeKick) sheet.takers[kTakerShortFreeKick] = slot;
      else if (d <= kLongFreeKick) sheet.takers[kTakerLongFreeKick] = slot;
      break;
    }
    default: break;  // a throw-in keeps the sheet as it is
  }
  return 1;
}

int open_taker_menu(int, int, int, int) {
  const int pad = g_menu_pad_slot;
  LayoutFile* layout = find_layout_file(kPauseLayout);
  if (!layout || !pad_plays(pad) || !taker_menu_available(side_of_pad(pad)) || g_taker_menu) {
    SD_call(kSoundMenuRefused);
    return 1;
  }
  SD_call(kSoundMenuDecide);
  enter_pause_sub_menu("takers");
  auto* t = new TakerMenu{};
  g_taker_menu = t;
  t->throw_in = get_game_state(1) == kSituationThrowIn ? 1 : 0;
  build_menu_list(&t->list, t->items, kTakerItems, nullptr, layout, kTakerRowsTable.rows, kTakerItems + 1);
  const std::uint8_t kicker = g_line_up_changes.designated_pair[0];
  // With no valid kicker stored, the cursor starts on the first row that can be chosen, which is
  // row 1 at a throw-in.
  t->cursor = kicker < kStarters ? kicker : (t->throw_in ? 1 : 0);
  t->saved = t->cursor;
  t->side = side_of_pad(pad);
  // Opens in the middle of choosing the kicker, so the first confirm already sets him.
  t->column = 1;
  t->mode = 1;
  // A second player exists at free kicks alone; at the other restarts one confirm ends the menu.
  t->second_column = !t->throw_in && get_game_state(1) == kSituationFreeKick ? 1 : 0;
  taker_build_pictures(*t);
  taker_redraw(*t);
  const MenuPadFn handlers[4] = {taker_confirm, taker_cancel, taker_up, taker_down};
  register_pad_handlers(pad, t->handler_ids, handlers, 4);
  t->fade[1] = 1;
  t->task = start_menu_task(taker_update, taker_exit, t);
  return 1;
}

int taker_up(int, int, int, int) {
  TakerMenu* t = g_taker_menu;
  if (!t) return 2;
  taker_move(*t, -1);
  taker_redraw(*t);
  SD_call(kSoundMenuCursor);
  return 1;
}

int taker_down(int, int, int, int) {
  TakerMenu* t = g_taker_menu;
  if (!t) return 2;
  taker_move(*t, 1);
  taker_redraw(*t);
  SD_call(kSoundMenuCursor);
  return 1;
}

int taker_confirm(int, int, int, int id) {
  TakerMenu* t = g_taker_menu;
  if (!t) return 2;
  const LineUpChanges& c = g_line_up_changes;
  if (t->mode == 0) {
    t->saved = t->cursor;
    // Column 2 is chosen only on the second player's row; if one row holds both designations, the
    // kicker is the one that moves.
    t->column = t->cursor == c.designated_pair[0] || t->cursor != c.designated_pair[1] ? 1 : 2;
    t->mode = 1;
    taker_redraw(*t);
    SD_call(kSoundMenuDecide);
    return 1;
  }
  // The chosen designation moves between the row it was on and the cursor.
  const int which = t->column == 2 ? 1 : 0;
  // Copied before the change, because c refers to the live pair. With the kicker on row 9 and
  // saved at 9, confirming on row 7 moves him to 7. If the cursor is instead on the current
  // holder, the designation goes to the saved row; if neither row holds it, nothing changes.
  const std::uint8_t held = c.designated_pair[which];
  if (held == t->saved || held == kNoLineUpSlot) set_designated_taker(which, t->cursor);
  else if (held == t->cursor) set_designated_taker(which, t->saved);
  if (!t->second_column) {
    taker_redraw(*t);
    taker_close(*t, id);
    SD_call(kSoundMenuDecide);
    return 3;
  }
  t->saved = t->cursor;
  // Column 0 together with mode 0 limits taker_move to the two designated rows, from which the
  // next confirm picks the one to move.
  t->column = 0;
  t->mode = 0;
  taker_redraw(*t);
  SD_call(kSoundMenuDecide);
  return 1;
}

int taker_cancel(int, int, int, int id) {
  TakerMenu* t = g_taker_menu;
  if (!t) return 2;
  SD_call(kSoundMenuBack);
  // With a second player, cancelling a choice returns to mode 0 and leaves the designations as
  // they are; otherwise the menu closes.
  if (t->mode == 1 && t->second_column) {
    t->mode = 0;
    taker_redraw(*t);
    return 1;
  }
  taker_close(*t, id);
  return 3;
}

// Clearing the pointers lets the menus open again, and deleting a null pointer does nothing, so
// neither menu needs to be open.
void reset_squad_menus() {
  delete g_members_menu;
  g_members_menu = nullptr;
  delete g_taker_menu;
  g_taker_menu = nullptr;
}
