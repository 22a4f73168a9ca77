// The thirteen row slots are made once and reused: slot k shows row
// drawn_top - 1 + k. A one-row scroll moves the top row at once, then
// slides the slots by the scroll offset (4 units a frame at 60 and 50 Hz)
// and draws them again at the new top row when the offset reaches a row.
// The cursor frame stays where it is meanwhile: the new cursor row arrives
// under it.
#include "frontend/team_settings/player_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/system_values.h"
#include "frontend/team_settings/list_popups.h"
#include "frontend/team_settings/side_input.h"
#include "frontend/team_settings/team_settings.h"
#include "frontend/text_format.h"
#include "match/ai/tactics/role_rating.h"
#include "match/ai/tactics/team_positions.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

// The columns abut with a one-unit gap: a 99-wide name strip ends at 99, the page column starts at
// 100 and ends at 100 + 53 = 153, where the scroll bar begins. A mirrored list puts the page
// column at 0, the names at 54 and the bar at -10.
constexpr float kStripWidth = 99.0f, kStripHeight = 21.0f, kNameWidth = 95.0f, kPageWidth = 53.0f;
constexpr float kPageX = 100.0f, kBarX = 153.0f, kBarXMirrored = -10.0f, kBarWidth = 8.0f;
// The thumb shrinks with the row count as 2585 / rows; 11 rows give 235, the same as kShortThumb.
constexpr float kThumbRows = 2585.0f, kShortThumb = 235.0f, kCoverHeight = 24.0f;
constexpr std::uint32_t kControllerLabel = 0x6c0067;
constexpr Rgba kGreyStarter{96, 96, 96, 255}, kGreyOther{32, 64, 32, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kBench{49, 86, 120, 255}, kReserve{49, 120, 49, 255}, kMarkedLit{240, 240, 0, 255},
    kMarked{128, 128, 0, 255};
// Indexed by list_row_level: entry 0 is the neutral strip, entries 1 to 4 are role_line + 1 of a
// position the player can take.
constexpr Rgba kLevelColours[5] = {{176, 176, 176, 255}, {202, 191, 170, 255}, {170, 195, 196, 255},
                                   {170, 198, 173, 255}, {207, 173, 170, 255}};
constexpr Rgba kCoverColour{91, 91, 91, 255};
constexpr float kSecondWidth = 51.0f, kArrowWidth = 5.0f;

// Whole units per frame, because the result is an int: 240 / 60 = 4, and 240 / 50 = 4.8 is cut to
// 4 as well.
int rows_scroll_speed() { return 240 / frames_per_second(); }

bool long_list(const PlayerListPanel& l) { return l.row_count > kListVisibleRows; }

// Rows outside the squad give kEditNone, and callers treat any value from kEditPlayers up as "no
// player" before they index the per-player arrays with it.
std::uint8_t player_of(const PlayerListPanel& l, int row) {
  return row >= 0 && row < kEditPlayers ? l.data.slots[row] : kEditNone;
}

void colour_node(UiNode* n, Rgba c) {
  if (!n) return;
  const std::uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
  set_text_node_colour(n, rgba);
}

// Mirroring swaps the two columns, so everything tied to the names or to the page text takes its
// left edge from this pair of functions.
float name_x(const PlayerListPanel& l) { return l.mirrored ? kPageWidth + 1 : 0.0f; }
float page_x(const PlayerListPanel& l) { return l.mirrored ? 0.0f : kPageX; }

// A disabled row is grey even without data. Otherwise an empty row stays in its normal colour,
// while a player who is off the sheet or not present is grey, and a starter is also grey when his
// position flag is clear. The row indexes row_enabled directly, so it must be a valid row.
bool row_greyed(const PlayerListPanel& l, int row) {
  const std::uint8_t p = player_of(l, row);
  if (!l.row_enabled[row]) return true;
  if (!l.has_data || p >= kEditPlayers) return false;
  if (!l.data.on_sheet[p] || !l.data.present[p]) return true;
  return row < kEditStarters && !l.data.position_flag[row];
}

// Grey wins over the cursor's white, and white over the starter, bench and reserve colours. A mark
// is applied last and replaces all of these, grey included.
Rgba name_colour(const PlayerListPanel& l, int row) {
  Rgba c;
  if (row_greyed(l, row)) c = row < kEditStarters ? kGreyStarter : kGreyOther;
  else if (l.cursor_shown && row == l.cursor_row) c = kWhite;
  else if (row < kEditStarters) c = kBlack;
  else c = row < l.data.squad_size ? kBench : kReserve;
  // shown_marks has one bit per row; the test against 32 keeps the shift within the width of the
  // mask.
  const bool shown_mark = row >= 0 && row < 32 && ((l.shown_marks >> row) & 1u);
  if (row == l.marked_row || shown_mark) c = (l.cursor_shown && row == l.cursor_row) ? kMarkedLit : kMarked;
  return c;
}

// Draws a strip whose opacity runs from one side to the other: the colour stays the same and the
// alpha is scaled, so 255 with a factor of 0.673 becomes 171. The sprite takes its corners as
// left, right, left, right, which makes the fade horizontal.
void set_strip(Sprite* s, Rgba c, float from, float to, float x, float y, float w) {
  if (!s) return;
  set_sprite_rect(s, x, y, w, kStripHeight);
  const auto alpha = [&](float f) { return static_cast<std::uint8_t>(static_cast<float>(c.a) * f); };
  const Rgba left{c.r, c.g, c.b, alpha(from)}, right{c.r, c.g, c.b, alpha(to)};
  const std::uint8_t all[16] = {left.r,  left.g,  left.b,  left.a,  right.r, right.g, right.b, right.a,
                                left.r,  left.g,  left.b,  left.a,  right.r, right.g, right.b, right.a};
  set_sprite_colours(s, all);
}

// The column page text of a row.
void page_text(const PlayerListPanel& l, int kind, int row, char* out, std::size_t size) {
  // The text is emptied first, so each early return below leaves a blank cell instead of the
  // previous row's text, which shares the same buffer in draw_rows.
  out[0] = 0;
  const std::uint8_t p = player_of(l, row);
  if (!l.has_data || p >= kEditPlayers) return;
  const ListData& d = l.data;
  switch (kind) {
    case kPagePositions: {
      // The role belongs to the row and the shirt number to the player, so after a swap the
      // position code stays with the row. Rows past the starters have no code and show the number
      // alone.
      const char* code = row < kEditStarters ? position_code_text(role_position_code(d.role[row]))
                                             : nullptr;
      const int n = d.shirt[p];
      // A missing number (0), one of three digits or an absent player shows a dash in place of the
      // number.
      if (n == 0 || n >= 100 || d.absent[p]) std::snprintf(out, size, "%s -", code ? code : "");
      else std::snprintf(out, size, "%s %d", code ? code : "", n);
      return;
    }
    case kPageCondition: return;  // the stamina bar
    case kPageCards: {
      int icon;
      // The first match decides: a sending-off outranks cautions and becomes "YR" if he was also
      // cautioned, and current cautions outrank a suspension. Without either, a total that has
      // reached the limit counts as suspended: 3 cards with a limit of 3 give "S 3/3". A limit of
      // 0 means no limit and leaves the count off.
      if (d.sent_off[p]) icon = d.cautions[p] ? 5 : 2;
      else if (d.cautions[p] == 1) icon = 0;
      else if (d.cautions[p] >= 2) icon = 1;
      else if (d.suspended[p] || (d.card_limit[p] && d.accumulated[p] >= d.card_limit[p])) icon = 3;
      else icon = 4;
      static const char* const kCards[6] = {"Y", "YY", "R", "S", "", "YR"};
      if (d.card_limit[p]) std::snprintf(out, size, "%s %d/%d", kCards[icon], d.accumulated[p], d.card_limit[p]);
      else std::snprintf(out, size, "%s", kCards[icon]);
      return;
    }
    case kPageTakers: {
      std::size_t n = 0;
      // One player may hold several duties, so all matches are collected: takers 0 and 2 give "1 3
      // ". The last entry, index kSetPieceTakers, prints as C. Testing n + 3 against the size
      // keeps room for two characters and the terminator.
      for (int t = 0; t <= kSetPieceTakers && n + 3 < size; ++t)
        if (d.takers[t] == p) {
          out[n++] = t == kSetPieceTakers ? 'C' : static_cast<char>('1' + t);
          out[n++] = ' ';
        }
      out[n] = 0;
      return;
    }
    case kPageMarking: {
      // Marking kinds 0 and 1 have no man to show. For the others the marked value is a position
      // in the opponent's line-up, turned into a squad slot and then into that player's shirt
      // number; "--" appears when there is no opponent or the position is empty.
      if (row >= kEditStarters || d.marking[row] < 2) return;
      const TeamEditWork* o = l.opponent;
      const std::uint8_t m = d.marked[row];
      if (o && m < kEditStarters) {
        const std::uint8_t s = slot_at(*o, m);
        if (s < kEditPlayers) {
          std::snprintf(out, size, "%d", o->shirt_number[s]);
          return;
        }
      }
      std::snprintf(out, size, "--");
      return;
    }
    case kPagePauseTakers:
    case kPagePauseTaker1:
    case kPagePauseTaker2: {
      if (row >= kEditStarters) return;
      std::size_t n = 0;
      // The combined page shows both digits, and "12" if one player is both takers; each
      // single-taker page suppresses the other taker's digit.
      if (kind != kPagePauseTaker2 && d.pause_takers[0] == p) out[n++] = '1';
      if (kind != kPagePauseTaker1 && d.pause_takers[1] == p) out[n++] = '2';
      out[n] = 0;
      return;
    }
    case kPageControllers: {
      // Controllers are stored from 0 and shown from 1. The first controller that chose this
      // player is the one displayed.
      for (int c = 0; c < kEditControllers; ++c)
        if (d.choices[c] == p) {
          const char* f = get_text(kControllerLabel);
          format_bank_text(out, size, f ? f : "%d", {format_int(c + 1)});
          return;
        }
      return;
    }
    default: return;
  }
}

// The stamina bar stands in for text on the condition page. Box and bar are hidden on the other
// pages and on rows without a player, which matters because the slots are reused for different
// rows.
void draw_condition(const PlayerListPanel& l, ListRowNodes& n, int row, float x, float y) {
  const std::uint8_t p = player_of(l, row);
  const bool show = l.has_data && p < kEditPlayers && (l.side_view_open ? l.side_page : l.column_page) == kPageCondition;
  if (n.bar_box) set_sprite_visible(n.bar_box, show ? 1 : 0);
  if (n.bar) set_sprite_visible(n.bar, show ? 1 : 0);
  if (!show) return;
  const float bx = x + (kPageWidth - 28) / 2;
  set_sprite_rect(n.bar_box, bx, y + 6, 28, 10);
  const int stamina = l.data.stamina[p];
  // The bar fills the 28-wide box less one unit at each side, so stamina 100 gives 26 and stamina
  // 50 gives 13.
  const int w = stamina * 26 / 100;
  // In a mirrored list the bar is anchored to the box's right inner edge and grows to the left.
  const float start = l.mirrored ? bx + 27 - static_cast<float>(w) : bx + 1;
  set_sprite_rect(n.bar, start, y + 8, static_cast<float>(w), 6);
  std::uint8_t all[16];
  // The far end gets brighter as the bar gets longer, so a short bar looks nearly flat: at width
  // 26 it is (67, 211, 14) against (28, 140, 27) at the base. From stamina 20 down both ends are
  // one warning colour. A mirrored bar swaps the ends so that the base colour stays at its
  // anchored side.
  Rgba a{28, 140, 27, 255}, b{static_cast<std::uint8_t>(28 + 42 * w / 28), static_cast<std::uint8_t>(140 + 77 * w / 28),
                              static_cast<std::uint8_t>(27 - 15 * w / 28), 255};
  if (stamina <= 20) a = b = Rgba{196, 78, 44, 255};
  if (l.mirrored) std::swap(a, b);
  const Rgba c[4] = {a, b, a, b};
  for (int i = 0; i < 4; ++i) all[4 * i] = c[i].r, all[4 * i + 1] = c[i].g, all[4 * i + 2] = c[i].b, all[4 * i + 3] = c[i].a;
  set_sprite_colours(n.bar, all);
}

// True when the player is on either side of a pending pair. The count is also bounded by
// kPendingPairs so the loop stays inside the array.
bool in_pending(const ListData& d, std::uint8_t p) {
  for (int k = 0; k < d.pending_count && k < kPendingPairs; ++k)
    if (d.pending[k][0] == p || d.pending[k][1] == p) return true;
  return false;
}

// Draws every row slot at the drawn top row, shifted by the scroll offset.
void draw_rows(PlayerListPanel& l) {
  char text[64];
  for (int k = 0; k < kListDrawnRows; ++k) {
    ListRowNodes& n = l.rows[k];
    const int row = l.drawn_top - 1 + k;
    // Slot 0 sits one pitch above the window and is hidden at rest by the strict comparison below.
    // A positive scroll offset brings it into view as the rows slide down.
    const float y = static_cast<float>(k - 1) * kListRowPitch + static_cast<float>(l.scroll_offset);
    const bool shown = row >= 0 && row < l.row_count && y > -kListRowPitch && y < kListHeight;
    set_node_visible(n.holder, shown ? 1 : 0);
    // The two text nodes hang from the rows group and not from the slot's holder, so hiding the
    // holder would leave them on screen.
    if (n.name) set_node_visible(n.name, shown ? 1 : 0);
    if (n.page) set_node_visible(n.page, shown ? 1 : 0);
    if (!shown) continue;
    const std::uint8_t p = player_of(l, row);
    const Rgba level = kLevelColours[list_row_level(l, row)];
    // The strip nearer the outer edge starts opaque, and the second strip starts at the alpha
    // where the first one ends (0.673, or 0.827 when mirrored), so the fade reads as one band
    // across both columns.
    if (l.mirrored) {
      set_strip(n.page_strip, level, 1.0f, 0.827f, 0, y, kPageWidth);
      set_strip(n.name_strip, level, 0.827f, 0.5f, name_x(l), y, kStripWidth);
    } else {
      set_strip(n.name_strip, level, 1.0f, 0.673f, 0, y, kStripWidth);
      set_strip(n.page_strip, level, 0.673f, 0.5f, kPageX, y, kPageWidth);
    }
    // The mark is a 3-unit line along the bottom of the name strip, shown on both players of a
    // pending pair.
    const bool pending = l.has_data && p < kEditPlayers && in_pending(l.data, p);
    set_sprite_visible(n.pending_mark, pending ? 1 : 0);
    if (pending) set_sprite_rect(n.pending_mark, name_x(l), y + kStripHeight - 3, kStripWidth, 3);
    const char* name = l.has_data && p < kEditPlayers ? l.data.names[p] : "";
    set_text_node_string(n.name, name ? name : "");
    place_node(n.name, {name_x(l) + 3, y, kNameWidth - 3, kStripHeight});
    colour_node(n.name, name_colour(l, row));
    // An open side view replaces the column page. Its horizontal shift column_x moves the text and
    // the stamina bar but not the strips under them.
    page_text(l, l.side_view_open ? l.side_page : l.column_page, row, text, sizeof text);
    set_text_node_string(n.page, text);
    place_node(n.page, {page_x(l) + l.column_x + 2, y, kPageWidth - 4, kStripHeight});
    colour_node(n.page, kBlack);
    draw_condition(l, n, row, page_x(l) + l.column_x, y);
  }
}

// Measured from top_row without the scroll offset: top_row has already moved when a scroll starts,
// so the frame holds still while the rows slide beneath it.
void place_cursor_frame(PlayerListPanel& l) {
  if (!l.cursor_frame) return;
  const float y = static_cast<float>(l.cursor_row - l.top_row) * kListRowPitch;
  set_sprite_rect(l.cursor_frame, name_x(l), y, kStripWidth, kStripHeight);
  set_sprite_visible(l.cursor_frame, l.cursor_shown ? 1 : 0);
}

// The bar appears for lists longer than the window, or for shorter ones while scroll_bar_forced is
// set.
void draw_scroll_bar(PlayerListPanel& l) {
  const bool shown = long_list(l) || l.scroll_bar_forced;
  const float x = l.mirrored ? kBarXMirrored : kBarX;
  if (l.scroll_track) {
    set_sprite_visible(l.scroll_track, shown ? 1 : 0);
    set_sprite_rect(l.scroll_track, x, 0, kBarWidth, kListHeight);
  }
  if (l.scroll_thumb) {
    set_sprite_visible(l.scroll_thumb, shown ? 1 : 0);
    // The thumb travels over the height it does not fill itself, so at fraction 1 its lower end
    // meets the end of the track.
    const float len = list_thumb_length(l);
    set_sprite_rect(l.scroll_thumb, x, (kListHeight - len) * list_thumb_fraction(l), kBarWidth, len);
  }
}

void redraw(PlayerListPanel& l) {
  draw_rows(l);
  place_cursor_frame(l);
  draw_scroll_bar(l);
}

void row_changed(PlayerListPanel& l, int row) {
  if (l.row_changed) l.row_changed(l.row_user, row);
}

// Does nothing for a list without a fill callback. options_built is set here when a list with at
// least one entry opened; this function does not clear it.
void open_options_for(PlayerListPanel& l, int row) {
  if (!l.options.fill) return;
  if (option_list_open(l.options, row) && l.options.count > 0) l.options_built = 1;
}

// Without an open side view there is nothing to wait for, so this is true.
bool side_view_at_target(const PlayerListPanel& l) { return !l.side_view_open || l.column_x == l.column_target; }

// The first row that shows the squad slot (none: kNoRow).
int row_of_slot(const PlayerListPanel& l, std::uint8_t slot, int from, int to) {
  // An unassigned taker must not match a row that holds no player, as both are values outside the
  // squad range.
  if (slot >= kEditPlayers) return kNoRow;
  // Callers may pass a range that sticks out of the list, such as top_row - 1 with top_row 0; both
  // ends are cut to existing rows.
  for (int r = std::max(from, 0); r <= to && r < l.row_count; ++r)
    if (player_of(l, r) == slot) return r;
  return kNoRow;
}

// The second cursor's highlight over the page column (its two arrows
// beside it) while its row lies from one above the window to the row
// below it; hidden otherwise.
void place_second_cursor(PlayerListPanel& l) {
  // Visibility is judged against top_row, where the window will end up, while the position uses
  // drawn_top and the scroll offset. The highlight therefore slides along with its row, unlike the
  // main cursor frame.
  const int k = l.second_cursor - l.top_row;
  l.second_shown = k >= -1 && k <= kListVisibleRows ? 1 : 0;
  const float y = static_cast<float>(l.second_cursor - l.drawn_top) * kListRowPitch + l.scroll_offset;
  const float x = page_x(l) + 1;
  if (l.second_frame) {
    set_sprite_visible(l.second_frame, l.second_shown);
    set_sprite_rect(l.second_frame, x, y, kSecondWidth, kStripHeight);
  }
  // The arrows are 9 high in a 21-high strip, so an offset of 6 centres them; each stands one unit
  // clear of the highlight.
  for (int a = 0; a < 2; ++a)
    if (l.second_arrows[a]) {
      set_sprite_visible(l.second_arrows[a], l.second_shown);
      set_sprite_rect(l.second_arrows[a], a == 0 ? x - kArrowWidth - 1 : x + kSecondWidth + 1, y + 6, kArrowWidth, 9);
    }
}

// Clearing second_shown also stops the pulse in list_update. second_cursor keeps its row, so the
// position is remembered while hidden.
void hide_second_cursor(PlayerListPanel& l) {
  l.second_shown = 0;
  if (l.second_frame) set_sprite_visible(l.second_frame, 0);
  for (Sprite* a : l.second_arrows)
    if (a) set_sprite_visible(a, 0);
}

// The mark view: the second cursor on the last row holding the taker of
// the current kind (kinds 4 and 5 share taker 4).
void redraw_mark_view(PlayerListPanel& l) {
  const int taker = std::min<int>(l.mark_kind, kSetPieceTakers - 1);
  const std::uint8_t slot = l.data.takers[taker];
  int row = kNoRow;
  for (int r = 0; r < l.row_count; ++r)
    if (player_of(l, r) == slot) row = r;
  if (row == kNoRow) {
    // No row holds this taker, so second_cursor keeps its former value.
    hide_second_cursor(l);
  } else {
    l.second_cursor = static_cast<std::uint8_t>(row);
    place_second_cursor(l);
  }
  draw_rows(l);
}


}  // namespace

