/*
 * Shows the paged controls help of the pause menu, opened at the page that suits the current play.
 * Opening picks a controller kind, a page and a first line; lay_out_help_page then wraps that
 * page's texts into one buffer, and show_lines puts a window of those lines into the menu items.
 * Scrolling moves the window over lines already laid out, while turning the page lays out afresh.
 * The single ControlsHelp is reached through g_controls_help, fades under a menu task and is freed
 * by that task's exit hook.
 */
#include "presentation/pause/controls_help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/controller_config.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "modes/title_screen.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause/squad_menus.h"
#include "presentation/pause_control.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"

ControlsHelp* g_controls_help = nullptr;

namespace {

// The help's node on the pause layout: part 0 the title, 1..11 the heading
// column, 12..22 the indented column, 23 the page number.
constexpr int kHelpNode = 20;
// show_lines adds the visible row to kHeadingItem and kLineItem, so the two columns must be
// equally long and lie in the same order as the parts.
constexpr int kTitleItem = 0, kHeadingItem = 1, kLineItem = 12, kPageItem = 23;
constexpr int kHelpFont = 23;
constexpr float kHelpLineWidth = 374.0f;
constexpr std::uint32_t kHelpTable = 0x380000;
constexpr std::uint32_t kFreeKickHeading = kHelpTable | 0x1D;
// Where the set-piece page opens for throw-ins and penalties.
constexpr int kThrowInLine = 25;
// Option bytes of a controller's configuration the page-0 variant reads.
constexpr int kPadOptionKind = 1;
constexpr int kPadOptionAnalogue = 3;

constexpr std::uint32_t H(std::uint32_t entry) { return kHeadingLineBit | kHelpTable | entry; }
constexpr std::uint32_t T(std::uint32_t entry) { return kHelpTable | entry; }

// Page 0, one list per controller kind: the pads without a stick move with
// the direction buttons, the others with the stick; the kinds with a second
// stick send a second presser with it.
constexpr std::uint32_t kDefending[4][9] = {
    {H(5), T(6), T(8), H(9), T(0xA), T(0xB), T(0xC), 0, 0},
    {H(5), T(7), T(8), H(9), T(0xA), T(0xB), T(0xC), 0, 0},
    {H(5), T(7), T(8), H(9), T(0xA), T(0xB), T(0xC), T(0xD), 0},
    {H(5), T(6), T(8), H(9), T(0xA), T(0xB), T(0xC), T(0xD), 0},
};
// Entries used in each kDefending list; the zeros that pad the rows to nine are not text ids and
// must stay outside these counts.
constexpr int kDefendingCount[4] = {7, 7, 8, 8};
constexpr std::uint32_t kAttacking[] = {H(0xE), T(0xF), T(0x10), T(0x11), H(0x12), T(0x13), T(0x14), H(0x15), T(0x16)};
constexpr std::uint32_t kKeeper[] = {H(0x17), T(0x18), T(0x19)};
constexpr std::uint32_t kTactics[] = {H(0x1A), T(0x1B), T(0x1C)};
constexpr std::uint32_t kSetPieces[] = {H(0x23), T(0x24), H(0x1D), T(0x1E), T(0x1F), H(0x25), T(0x26), H(0x27), T(0x28)};
constexpr std::uint32_t kPauseAndReplay[] = {H(0x20), T(0x21), T(0x29)};
constexpr std::uint32_t kPageNames[kHelpPages] = {T(0), T(1), T(2), T(3), T(4), T(0x22)};

template <int N>
struct RowTable {
  MenuListEntry rows[N + 1];
};
constexpr RowTable<kHelpItems> help_rows() {
  RowTable<kHelpItems> t{};
  // Item i shows layout part i. The extra last row is the list box, which is why the table has one
  // more row than there are items.
  for (int i = 0; i < kHelpItems; ++i) t.rows[i] = MenuListEntry{kHelpNode, kMenuRowText, static_cast<std::int16_t>(i)};
  t.rows[kHelpItems] = MenuListEntry{-1, kMenuRowListBox, 0};
  return t;
}
constexpr RowTable<kHelpItems> kHelpRows = help_rows();

// Appends one laid-out line; false when the buffer or the line table is full.
bool add_line(ControlsHelp& h, const char* text, std::size_t length, std::uint8_t style) {
  // The extra byte is the terminating zero. Ten characters added at offset 40 need 11 bytes and
  // put the next line at 51. Offsets are kept in 16 bits, which limits how far the buffer can
  // grow.
  if (h.total_lines >= kHelpMaxLines || h.buffer_used + static_cast<std::int32_t>(length) + 1 > kHelpBufferBytes) return false;
  std::memcpy(h.buffer + h.buffer_used, text, length);
  h.buffer[h.buffer_used + static_cast<std::int32_t>(length)] = 0;
  h.line_offset[h.total_lines] = static_cast<std::uint16_t>(h.buffer_used);
  h.line_style[h.total_lines] = style;
  h.buffer_used += static_cast<std::int32_t>(length) + 1;
  ++h.total_lines;
  return true;
}

// The line where a text of the page begins, -1 when the page lacks it.
int line_of_text(ControlsHelp& h, int page, std::uint32_t text_id, int* found) {
  int n = 0;
  const std::uint32_t* lines = help_page_lines(page, h.controller_kind, &n);
  int line = 0;
  for (int i = 0; i < n; ++i) {
    if ((lines[i] & ~kHeadingLineBit) == text_id) {
      *found = 1;
      return line;
    }
    const char* s = get_text(lines[i] & ~kHeadingLineBit);
    const int count = (lines[i] & kHeadingLineBit) || !s ? 1 : text_line_count(s, kHelpFont, kHelpLineWidth);
    line += std::max(count, 1);
  }
  *found = 0;
  return 0;
}

void show_lines(ControlsHelp& h) {
  const int last_first = std::max(0, h.total_lines - kHelpShownLines);
  // Callers may pass a line past the end; it is pulled back so the last window stays full. A page
  // shorter than the window starts at 0.
  h.first_line = std::clamp(h.first_line, 0, last_first);
  for (int r = 0; r < kHelpShownLines; ++r) {
    const int line = h.first_line + r;
    const bool shown = line < h.total_lines;
    const bool heading = shown && h.line_style[line] == kHelpStyleHeading;
    // Each visible row owns two items, one per column, and at most one of them is shown. The other
    // is hidden every time, because a row may change from heading to line as the window moves.
    MenuItem& heading_item = h.items[kHeadingItem + r];
    MenuItem& line_item = h.items[kLineItem + r];
    set_item_visible(&heading_item, heading);
    set_item_visible(&line_item, shown && !heading);
    if (!shown) continue;
    MenuItem& item = heading ? heading_item : line_item;
    set_item_string(&item, h.buffer + h.line_offset[line]);
    // The style number stored with the line is used directly as the item's colour.
    set_item_colour(&item, h.line_style[line]);
  }
  h.scroll_size = h.total_lines > kHelpShownLines ? static_cast<float>(kHelpShownLines) / static_cast<float>(h.total_lines) : 1.0f;
  h.scroll_position = last_first > 0 ? static_cast<float>(h.first_line) / static_cast<float>(last_first) : 0.0f;
  char page[16];
  std::snprintf(page, sizeof page, "%d/%d", h.page + 1, kHelpPages);
  set_item_string(&h.items[kPageItem], page);
}

int help_update(void* argument) {
  auto* h = static_cast<ControlsHelp*>(argument);
  return pause_menu_fade(&h->list, h->fade);
}

void help_exit(void* argument) {
  auto* h = static_cast<ControlsHelp*>(argument);
  free_menu_list(&h->list);
  if (g_controls_help == h) g_controls_help = nullptr;
  delete h;
  leave_pause_sub_menu();
}

int controller_kind_of_pad(int pad) {
  const PadConfig* c = controller_options(pad);
  // A pad without a configuration gets the kind 0 list.
  if (!c) return 0;
  return help_controller_kind(c->bytes[kPadOptionAnalogue] != 0, c->bytes[kPadOptionKind]);
}

bool figure_of_side(std::uint8_t id, int side) {
  // The id is checked before the lookup, so 0 or a value above 22 belongs to neither side and
  // player_by_id is not called with it.
  return id >= 1 && id <= 22 && (player_by_id(id).team & 1) == side;
}

}  // namespace