// Back (1) and confirm (2) of the pickers, with the menu sounds; 0 when
// neither or both are pressed.
int picker_back_or_confirm(std::uint32_t w) {
  if ((w & kButtonBack) && !(w & kButtonConfirm)) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  if ((w & kButtonConfirm) && !(w & kButtonBack)) {
    SD_call(kSoundMenuDecide);
    return 2;
  }
  return 0;
}

// Tells which rows could swap with the marked one. With a starter marked, each row's player is
// tested for the marked position; with a bench player marked, he is tested for each starter
// position and the rows below the starters get 0. For example, with row 2 marked, row 15 is judged
// by whether its player can fill the role of row 2.
int list_row_level(const PlayerListPanel& l, int row) {
  if (l.marked_row == kNoRow || !l.has_data) return 0;
  const ListData& d = l.data;
  std::uint8_t player, position;
  if (l.marked_row < kEditStarters) {
    player = player_of(l, row);
    position = l.marked_row;
  } else {
    if (row >= kEditStarters) return 0;
    player = player_of(l, l.marked_row);
    position = static_cast<std::uint8_t>(row);
  }
  if (player >= kEditPlayers || d.absent[player]) return 0;
  if (!can_play_position(d.abilities[player], role_position_class(d.role[position]))) return 0;
  // The 1 is added so that 0 stays free for "no match". The result indexes kLevelColours, so
  // role_line has to stay within 0 to 3.
  return role_line(d.role[position]) + 1;
}

// 22 rows give 2585 / 22 = 117.5; a list shorter than the window keeps the fixed length.
float list_thumb_length(const PlayerListPanel& l) {
  return l.row_count < kListVisibleRows ? kShortThumb : kThumbRows / static_cast<float>(std::max<int>(l.row_count, 1));
}

// How far the window has travelled, from 0 at the top to 1 at the end. A list that does not exceed
// the window gives 0, which also avoids dividing by a zero span.
float list_thumb_fraction(const PlayerListPanel& l) {
  const float span = static_cast<float>(l.row_count) * kListRowPitch - 242.0f;
  if (span <= 0) return 0;
  // During a scroll top_row is already the new row, so scroll_step brings it back to the old one
  // and the offset adds the part covered. Scrolling down from 3 to 4 with an offset of -4 gives (4
  // - 1) rows plus 4 units, and the thumb moves smoothly.
  const float at = static_cast<float>(l.top_row + l.scroll_step) * kListRowPitch - static_cast<float>(l.scroll_offset);
  return std::clamp(at / span, 0.0f, 1.0f);
}

// Frees what the panel held and resets every field before building, so callbacks, pages and row
// flags have to be set after this call. The panel must be a valid one on entry, either
// default-initialised or created earlier, because list_free reads its pointers.
void list_create(PlayerListPanel& l, float x, float y, int side, float depth) {
  list_free(l);
  l = PlayerListPanel{};
  l.x = l.home_x = x;
  l.y = l.home_y = y;
  l.depth = depth;
  l.mirrored = side == 1 ? 1 : 0;
  for (std::uint8_t& e : l.row_enabled) e = 1;
  l.root = create_screen_root({x, y, 0, 0}, depth);
  // Without a root the panel stays reset but has no nodes.
  if (!l.root) return;
  UiNode* rows = create_screen_group(l.root, depth, nullptr);
  for (ListRowNodes& n : l.rows) {
    n.holder = create_sprite_holder(rows, 2, nullptr);
    n.name_strip = add_colour_sprite(n.holder, {0, 0, kStripWidth, kStripHeight}, kLevelColours[0]);
    n.page_strip = add_colour_sprite(n.holder, {kPageX, 0, kPageWidth, kStripHeight}, kLevelColours[0]);
    n.pending_mark = add_colour_sprite(n.holder, {0, 0, kStripWidth, 3}, Rgba{230, 160, 20, 255});
    n.bar_box = add_colour_sprite(n.holder, {0, 0, 28, 10}, Rgba{37, 60, 62, 255});
    n.bar = add_colour_sprite(n.holder, {0, 0, 0, 6}, Rgba{28, 140, 27, 255});
    // The texts are fitted to their boxes, so long names stay within the name column.
    n.name = add_text(rows, {0, 0, kNameWidth, kStripHeight}, "", kBlack);
    n.page = add_text(rows, {kPageX, 0, kPageWidth, kStripHeight}, "", kBlack);
    if (n.name) set_text_node_fit(n.name);
    if (n.page) set_text_node_fit(n.page);
  }
  // The covers above and below the rows hide a row sliding in or out.
  l.covers = create_screen_group(l.root, depth - 2, nullptr);
  UiNode* cover = create_sprite_holder(l.covers, 2, nullptr);
  // The upper cover runs from -24 to -1, which leaves one unit free above the first row. Smaller
  // depths lie in front: covers at depth - 2, frames at - 3, options at - 4 and the controller
  // label at - 5.
  add_colour_sprite(cover, {-2, -kCoverHeight, kStripWidth + kPageWidth + 14, kCoverHeight - 1}, kCoverColour);
  add_colour_sprite(cover, {-2, kListHeight, kStripWidth + kPageWidth + 14, kCoverHeight}, kCoverColour);
  l.frame_holder = create_sprite_holder(create_screen_group(l.root, depth - 3, nullptr), 2, nullptr);
  // The frame lies over the rows, so its alpha of 110 keeps the name under it readable.
  l.cursor_frame = add_colour_sprite(l.frame_holder, {0, 0, kStripWidth, kStripHeight}, Rgba{255, 220, 40, 110});
  l.second_frame = add_colour_sprite(l.frame_holder, {0, 0, kStripWidth, kStripHeight}, Rgba{255, 255, 255, 90});
  l.scroll_track = add_colour_sprite(l.frame_holder, {kBarX, 0, kBarWidth, kListHeight}, Rgba{30, 30, 30, 255});
  l.scroll_thumb = add_colour_sprite(l.frame_holder, {kBarX, 0, kBarWidth, kShortThumb}, Rgba{220, 220, 220, 255});
  for (Sprite*& a : l.second_arrows) {
    a = add_colour_sprite(l.frame_holder, {0, 0, kArrowWidth, 9}, Rgba{240, 240, 0, 255});
    set_sprite_visible(a, 0);
  }
  set_sprite_visible(l.cursor_frame, 0);
  set_sprite_visible(l.second_frame, 0);
  option_list_init(l.options, l.root, depth - 4);
  l.options.place = list_place_option_list;
  // The option list keeps the panel's address for its placement callback, so the panel must stay
  // at the same address while the list is in use.
  l.options.place_user = &l;
  redraw(l);
}