const std::uint32_t* help_page_lines(int page, int controller_kind, int* count) {
  switch (page) {
    case 0: {
      // The kind matters for page 0 alone. It is clamped because it indexes both tables.
      const int k = std::clamp(controller_kind, 0, 3);
      *count = kDefendingCount[k];
      return kDefending[k];
    }
    case 1: *count = static_cast<int>(std::size(kAttacking)); return kAttacking;
    case 2: *count = static_cast<int>(std::size(kKeeper)); return kKeeper;
    case 3: *count = static_cast<int>(std::size(kTactics)); return kTactics;
    case 4: *count = static_cast<int>(std::size(kSetPieces)); return kSetPieces;
    case 5: *count = static_cast<int>(std::size(kPauseAndReplay)); return kPauseAndReplay;
    default: *count = 0; return nullptr;
  }
}

std::uint32_t help_page_title(int page) { return page >= 0 && page < kHelpPages ? kPageNames[page] : 0; }

int help_controller_kind(bool analogue, int kind) {
  // The result picks a kDefending row. Rows 1 and 2 use text 7 where 0 and 3 use text 6, and rows
  // 2 and 3 add text 0xD.
  if (analogue) return kind < 3 ? 2 : 1;
  return kind > 2 ? 3 : 0;
}

void help_start_page(std::uint8_t situation, bool side_attacking, bool keeper_kick_pending, int* page, int* first_line) {
  switch (situation) {
    case 0: case 2: case 6: case 9: case 12: case 16: case 18: case 19:
      *page = 4;
      *first_line = -1;
      return;
    case 3: case 24:
      *page = 4;
      *first_line = kThrowInLine;
      return;
    case 4:
      *page = 4;
      *first_line = 0;
      return;
    default:
      *page = keeper_kick_pending || side_attacking ? 1 : 0;
      *first_line = 0;
      return;
  }
}

void lay_out_help_page(ControlsHelp& h, int page, int first_line) {
  // Brings any page number into range, negative ones included: with six pages, -1 becomes 5.
  h.page = (page % kHelpPages + kHelpPages) % kHelpPages;
  // Both counters restart together, since the line offsets point into the buffer that is now
  // overwritten.
  h.total_lines = 0;
  h.buffer_used = 0;
  int n = 0;
  const std::uint32_t* lines = help_page_lines(h.page, h.controller_kind, &n);
  char piece[256];
  for (int i = 0; i < n; ++i) {
    const bool heading = (lines[i] & kHeadingLineBit) != 0;
    const char* s = get_text(lines[i] & ~kHeadingLineBit);
    if (!s) s = "";
    if (heading) {
      if (!add_line(h, s, std::strlen(s), kHelpStyleHeading)) break;
      continue;
    }
    const int count = text_line_count(s, kHelpFont, kHelpLineWidth);
    // A text that fits, or an empty one, is added whole as one line, so it does not pass through
    // the 256-byte piece buffer.
    if (count <= 1) {
      if (!add_line(h, s, std::strlen(s), kHelpStyleLine)) break;
      continue;
    }
    for (int k = 0; k < count; ++k) {
      const char* line = text_line(s, piece, sizeof piece, kHelpFont, k, kHelpLineWidth);
      if (!line || !add_line(h, line, std::strlen(line), kHelpStyleLine)) break;
    }
  }
  if (first_line < 0) {
    int found = 0;
    // Looked up after the page number has been normalised and with the same controller kind, so
    // the count refers to the lines just laid out. If the heading is not on the page, the view
    // starts at the top.
    first_line = line_of_text(h, h.page, kFreeKickHeading, &found);
  }
  h.first_line = first_line;
  set_item_text_id(&h.items[kTitleItem], help_page_title(h.page));
  show_lines(h);
}