// The popup and the option list are closed before the root goes, because the option list was
// attached to that root. The node pointers are then cleared so that later calls skip them; data,
// cursor and page state are left for list_create to reset.
void list_free(PlayerListPanel& l) {
  clear_list_popup(l);
  option_list_free(l.options);
  free_node(l.root);
  l.covers = l.frame_holder = l.mark_label = nullptr;
  l.cursor_frame = l.second_frame = l.scroll_track = l.scroll_thumb = nullptr;
  l.second_arrows[0] = l.second_arrows[1] = nullptr;
  for (ListRowNodes& n : l.rows) n = ListRowNodes{};
}

// home_x and home_y keep the place given at creation, so a moved panel can still be returned
// there.
void list_set_position(PlayerListPanel& l, float x, float y) {
  l.x = x, l.y = y;
  place_node(l.root, {x, y, 0, 0});
}

// Takes a fresh snapshot of the edit state and redraws; null empties the snapshot and clears
// has_data. Later edits do not show until this is called again. The number of rows shown comes
// from the panel's own row_count, which is not set here.
void list_refresh(PlayerListPanel& l, const TeamEditWork* w) {
  l.data = ListData{};
  l.has_data = w ? 1 : 0;
  if (w) {
    ListData& d = l.data;
    d.display_side = w->display_side;
    d.row_count = w->present_count;
    d.squad_size = w->squad_size;
    for (int p = 0; p < kEditPlayers; ++p) d.slots[p] = slot_at(*w, p);
    const std::uint8_t* b = current_block(*w);
    for (int p = 0; p < kEditStarters; ++p) {
      d.role[p] = b[formation::kRoles + p];
      d.marking[p] = b[formation::kMarkingKinds + p];
      d.marked[p] = b[formation::kMarkedPositions + p];
      d.position_flag[p] = w->edit.position_flags[p];
    }
    // With the sweeper flag at 1, the next byte names the starter who gets role 4. The change is
    // made in the snapshot and leaves the formation block as it was.
    if (b[formation::kSweeperFlag] == 1 && b[formation::kSweeperFlag + 1] < kEditStarters)
      d.role[b[formation::kSweeperFlag + 1]] = 4;
    for (int i = 0; i < kEditPlayers; ++i) {
      d.on_sheet[i] = w->on_sheet[i], d.present[i] = w->present[i], d.absent[i] = w->absent[i];
      std::memcpy(d.abilities[i], w->abilities[i], sizeof d.abilities[i]);
      if (i < kEditStarters) {
        d.mentality[i] = b[formation::kLines + i];
        // Run bytes are stored as 9 per starter in sequence, so starter 2 begins at byte 18.
        std::memcpy(d.runs[i], b + formation::kRunBytes + 9 * static_cast<std::size_t>(i), sizeof d.runs[i]);
      }
      d.shirt[i] = w->shirt_number[i], d.stamina[i] = w->stamina[i], d.status[i] = w->status[i];
      d.injury_days[i] = w->injury_days[i];
      d.cautions[i] = w->cautions[i], d.sent_off[i] = w->sent_off[i], d.suspended[i] = w->suspended[i];
      d.accumulated[i] = w->accumulated_cards[i], d.card_limit[i] = w->card_limit[i];
      // This stores a pointer and not the text, so the name storage must stay valid until the next
      // refresh.
      d.names[i] = w->name_text[i];
    }
    std::memcpy(d.takers, w->edit.work + lineup::kTakers, sizeof d.takers);
    d.pause_takers[0] = w->edit.taker1, d.pause_takers[1] = w->edit.taker2;
    std::memcpy(d.pending, w->edit.pending, sizeof d.pending);
    d.pending_count = w->edit.pending_count;
    std::memcpy(d.choices, w->edit.controller_choices, sizeof d.choices);
    d.free_edit = w->free_edit;
  }
  redraw(l);
}

// The opponent is kept by pointer and read whenever the marking page is drawn, so it must outlive
// its use here; null makes that page show "--". Other pages do not depend on it, hence the
// conditional redraw.
void list_set_data_source(PlayerListPanel& l, const TeamEditWork* w) {
  l.opponent = w;
  if ((l.side_view_open ? l.side_page : l.column_page) == kPageMarking) redraw(l);
}

// Moves the main cursor, either by a one-row slide or by a direct redraw. The row is clamped to
// first_row and the last row, so first_row must not lie past the end. Setting the same row again
// does nothing unless forced or the cursor is hidden.
void list_move_cursor(PlayerListPanel& l, int row, bool smooth, bool force) {
  row = std::clamp(row, static_cast<int>(l.first_row), std::max(static_cast<int>(l.row_count) - 1, 0));
  if (!force && l.cursor_shown && l.cursor_row == row) return;
  // The callback runs before cursor_row changes, so the receiver can still read the old row from
  // the panel.
  row_changed(l, row);
  l.cursor_row = static_cast<std::uint8_t>(row);
  if (l.popup_mode) refresh_list_popup(l);
  open_options_for(l, row);
  const bool was_shown = l.cursor_shown != 0;
  // A slide starts from rest, with the cursor already shown and the target just outside the
  // window. Moving from top row 4 to row 3 sets top_row to 3 and scroll_step to 1, while drawn_top
  // stays 4 until list_update finishes the slide; the drawing is left to that function.
  if (smooth && was_shown && l.scroll_step == 0) {
    if (row == l.top_row + kListVisibleRows) {
      l.scroll_step = -1;
      ++l.top_row;
      return;
    }
    if (row == l.top_row - 1) {
      l.scroll_step = 1;
      --l.top_row;
      return;
    }
  }
  // The window moves by the least amount that brings the row inside. Any running slide is dropped,
  // because drawn_top must equal top_row once the offset is zero.
  if (row >= l.top_row + kListVisibleRows) l.top_row = static_cast<std::uint8_t>(row - (kListVisibleRows - 1));
  else if (row < l.top_row) l.top_row = static_cast<std::uint8_t>(row);
  l.drawn_top = l.top_row;
  l.scroll_step = 0;
  l.scroll_offset = 0;
  l.cursor_shown = 1;
  redraw(l);
}

// Moves cursor and window by the same distance, so the cursor keeps its height on screen where the
// list allows it. From cursor 5 and top 2, a jump to 16 asks for top 13, which is then cut to the
// last full window. It leaves the scroll state alone and expects no slide to be running, as
// list_input ensures.
void list_jump_cursor(PlayerListPanel& l, int row, bool force) {
  row = std::clamp(row, static_cast<int>(l.first_row), std::max(static_cast<int>(l.row_count) - 1, 0));
  if (!force && l.cursor_shown && l.cursor_row == row) return;
  const int jump = row - l.cursor_row;
  row_changed(l, row);
  const int max_top = std::max(static_cast<int>(l.row_count) - kListVisibleRows, 0);
  int top = std::clamp(static_cast<int>(l.top_row) + jump, 0, max_top);
  // Clamping the window may leave the cursor outside it, so the top is corrected once more.
  if (row < top) top = row;
  if (row >= top + kListVisibleRows) top = row - kListVisibleRows + 1;
  l.top_row = l.drawn_top = static_cast<std::uint8_t>(top);
  l.cursor_row = static_cast<std::uint8_t>(row);
  open_options_for(l, row);
  l.cursor_shown = 1;
  redraw(l);
}