int open_controls_help(int, int, int, int) {
  // The pad comes from the menu's current slot, not from the handler arguments, and decides the
  // button names, the controller kind, the side and who may steer the help.
  const int pad = g_menu_pad_slot;
  LayoutFile* layout = find_layout_file(kPauseLayout);
  if (!layout || g_controls_help) {
    SD_call(kSoundMenuRefused);
    return 1;
  }
  SD_call(kSoundMenuDecide);
  enter_pause_sub_menu("controls");
  auto* h = new ControlsHelp{};
  g_controls_help = h;
  build_menu_list(&h->list, h->items, kHelpItems, nullptr, layout, kHelpRows.rows, kHelpItems + 1);
  // Button names in the texts show the buttons of the controller that asks.
  set_button_glyph_style(pad);
  // Must be set before the page is laid out, because it selects the page 0 list.
  h->controller_kind = controller_kind_of_pad(pad);
  const int side = side_of_pad(pad);
  const std::uint8_t owner = g_ball_play.ball_owner;
  const bool keeper_kick = (owner == kKeeperIdSide0 || owner == kKeeperIdSide1) && figure_of_side(owner, side);
  // With the ball loose, the latest toucher stands in for the owner, so a side whose player
  // touched it last still counts as attacking.
  const std::uint8_t toucher = is_player_id(owner) ? owner : g_ball_play.touch_ids[0];
  int page = 0, first = 0;
  help_start_page(get_game_state(1), figure_of_side(toucher, side), keeper_kick, &page, &first);
  lay_out_help_page(*h, page, first);
  const MenuPadFn handlers[6] = {help_confirm, help_cancel, help_up, help_down, help_left, help_right};
  register_pad_handlers(pad, h->handler_ids, handlers, 6);
  h->fade[1] = 1;
  h->task = start_menu_task(help_update, help_exit, h);
  return 1;
}

int help_up(int, int, int, int) {
  ControlsHelp* h = g_controls_help;
  if (!h) return 2;
  if (h->first_line > 0) {
    --h->first_line;
    show_lines(*h);
    SD_call(kSoundMenuCursor);
  }
  return 1;
}

int help_down(int, int, int, int) {
  ControlsHelp* h = g_controls_help;
  if (!h) return 2;
  // When the page is shorter than the window the right side is zero or negative, so nothing moves.
  // The cursor sound is tied to an actual move, here and in help_up.
  if (h->first_line < h->total_lines - kHelpShownLines) {
    ++h->first_line;
    show_lines(*h);
    SD_call(kSoundMenuCursor);
  }
  return 1;
}

int help_left(int, int, int, int) {
  ControlsHelp* h = g_controls_help;
  if (!h) return 2;
  lay_out_help_page(*h, (h->page + kHelpPages - 1) % kHelpPages, 0);
  SD_call(kSoundMenuValue);
  return 1;
}

int help_right(int, int, int, int) {
  ControlsHelp* h = g_controls_help;
  if (!h) return 2;
  lay_out_help_page(*h, (h->page + 1) % kHelpPages, 0);
  SD_call(kSoundMenuValue);
  return 1;
}

namespace {
// Shared by confirm and cancel, which differ in their sound alone. The handlers are released at
// once, while the object stays until the fade ends and help_exit deletes it. With no help open it
// returns 2, as the other handlers do.
int close_help(SoundId sound, std::int32_t id) {
  ControlsHelp* h = g_controls_help;
  if (!h) return 2;
  SD_call(sound);
  release_pad_handlers(h->handler_ids, 6, id);
  h->fade[1] = 255;
  return 3;
}
}  // namespace

int help_confirm(int, int, int, int id) { return close_help(kSoundMenuDecide, id); }
int help_cancel(int, int, int, int id) { return close_help(kSoundMenuBack, id); }

void reset_controls_help() {
  // Works with the help closed too, as deleting null has no effect.
  delete g_controls_help;
  g_controls_help = nullptr;
}