// Any row outside the squad range removes the mark. The redraw is needed because the mark affects
// the strip colours of other rows too.
void list_mark(PlayerListPanel& l, int row) {
  l.marked_row = static_cast<std::uint8_t>(row < 0 || row >= kEditPlayers ? kNoRow : row);
  redraw(l);
}

void list_end_marking(PlayerListPanel& l) {
  list_close_side_view(l);
  l.scroll_bar_forced = 0;
  draw_scroll_bar(l);
  // Both parts are hidden here even for a long list; the next draw_scroll_bar shows them again if
  // the list needs them. The callback comes last, when the panel has left the side view.
  if (l.scroll_track) set_sprite_visible(l.scroll_track, 0);
  if (l.scroll_thumb) set_sprite_visible(l.scroll_thumb, 0);
  if (l.ended) l.ended(l.end_user);
}

// The row is remembered, but list_input starts at first_row again when it finds the cursor hidden.
void list_hide_cursor(PlayerListPanel& l) {
  l.cursor_shown = 0;
  if (l.second_frame) set_sprite_visible(l.second_frame, 0);
  option_list_clear(l.options);
  redraw(l);
}

void list_set_page(PlayerListPanel& l, int kind) {
  l.column_page = static_cast<std::uint8_t>(kind);
  redraw(l);
}

// Sets the cycle of pages without changing the page on display; list_set_page_index does that.
// Counts past kListPages are cut.
void list_set_pages(PlayerListPanel& l, const std::uint8_t* pages, int count) {
  l.page_count = static_cast<std::uint8_t>(std::clamp(count, 0, kListPages));
  for (int i = 0; i < l.page_count; ++i) l.pages[i] = pages[i];
  l.page_index = 0;
}

void list_set_page_index(PlayerListPanel& l, int index) {
  if (l.page_count == 0) return;
  // The double remainder wraps negative steps: with 4 pages, -1 gives -1, then 3, so going back
  // from the first page reaches the last. An empty cycle returned above, which avoids a division
  // by zero.
  l.page_index = static_cast<std::uint8_t>(((index % l.page_count) + l.page_count) % l.page_count);
  list_set_page(l, l.pages[l.page_index]);
}

// Returns 3 after a page change and 0 otherwise. If both buttons are pressed, back wins.
int list_page_buttons(PlayerListPanel& l, std::uint8_t source) {
  if (!l.page_switching || l.page_count == 0) return 0;
  const std::uint32_t w = side_buttons_pressed(source);
  int step = 0;
  if (w & kPageBack) step = -1;
  else if (w & kPageForward) step = 1;
  if (step == 0) return 0;
  list_set_page_index(l, l.page_index + step);
  SD_call(kSoundMenuValue);
  return 3;
}

// Switching off remembers the current page and switching on restores it. A call that changes
// nothing is ignored, so a second "off" cannot overwrite the remembered page.
void list_enable_pages(PlayerListPanel& l, int on) {
  if (on && !l.page_switching) {
    l.page_switching = 1;
    list_set_page(l, l.saved_page);
  } else if (!on && l.page_switching) {
    l.saved_page = l.column_page;
    l.page_switching = 0;
  }
}

void list_open_side_view(PlayerListPanel& l, int kind) {
  l.side_page = static_cast<std::uint8_t>(kind);
  l.column_home = 0;
  l.column_target = 0;
  l.column_x = kind == l.column_page ? l.column_target : l.column_home;
  // State is saved on the first opening alone. Going from one side view straight to another would
  // otherwise save the switched-off state and lose the original. Page switching is disabled so the
  // page buttons do not alter the column page beneath the view.
  if (!l.side_view_open) {
    l.saved_switching = l.page_switching;
    l.saved_page = l.column_page;
    l.page_switching = 0;
  }
  l.side_view_open = 1;
  redraw(l);
}

// May be called with no side view open: the cursor and label are still removed, but the saved page
// state is restored just when a view was open.
void list_close_side_view(PlayerListPanel& l) {
  hide_second_cursor(l);
  l.header_popup_open = 0;
  if (l.mark_label) free_node(l.mark_label);
  if (l.side_view_open) {
    l.side_view_open = 0;
    l.page_switching = l.saved_switching;
    if (l.page_switching) l.column_page = l.saved_page;
  }
  redraw(l);
}

// Runs the animation once per frame. Several input functions call it, so the low byte of the frame
// counter is compared to make the second call in a frame do nothing; otherwise the scroll would
// run at double speed.
void list_update(PlayerListPanel& l) {
  const auto stamp = static_cast<std::uint8_t>(g_screen_frame_counter & 0xff);
  if (stamp == l.last_update) return;
  l.last_update = stamp;
  if (l.scroll_step != 0) {
    l.scroll_offset = static_cast<std::int16_t>(l.scroll_offset + l.scroll_step * rows_scroll_speed());
    // Multiplying by the step makes the distance positive in both directions. On arrival drawn_top
    // takes over the new top row and the offset returns to 0, so the slots show the same rows at
    // their resting places.
    if (l.scroll_step * l.scroll_offset >= static_cast<int>(kListRowPitch)) {
      l.scroll_step = 0;
      l.scroll_offset = 0;
      l.drawn_top = l.top_row;
    }
    draw_rows(l);
    draw_scroll_bar(l);
    if (l.second_frame && l.scroll_step != 0) {
      const float y = static_cast<float>(l.second_cursor - l.drawn_top) * kListRowPitch + l.scroll_offset;
      set_sprite_rect(l.second_frame, name_x(l), y, kStripWidth, kStripHeight);
    }
  }
  // The header slides from a negative offset up to 0, 2 units a frame at 60 or 50 Hz, and the
  // minimum stops it from overshooting.
  if (l.header_slide < 0) l.header_slide = static_cast<std::int16_t>(std::min(0, l.header_slide + 120 / frames_per_second()));
  if (l.side_view_open && l.column_x != l.column_target) l.column_x = approach_value(l.column_x, l.column_target, 8);
  if (l.mark_label) set_text_node_alpha(l.mark_label, static_cast<std::uint8_t>(pulse_byte(255, 0, 8 * 8)));
  if (l.second_shown && l.second_frame) {
    // The second cursor's grey swings between 255 and 127; the frame stays
    // see-through so the name under it reads.
    const auto g = static_cast<std::uint8_t>(pulse_byte(255, 127, 4 * 8));
    colour_sprite(l.second_frame, Rgba{g, g, g, 110});
  }
}

// Per-frame input of the main cursor. Returns 0 for nothing to report, 1 for back, 2 for confirm,
// 3 for a cursor move and 4 for a refused row. It runs list_update itself and ignores input during
// a slide, so a new move starts from a settled window.
int list_input(PlayerListPanel& l, std::uint8_t source) {
  list_update(l);
  if (l.scroll_step != 0) return 0;
  if (!l.cursor_shown) list_move_cursor(l, l.first_row, false, true);
  const std::uint32_t w = side_buttons_pressed(source);
  if ((w & kButtonBack) && !(w & kButtonConfirm)) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  if ((w & kButtonConfirm) && !(w & kButtonBack)) {
    // Mode 0 reports the confirm without a check or sound and leaves both to the caller. Mode 2
    // checks the row but leaves the accepting sound to the caller; the refusal sound is still
    // played.
    if (l.confirm_mode == 0) return 2;
    const std::uint8_t p = player_of(l, l.cursor_row);
    // A disabled row is refused in any case. With data present, the row also needs a player on the
    // sheet unless free editing is on.
    if (!l.row_enabled[l.cursor_row] ||
        (l.has_data && !l.data.free_edit && (p >= kEditPlayers || !l.data.on_sheet[p]))) {
      SD_call(kSoundMenuRefused);
      return 4;
    }
    if (l.confirm_mode != 2) SD_call(kSoundMenuDecide);
    return 2;
  }
  const std::uint32_t d = side_direction_repeat(source);
  bool smooth = true;
  if (!long_list(l)) {
    // In a list that fits the window, left and right have no paging to do, so mode 2 uses them to
    // flip a two-way value.
    if (l.list_mode == 2 && (d & (kDirLeft | kDirRight))) {
      l.list_mode_value ^= 1;
      SD_call(kSoundMenuCursor);
      return 0;
    }
  } else if (side_buttons_held(source, kButtonFast)) {
    // Holding the fast button skips the slide, so a repeated direction is not held up by the
    // animation.
    smooth = false;
  }
  const int last = std::max(static_cast<int>(l.row_count) - 1, 0);
  int row = l.cursor_row;
  if (d & kDirUp) {
    // A list that fits the window wraps round at its ends, while a long one stops there and
    // returns 0 without a sound.
    if (row > l.first_row) list_move_cursor(l, row - 1, smooth, false);
    else if (!long_list(l)) list_move_cursor(l, last, smooth, false);
    else return 0;
  } else if (d & kDirDown) {
    if (row < last) list_move_cursor(l, row + 1, smooth, false);
    else if (!long_list(l)) list_move_cursor(l, l.first_row, smooth, false);
    else return 0;
  } else if (long_list(l) && (d & kDirRight) && row < last) {
    // A jump past either end is clamped in list_jump_cursor, so it lands on the first or last row.
    list_jump_cursor(l, row + kListVisibleRows, false);
  } else if (long_list(l) && (d & kDirLeft) && row > l.first_row) {
    list_jump_cursor(l, row - kListVisibleRows, false);
  } else {
    return 0;
  }
  SD_call(kSoundMenuCursor);
  return 3;
}

// Steps to the neighbouring player with the page buttons while an option list is open. Unless the
// check is off, the options are validated first: 4 means refused and 7 means the validation ended
// in a decision, both with the cursor unmoved. A move returns 6 after a check and 3 without one.
int list_page_move(PlayerListPanel& l, std::uint8_t source) {
  const std::uint32_t w = side_buttons_pressed(source);
  if (!(w & (kPageBack | kPageForward))) return 0;
  int result = 3;
  if (!l.option_check_off) {
    const int v = option_list_validate(l.options);
    if (v == 0) {
      SD_call(kSoundMenuRefused);
      return 4;
    }
    if (v == 2) {
      SD_call(kSoundMenuDecide);
      return 7;
    }
    result = 6;
  }
  const int last = std::max(static_cast<int>(l.row_count) - 1, 0);
  int row = l.cursor_row + ((w & kPageBack) ? -1 : 1);
  // Ends behave as in list_input: a long list holds at the end, and a short one wraps to the other
  // end.
  if (row < l.first_row) row = long_list(l) ? l.first_row : last;
  if (row > last) row = long_list(l) ? last : l.first_row;
  list_move_cursor(l, row, true, false);
  SD_call(kSoundMenuValue);
  return result;
}

// Moves the second cursor over the whole list to pick a controller's player. Buttons are read
// before the scroll test, so back and confirm work during a slide while the directions wait. An
// accepted confirm is silent here; a refused one plays its sound.
int list_controller_input(PlayerListPanel& l, std::uint8_t source) {
  list_update(l);
  if (l.side_view_open && l.column_x != l.column_target) return 0;
  const std::uint32_t w = side_buttons_pressed(source);
  if ((w & kButtonBack) && !(w & kButtonConfirm)) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  if ((w & kButtonConfirm) && !(w & kButtonBack)) {
    const std::uint8_t p = player_of(l, l.second_cursor);
    if (!l.row_enabled[l.second_cursor] || !(l.data.free_edit || (p < kEditPlayers && l.data.on_sheet[p]))) {
      SD_call(kSoundMenuRefused);
      return 4;
    }
    return 2;
  }
  if (l.scroll_step != 0) return 0;
  const std::uint32_t d = side_direction_repeat(source);
  int row = l.second_cursor;
  if ((d & kDirUp) && row > 0) --row;
  else if ((d & kDirDown) && row + 1 < l.row_count) ++row;
  else return 0;
  l.second_cursor = static_cast<std::uint8_t>(row);
  // The second cursor scrolls the window with the same one-row slide as the main cursor; drawn_top
  // stays behind until list_update completes it.
  if (row < l.top_row) {
    l.scroll_step = 1;
    --l.top_row;
  } else if (row >= l.top_row + kListVisibleRows) {
    l.scroll_step = -1;
    ++l.top_row;
  }
  row_changed(l, row);
  if (l.second_frame) {
    set_sprite_visible(l.second_frame, 1);
    const float y = static_cast<float>(row - l.drawn_top) * kListRowPitch + l.scroll_offset;
    set_sprite_rect(l.second_frame, name_x(l), y, kStripWidth, kStripHeight);
  }
  // The label is placed from top_row and so goes straight to the row's final place, while the
  // frame above follows the sliding rows.
  if (l.mark_label) place_node(l.mark_label, {page_x(l), static_cast<float>(row - l.top_row) * kListRowPitch, kPageWidth, kStripHeight});
  SD_call(kSoundMenuCursor);
  return 3;
}

// Replaces the label on the second cursor's row. Controllers count from 1 here; 0 or less just
// removes the label. The plain "%d" serves when the text bank has no entry.
void list_set_controller_label(PlayerListPanel& l, int controller) {
  if (l.mark_label) free_node(l.mark_label);
  l.marked_controller = static_cast<std::uint8_t>(controller);
  if (controller <= 0 || !l.root) return;
  char text[32];
  const char* f = get_text(kControllerLabel);
  format_bank_text(text, sizeof text, f ? f : "%d", {format_int(controller)});
  const float y = static_cast<float>(l.second_cursor - l.top_row) * kListRowPitch;
  l.mark_label = add_text(l.root, {page_x(l), y, kPageWidth, kStripHeight}, text, Rgba{200, 20, 20, 255});
  if (l.mark_label) set_node_depth(l.mark_label, l.depth - 5);
}

// Starts on kind 3, whose holder carries the digit 4 on the takers page, as that page counts from
// 1.
void list_open_mark_view(PlayerListPanel& l) {
  l.mark_kind = 3;
  list_open_side_view(l, kPageTakers);
  l.header_popup_open = 1;
  redraw_mark_view(l);
}

int list_mark_kind_input(PlayerListPanel& l, std::uint8_t source) {
  list_update(l);
  if (!side_view_at_target(l)) return 0;
  if (const int r = picker_back_or_confirm(side_buttons_pressed(source))) return r;
  const std::uint32_t d = side_direction_repeat(source);
  const int kind = taker_kind_move(l.mark_kind, d);
  // An unchanged kind means there was no usable direction, so nothing is redrawn and no sound is
  // played.
  if (kind == l.mark_kind) return 0;
  l.mark_kind = static_cast<std::uint8_t>(kind);
  redraw_mark_view(l);
  SD_call(kSoundMenuCursor);
  return 3;
}

// Value 0 starts on the player marked C, 1 and 2 on the first pause taker and 3 on the second. For
// 2 and 3 the column shows the digit of the other taker: with 2 the cursor starts on taker 1 while
// the page marks taker 2.
void list_open_taker_view(PlayerListPanel& l, int which) {
  const std::uint8_t page = which <= 1 ? kPageBlank : which == 2 ? kPagePauseTaker2 : kPagePauseTaker1;
  list_open_side_view(l, page);
  const std::uint8_t slot = which == 0 ? l.data.takers[kSetPieceTakers]
                                       : l.data.pause_takers[which == 3 ? 1 : 0];
  // The search covers the window and one row on either side. A holder further away leaves the
  // cursor hidden, and the row reported below is then the one second_cursor had before.
  const int row = row_of_slot(l, slot, l.top_row - 1, l.top_row + kListVisibleRows);
  if (row != kNoRow) {
    l.second_cursor = static_cast<std::uint8_t>(row);
    place_second_cursor(l);
  } else {
    hide_second_cursor(l);
  }
  row_changed(l, l.second_cursor);
}

void list_open_pause_taker_view(PlayerListPanel& l, int which) {
  list_open_side_view(l, kPagePauseTakers);
  // Pause takers are looked for among the starters. If none matches, the cursor appears on the row
  // it last had.
  const int row = row_of_slot(l, l.data.pause_takers[which == 1 ? 1 : 0], 0, kEditStarters - 1);
  if (row != kNoRow) l.second_cursor = static_cast<std::uint8_t>(row);
  place_second_cursor(l);
}

namespace {

// Shared by the normal and the quiet variant. Quiet mode still updates second_cursor and returns
// the same codes, but skips sounds, the row callback and the redraw, so its caller must place the
// cursor itself.
int second_cursor_input(PlayerListPanel& l, std::uint8_t source, bool quiet, bool wait_for_view) {
  list_update(l);
  if (wait_for_view && !side_view_at_target(l)) return 0;
  const std::uint32_t w = side_buttons_pressed(source);
  if ((w & kButtonBack) && !(w & kButtonConfirm)) {
    if (!quiet) SD_call(kSoundMenuBack);
    return 1;
  }
  if ((w & kButtonConfirm) && !(w & kButtonBack)) {
    const std::uint8_t p = player_of(l, l.second_cursor);
    const bool ok = l.row_enabled[l.second_cursor] && (l.data.free_edit || (p < kEditPlayers && l.data.on_sheet[p]));
    if (!quiet) SD_call(ok ? kSoundMenuDecide : kSoundMenuRefused);
    return ok ? 2 : 4;
  }
  const std::uint32_t d = side_direction_repeat(source);
  constexpr int kLast = kEditStarters - 1;
  int row = l.second_cursor;
  // Movement stays within the starter rows and wraps: up from row 0 goes to the last starter and
  // down from there to row 0.
  if (d & kDirUp) row = row <= 0 ? kLast : row - 1;
  else if (d & kDirDown) row = row >= kLast ? 0 : row + 1;
  else return 0;
  l.second_cursor = static_cast<std::uint8_t>(row);
  if (!quiet) {
    row_changed(l, row);
    place_second_cursor(l);
    SD_call(kSoundMenuCursor);
  }
  return 3;
}

}  // namespace

int list_second_cursor_input(PlayerListPanel& l, std::uint8_t source) {
  return second_cursor_input(l, source, false, true);
}

int list_second_cursor_input_quiet(PlayerListPanel& l, std::uint8_t source, bool wait_for_view) {
  return second_cursor_input(l, source, true, wait_for_view);
}

// Up and down do the same thing, as there are two candidates: from the first taker the cursor goes
// to the second, and from any other row to the first. If the target has no starter row, the cursor
// stays and 0 is returned.
int list_taker_swap_input(PlayerListPanel& l, std::uint8_t source) {
  list_update(l);
  if (const int r = picker_back_or_confirm(side_buttons_pressed(source))) return r;
  if (!(side_direction_repeat(source) & (kDirUp | kDirDown))) return 0;
  const int first = row_of_slot(l, l.data.pause_takers[0], 0, kEditStarters - 1);
  const int second = row_of_slot(l, l.data.pause_takers[1], 0, kEditStarters - 1);
  const int row = l.second_cursor == first ? second : first;
  if (row == kNoRow) return 0;
  l.second_cursor = static_cast<std::uint8_t>(row);
  place_second_cursor(l);
  SD_call(kSoundMenuCursor);
  return 3;
}

namespace {

// Keeps the box 10 units inside the list. Mirrored, it is aligned to the right: a width of 80
// gives 153 - 90 = 63, so the box ends at 143.
float option_box_x(const PlayerListPanel& l, const Rect& box) { return l.mirrored ? kBarX - (box.w + 10) : 10.0f; }

}  // namespace

// Placement callback of the option list; the box must arrive with its width and height set. It
// opens below the row, or above it from the seventh window row on or when it would run past the
// list's lower edge.
void list_place_option_list(void* user, int row, Rect& box) {
  if (!user) return;
  const PlayerListPanel& l = *static_cast<const PlayerListPanel*>(user);
  const int k = row - l.top_row;
  const float top = static_cast<float>(k) * kListRowPitch;
  box.x = option_box_x(l, box);
  box.y = k > 5 || top + kListRowPitch + box.h > kListHeight ? top - box.h : top + kListRowPitch;
}

// Uses the cursor's row and ignores the row passed in. The side depends on the window row alone,
// with no test of the box height: the first six rows open below, the rest above with one unit of
// overlap.
void list_place_option_at_cursor(void* user, int, Rect& box) {
  if (!user) return;
  const PlayerListPanel& l = *static_cast<const PlayerListPanel*>(user);
  const int k = l.cursor_row - l.top_row;
  const float top = static_cast<float>(k) * kListRowPitch;
  box.x = option_box_x(l, box);
  box.y = k < 6 ? top + kListRowPitch : top - (box.h - 1);
}
