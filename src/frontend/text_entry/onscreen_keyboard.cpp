// The on-screen keyboard panel.
//
// The grid's cursor is (column, row): column 0 holds the five mode tabs,
// columns 1..15 the 75 keys (key = row x 15 + column - 1; key 74 is Enter;
// in the phrase mode a row is one phrase), column 16 the function buttons
// End, Space, Delete (Back while the text is empty), Mode and Cancel. Pad
// slot 0 becomes entry commands once a frame (pad_to_entry_events); the
// physical keyboard's key events arrive through the same handler
// (text_entry_event), which hides the grid while the keyboard types.
//
// The panel is drawn as text labels: the tabs, keys, function buttons,
// phrases and page number at the grid's cells, the text and its caret in the
// text field above it, and a highlight of the cell under the cursor.
#include "frontend/text_entry/onscreen_keyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/system_values.h"
#include "frontend/layout_items.h"
#include "frontend/text_entry/keyboard_input.h"
#include "frontend/text_entry/text_editor.h"
#include "frontend/text_entry/text_entry.h"
#include "platform/system.h"
#include "shell/console/pad_library.h"
#include "shell/console/pad_records.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/state_nodes.h"
#include "ui2d/message_windows.h"
#include "ui2d/text_banks.h"
#include "ui2d/layouts.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"

namespace {

constexpr char kMode0[kEntryKeys + 1] =
    "ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ+*!\x3F"
    "abcdefghijklmno"
    "pqrstuvwxyz#$%@"
    "0123456789.-_,\x0D";
constexpr char kMode3[kEntryKeys + 1] =
    "\x22'$%&#()*+-=\xD7  "
    "@\xA2\xA3{}<>:;\x5C\xA1\xBF   "
    "\xA9\xAE\xB7[]\xBA\xB9\xB2\xB3_|`^~\xAA"
    "               "
    "              \x0D";
constexpr char kSmallEnglish[kEntryKeys + 1] =
    "abcdefghijklmno"
    "pqrstuvwxyz!\x3F,."
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xF0\xE8\xE9\xEA\xEB\x9C "
    "\xEC\xED\xEE\xEF\xFE\xF1\xF2\xF3\xF4\xF5\xF6\xDF   "
    "\xF9\xFA\xFB\xFC\xFD\xFF @:/~-_ \x0D";
constexpr char kCapitalEnglish[kEntryKeys + 1] =
    "ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ!\x3F,."
    "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xD0\xC8\xC9\xCA\xCB\x8C "
    "\xCC\xCD\xCE\xCF\xDE\xD1\xD2\xD3\xD4\xD5\xD6\xDF   "
    "\xD9\xDA\xDB\xDC\xDD\x9F @:/~-_ \x0D";
constexpr char kSmallFrench[kEntryKeys + 1] =
    "abcdefghijklmno"
    "pqrstuvwxyz!\x3F,."
    "\xE0\xE2\xE3\xE4\xE7\xE8\xE9\xEA\xEB\xEC\xEE\xEF\xF1  "
    "\xF2\xF4\xF5\xF6\xF9\xFB\xFC\xFD\xFF      "
    "@:/~-_'\x22()    \x0D";
constexpr char kCapitalFrench[kEntryKeys + 1] =
    "ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ!\x3F,."
    "\xC0\xC2\xC3\xC4\xC7\xC8\xC9\xCA\xCB\xCC\xCE\xCF\xD1  "
    "\xD2\xD4\xD5\xD6\xD9\xDB\xDC\xDD\x9F      "
    "@:/~-_'\x22()    \x0D";
constexpr char kSmallGerman[kEntryKeys + 1] =
    "abcdefghijklmno"
    "pqrstuvwxyz!\x3F,."
    "\xE0\xE1\xE2\xE4\xE8\xE9\xEA\xEC\xED\xEE\xF2\xF3\xF4\xF6\xDF"
    "\xF9\xFA\xFB\xFC\xFD          "
    "@:/~-_'\x22()    \x0D";
constexpr char kCapitalGerman[kEntryKeys + 1] =
    "ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ!\x3F,."
    "\xC0\xC1\xC2\xC4\xC8\xC9\xCA\xCC\xCD\xCE\xD2\xD3\xD4\xD6 "
    "\xD9\xDA\xDB\xDC\xDD          "
    "@:/~-_'\x22()    \x0D";
constexpr char kSmallItalian[kEntryKeys + 1] =
    "abcdefghijklmno"
    "pqrstuvwxyz!\x3F,."
    "\xE0\xE7\xE8\xE9\xEC\xF2\xF9        "
    "               "
    "@:/~-_'\x22()    \x0D";
constexpr char kCapitalItalian[kEntryKeys + 1] =
    "ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ!\x3F,."
    "\xC0\xC7\xC8\xC9\xCC\xD2\xD9        "
    "               "
    "@:/~-_'\x22()    \x0D";
constexpr char kSmallSpanish[kEntryKeys + 1] =
    "abcdefghijklmno"
    "pqrstuvwxyz!\x3F\xA1\xBF"
    "\xE0\xE1\xE2\xE3\xE4\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1"
    "\xF2\xF3\xF4\xF5\xF6\xF9\xFA\xFB\xFC\xFD\xFF    "
    ",.@:/~-_'\x22()  \x0D";
constexpr char kCapitalSpanish[kEntryKeys + 1] =
    "ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ!\x3F\xA1\xBF"
    "\xC0\xC1\xC2\xC3\xC4\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1"
    "\xD2\xD3\xD4\xD5\xD6\xD9\xDA\xDB\xDC\xDD\x9F    "
    ",.@:/~-_'\x22()  \x0D";

// The small and capital tables by text language.
const char* const kSmall[5] = {kSmallEnglish, kSmallFrench, kSmallGerman, kSmallItalian, kSmallSpanish};
const char* const kCapital[5] = {kCapitalEnglish, kCapitalFrench, kCapitalGerman, kCapitalItalian, kCapitalSpanish};

constexpr std::uint32_t kTabTexts[kEntryModes] = {0x1f6002e, 0x1f6002f, 0x1f60030, 0x1f60003, 0x1f60004};
constexpr std::uint32_t kDefaultTab = 0x1f60032;
constexpr std::uint32_t kPhraseTexts[kPhrasePages * kPhrasesPerPage] = {
    0x206000d, 0x206002f, 0x206003c, 0x206003d, 0x2060019, 0x206000e, 0x206000f, 0x206003e, 0x206003f, 0x206001e};
constexpr std::uint32_t kEndText = 0x1f60006, kSpaceText = 0x1f60007, kDeleteText = 0x6c0041, kBackText = 0x6c0028,
                        kModeText = 0x1f60012, kCancelText = 0x6c006d;
// The button guide's lines (icon, text): choosing and typing on the grid,
// the phrase pages in mode 4, and with the grid put away its end, the
// keyboard and decide.
constexpr MessageTextPair kGridGuide[4] = {{7, 0x1f60026}, {8, 0x1f60025}, {9, 0x1f60010}, {10, 0x1f60011}};
constexpr MessageTextPair kNoGridGuide[3] = {{14, 0x1f60006}, {5, 0x1f6002b}, {5, 0x6c0023}};
constexpr int kGridGuideLines = 2, kPhraseGuideLines = 4;
constexpr std::uint32_t kBlinkPeriod = 500;

// Colours: normal, under the cursor, greyed, and the current mode's tab.
constexpr std::uint8_t kNormal[4] = {255, 255, 255, 255};
constexpr std::uint8_t kHighlight[4] = {255, 255, 0, 255};
constexpr std::uint8_t kGreyed[4] = {128, 128, 128, 255};
constexpr std::uint8_t kCurrentMode[4] = {0, 0, 255, 255};
constexpr std::uint8_t kCaretColour[4] = {255, 255, 0, 255};

// The panel's geometry (2D units): the tab column, the key cells and the
// function column, and where the text field stands above the grid. The
// panel's layout file, when loaded, places the cells, the grid and the text
// field instead.
constexpr float kTabWidth = 64, kCellWidth = 20, kCellHeight = 22, kFieldAbove = 30, kFieldWidth = 300;
constexpr float kGridOrigin[2] = {-216, 70};
constexpr float kFieldAboveAtPlace6 = 24;
constexpr int kPlace6 = 6;

// The panel's assets: its layout file, text bank and texture pack.
constexpr FileId kPanelLayout = 0x10300;
constexpr int kPanelTextBank = 25;
// The panel's texture pack, named by its language text key.
constexpr int kPanelPackKey = 243;
// Sets of the layout: 5 the key cells (an anchor per cell: key k, tab
// 100 + r, function button 200 + r), 6 the text field's frame (part 96 the
// text), 8 the places' positions (grid at n + 1, text field at n + 12).
constexpr int kSetBackground = 0, kSetKeys = 5, kSetField = 6, kSetLegend = 7, kSetPositions = 8;
// The cursor frame's sizes: a tab, a function button, a phrase row, a key.
constexpr int kSetCursorTab = 1, kSetCursorFunction = 2, kSetCursorPhrase = 3, kSetCursorKey = 4;
// The panel's pictures lie on draw layer 3 between the depths of its state
// pair (2501 and 999): the background farthest, the cells and the field
// nearer, the cursor frame nearer still and the labels in front.
constexpr int kPanelLayer = 3;
constexpr float kBackgroundDepth = 2400, kCellsDepth = 2300, kCursorDepth = 1600, kLabelDepth = 1200;
constexpr float kStatePairDepths[2] = {2501.0f, 999.0f};
// The text runs this far into the text field's frame.
constexpr float kFieldTextOffset[2] = {36, 4};
constexpr int kTabAnchor = 100, kFunctionAnchor = 200, kFieldTextPart = 96;
constexpr int kFieldPosition = 12;

// The anchor id of a layout frame, read from the frame that the set shows
// first: its point (2D units, from the frame's origin) and width. False when
// the layout is not loaded or lacks the set or the anchor.
bool panel_anchor(int set, int id, float point[2], float* width = nullptr) {
  const LayoutFile* f = find_layout_file(kPanelLayout);
  if (!f) return false;
  const LayoutData& d = f->data;
  if (set < 0 || static_cast<std::size_t>(set) >= d.sets.size() || d.sets[static_cast<std::size_t>(set)].keys.empty())
    return false;
  const std::size_t frame = d.sets[static_cast<std::size_t>(set)].keys.front().frame;
  if (frame >= d.frames.size()) return false;
  const LayoutFrame& fr = d.frames[frame];
  for (const LayoutAnchor& a : fr.anchors) {
    if (a.id != id) continue;
    point[0] = static_cast<float>(fr.origin[0] + a.x) / 16.0f;
    point[1] = static_cast<float>(fr.origin[1] + a.y) / 16.0f;
    if (width) *width = static_cast<float>(a.width) / 16.0f;
    return true;
  }
  return false;
}

TextEntryState& te() { return g_text_entry; }
bool typing() { return (te().panel_flags & kPanelTyping) != 0; }
bool grid_active() { return (te().panel_flags & kPanelGridActive) != 0; }
int language() {
  const std::uint32_t l = get_system_value(1);
  return l <= 4 ? static_cast<int>(l) : 0;
}

const char* text_or(std::uint32_t id, const char* fallback) {
  const char* s = get_text(id);
  return s && s[0] ? s : fallback;
}

TextLabel*& label(int i) { return te().labels[i]; }

void place_panels();
void place_cursor_frame();
void show_panel(int set, bool on);

}  // namespace

void entry_cell_position(int column, int row, float out[2]) {
  const TextEntryState& t = te();
  const int anchor = column == 0                ? kTabAnchor + row
                     : column == kFunctionColumn ? kFunctionAnchor + row
                                                 : row * kKeyColumns + column - 1;
  float at[2];
  if (row >= 0 && row < kGridRows && column >= 0 && column <= kFunctionColumn && panel_anchor(kSetKeys, anchor, at)) {
    out[0] = t.grid_x + at[0];
    out[1] = t.grid_y + at[1];
    return;
  }
  float x = t.grid_x;
  if (column >= 1) x += kTabWidth + static_cast<float>(column - 1) * kCellWidth;
  if (column == kFunctionColumn) x = t.grid_x + kTabWidth + kKeyColumns * kCellWidth + 8;
  out[0] = x;
  out[1] = t.grid_y + static_cast<float>(row) * kCellHeight;
}

namespace {

void cell_position(int column, int row, float out[2]) { entry_cell_position(column, row, out); }

// The label of the cell at (column, row).
TextLabel* cell_label(int column, int row) {
  if (column == 0) return label(kLabelTabs + row);
  if (column == kFunctionColumn) return label(kLabelFunctions + row);
  if (te().mode == kPhraseMode) return label(kLabelPhrases + row);
  return label(kLabelKeys + row * kKeyColumns + column - 1);
}

bool mode_disabled(int m) { return (te().disabled_modes >> m) & 1; }

// The key string of key k in the current mode (Windows-1252, one byte).
void key_string(int k, char out[2]) {
  out[0] = 0;
  out[1] = 0;
  const TextEntryState& t = te();
  if (t.mode < 0 || t.mode > 3 || !t.tables[t.mode] || k < 0 || k >= kEntryKeys) return;
  out[0] = t.tables[t.mode][k];
}

void colour_cell(int column, int row, bool highlighted) {
  TextLabel* l = cell_label(column, row);
  if (!l) return;
  const std::uint8_t* c = kNormal;
  if (column == 0) {
    if (row == te().mode) c = kCurrentMode;
    else if (mode_disabled(row) || ((te().entry_flags & kEntryModeLock) && !(row == kPhraseMode && te().has_default)))
      c = kGreyed;
  }
  if (column == kFunctionColumn && ((row == 1 && te().kind != kEntryGeneral) ||
                                    (row == 3 && (te().entry_flags & kEntryModeLock))))
    c = kGreyed;
  if (highlighted) c = kHighlight;
  set_text_colour(l, c);
}

void highlight_cursor() {
  TextEntryState& t = te();
  colour_cell(t.column, t.row, grid_active());
  if (t.cursor_label) {
    float p[2];
    cell_position(t.column, t.row, p);
    set_text_position(t.cursor_label, p[0] - 8, p[1]);
    set_text_visible(t.cursor_label, grid_active() ? 1 : 0);
  }
  place_cursor_frame();
}

void recolour_all() {
  for (int r = 0; r < kGridRows; ++r) {
    colour_cell(0, r, false);
    colour_cell(kFunctionColumn, r, false);
    if (te().mode == kPhraseMode) colour_cell(1, r, false);
    else
      for (int c = 1; c <= kKeyColumns; ++c) colour_cell(c, r, false);
  }
  highlight_cursor();
}

void show_mode_keys() {
  TextEntryState& t = te();
  const bool phrases = t.mode == kPhraseMode;
  const bool shown = grid_active();
  for (int k = 0; k < kEntryKeys; ++k) {
    TextLabel* l = label(kLabelKeys + k);
    if (!l) continue;
    char one[2];
    key_string(k, one);
    char utf8[8] = " ";
    if (!t.disabled_keys[k] && one[0]) cp1252_to_utf8(one, utf8, sizeof utf8);
    if (!utf8[0]) std::strcpy(utf8, " ");
    set_text_string(l, utf8);
    set_text_visible(l, shown && !phrases ? 1 : 0);
  }
  for (int p = 0; p < kPhrasesPerPage; ++p) {
    TextLabel* l = label(kLabelPhrases + p);
    if (!l) continue;
    set_text_string(l, phrase_text(t.phrase_page * kPhrasesPerPage + p)[0] ? phrase_text(t.phrase_page * kPhrasesPerPage + p) : " ");
    set_text_visible(l, shown && phrases ? 1 : 0);
  }
  if (TextLabel* l = label(kLabelPage)) {
    char page[16];
    std::snprintf(page, sizeof page, "%d", t.phrase_page + 1);
    set_text_string(l, page);
    set_text_visible(l, shown && phrases && !typing() ? 1 : 0);
  }
  recolour_all();
}

void set_grid_visible(bool on) {
  for (int i = 0; i < kEntryLabels; ++i) {
    if (i >= kLabelLegend && i < kLabelFunctions) continue;
    if (TextLabel* l = label(i)) set_text_visible(l, on ? 1 : 0);
  }
  if (on) show_mode_keys();
  if (te().cursor_label) set_text_visible(te().cursor_label, on ? 1 : 0);
  show_panel(kSetBackground, on);
  show_panel(kSetKeys, on);
  show_panel(kSetLegend, false);
  place_cursor_frame();
}

void build_text_entry_widgets() {
  TextEntryState& t = te();
  // A label takes its place and depth from three values.
  static const float kOrigin[3] = {0, 0, kLabelDepth};
  const auto made = [](TextLabel* l) {
    if (!l) return l;
    set_text_layer(l, kPanelLayer);
    set_text_visible(l, 0);
    return l;
  };
  for (int i = 0; i < kEntryLabels; ++i) {
    if (i >= kLabelLegend && i < kLabelFunctions) continue;
    if (!t.labels[i]) t.labels[i] = made(create_text_label(kEntryFont, kOrigin, " "));
    if (t.labels[i]) set_text_visible(t.labels[i], 0);
  }
  if (!t.text_label) t.text_label = made(create_text_label(kEntryFont, kOrigin, " "));
  if (!t.caret_label) t.caret_label = made(create_text_label(kEntryFont, kOrigin, "|"));
  if (!t.cursor_label) t.cursor_label = made(create_text_label(kEntryFont, kOrigin, ">"));
  if (t.caret_label) set_text_colour(t.caret_label, kCaretColour);
  for (TextLabel* l : {t.text_label, t.caret_label, t.cursor_label})
    if (l) set_text_visible(l, 0);
  // The pictures: one hidden instance of each set of the layout file.
  if (LayoutFile* file = find_layout_file(kPanelLayout)) {
    for (int set = 0; set < kEntryPanelLayouts; ++set) {
      if (t.panels[set]) continue;
      t.panels[set] = create_layout_item(file, set, 0, 0, 0, 0);
      set_layout_layer(t.panels[set], kPanelLayer);
    }
  }
  place_panels();
}

void place_panels() {
  TextEntryState& t = te();
  const auto at = [&t](int set, float x, float y, float depth) {
    const float p[3] = {x, y, depth};
    set_layout_position(t.panels[set], p);
  };
  at(kSetBackground, t.grid_x, t.grid_y, kBackgroundDepth);
  at(kSetKeys, t.grid_x, t.grid_y, kCellsDepth);
  at(kSetLegend, t.grid_x, t.grid_y, kCellsDepth);
  at(kSetField, t.field_x - kFieldTextOffset[0], t.field_y - kFieldTextOffset[1], kCellsDepth);
  place_cursor_frame();
}

void place_cursor_frame() {
  TextEntryState& t = te();
  const int shown = !grid_active()                    ? -1
                    : t.column == 0                   ? kSetCursorTab
                    : t.column == kFunctionColumn     ? kSetCursorFunction
                    : t.mode == kPhraseMode           ? kSetCursorPhrase
                                                      : kSetCursorKey;
  float p[2];
  cell_position(t.mode == kPhraseMode && t.column > 0 && t.column < kFunctionColumn ? 1 : t.column, t.row, p);
  for (int set = kSetCursorTab; set <= kSetCursorKey; ++set) {
    LayoutInstance* in = t.panels[set];
    if (!in) continue;
    set_layout_visible(in, set == shown ? 1 : 0);
    const float at[3] = {p[0], p[1], kCursorDepth};
    if (set == shown) set_layout_position(in, at);
  }
}

void show_panel(int set, bool on) {
  if (LayoutInstance* in = te().panels[set]) set_layout_visible(in, on ? 1 : 0);
}

void place_grid_labels() {
  for (int r = 0; r < kGridRows; ++r) {
    float p[2];
    cell_position(0, r, p);
    if (TextLabel* l = label(kLabelTabs + r)) set_text_position(l, p[0], p[1]);
    cell_position(kFunctionColumn, r, p);
    if (TextLabel* l = label(kLabelFunctions + r)) set_text_position(l, p[0], p[1]);
    cell_position(1, r, p);
    if (TextLabel* l = label(kLabelPhrases + r)) set_text_position(l, p[0], p[1]);
    for (int c = 1; c <= kKeyColumns; ++c) {
      cell_position(c, r, p);
      if (TextLabel* l = label(kLabelKeys + r * kKeyColumns + c - 1)) set_text_position(l, p[0], p[1]);
    }
  }
  float p[2];
  cell_position(kFunctionColumn, kGridRows, p);
  if (TextLabel* l = label(kLabelPage)) set_text_position(l, p[0], p[1]);
}

void tab_texts() {
  for (int m = 0; m < kEntryModes; ++m) {
    TextLabel* l = label(kLabelTabs + m);
    if (!l) continue;
    const std::uint32_t id = m == kPhraseMode && te().has_default ? kDefaultTab : kTabTexts[m];
    static const char* const kFallback[kEntryModes] = {"ABC", "abc", "\xC3\x80\xC3\x81", "#$%", "..."};
    set_text_string(l, text_or(id, kFallback[m]));
  }
}

void grid_move(int dc, int dr) {
  TextEntryState& t = te();
  if (typing()) return;
  colour_cell(t.column, t.row, false);
  if (dr != 0) t.row = (t.row + dr + kGridRows) % kGridRows;
  if (dc != 0) {
    if (t.mode == kPhraseMode) {
      static constexpr int kRight[kGridColumns] = {1, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 0};
      static constexpr int kLeft[kGridColumns] = {16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
      t.column = dc > 0 ? kRight[t.column] : kLeft[t.column];
    } else {
      t.column = (t.column + dc + kGridColumns) % kGridColumns;
    }
  }
  SD_call(kSoundEntryCursor);
  highlight_cursor();
}

void next_phrase_page(int) {
  TextEntryState& t = te();
  if (t.mode != kPhraseMode || !grid_active() || typing()) return;
  t.phrase_page = 1 - t.phrase_page;
  show_mode_keys();
  SD_call(kSoundMenuValue);
}

void restart_blink() {
  TextEntryState& t = te();
  if (!(t.panel_flags & kPanelBlinking)) return;
  t.blink_time = plat::time_get_time();
  t.caret_shown = 1;
  if (t.caret_label) set_text_visible(t.caret_label, 1);
}

void disable_kind_keys(int kind) {
  TextEntryState& t = te();
  auto off = [&t](int from, int to) {
    for (int k = from; k <= to; ++k) t.disabled_keys[k] = 1;
  };
  if (kind == kEntryFileName) off(26, 29), off(56, 59), off(73, 73);
  else if (kind == kEntryAddress) off(73, 73);
  else if (kind == 5 || kind == 6 || kind == 7) off(57, 59), off(71, 73);
}

}  // namespace

char key_table_char(int mode, int lang, int key) {
  if (key < 0 || key >= kEntryKeys) return 0;
  const int l = lang >= 0 && lang <= 4 ? lang : 0;
  switch (mode) {
    case 0: return kMode0[key];
    case 1: return kSmall[l][key];
    case 2: return kCapital[l][key];
    case 3: return kMode3[key];
    default: return 0;
  }
}

const char* phrase_text(int n) {
  if (n < 0 || n >= kPhrasePages * kPhrasesPerPage) return "";
  const char* s = get_text(kPhraseTexts[n]);
  return s ? s : "";
}

bool load_text_entry_assets() {
  // Step 0 asks for the panel's layout and its text bank; step 1 waits
  // until the loads are through (a file that cannot arrive ends its load
  // with an error, so the wait is bounded).
  TextEntryState& t = te();
  if (t.asset_step == 0) {
    const FileId pack = language_key_file(kPanelPackKey);
    if (!find_texture_pack(pack)) load_texture_pack_default(pack);
    if (!find_layout_file(kPanelLayout)) load_layout_file_default(kPanelLayout);
    load_language_bank(kPanelTextBank);
    t.asset_step = 1;
    return false;
  }
  if (!loads_idle()) return false;
  t.asset_step = 0;
  return true;
}

void unload_text_entry_assets() {
  free_texture_pack(language_key_file(kPanelPackKey));
  free_layout_file(kPanelLayout);
  unload_language_bank(kPanelTextBank);
  te().asset_step = 0;
}
void reset_asset_step() { te().asset_step = 0; }

void reset_text_entry() {
  TextEntryState& t = te();
  const std::uint8_t kana = t.entry_flags & kEntryKanaInput;
  TextLabel* labels[kEntryLabels];
  std::copy(std::begin(t.labels), std::end(t.labels), labels);
  TextLabel* text = t.text_label;
  TextLabel* caret = t.caret_label;
  TextLabel* cursor = t.cursor_label;
  LayoutInstance* panels[kEntryPanelLayouts];
  std::copy(std::begin(t.panels), std::end(t.panels), panels);
  const std::int32_t step = t.asset_step;
  t = TextEntryState{};
  std::copy(std::begin(labels), std::end(labels), t.labels);
  std::copy(std::begin(panels), std::end(panels), t.panels);
  t.text_label = text;
  t.caret_label = caret;
  t.cursor_label = cursor;
  t.asset_step = step;
  t.entry_flags = kana;
  t.blink_time = plat::time_get_time();
  const int l = language();
  t.tables[0] = kMode0;
  t.tables[1] = kSmall[l];
  t.tables[2] = kCapital[l];
  t.tables[3] = kMode3;
  build_text_entry_widgets();
  t.panel_flags |= kPanelBuilt;
}

void set_text_field_origin(float x, float y) {
  TextEntryState& t = te();
  t.field_x = x + kFieldTextOffset[0];
  t.field_y = y + kFieldTextOffset[1];
  float at[2], width = 0;
  t.field_width = panel_anchor(kSetField, kFieldTextPart, at, &width) && width > 0 ? width : kFieldWidth;
  t.placed = 1;
  place_panels();
}

void place_text_entry(int n) {
  TextEntryState& t = te();
  // The grid stands at position n + 1 of the layout and the text field at
  // n + 12, or at place 6 just above the grid.
  float grid[2] = {kGridOrigin[0], kGridOrigin[1]};
  float field[2] = {kGridOrigin[0], kGridOrigin[1] - kFieldAbove};
  const bool placed = panel_anchor(kSetPositions, n + 1, grid);
  if (!panel_anchor(kSetPositions, n + kFieldPosition, field) && placed) {
    field[0] = grid[0];
    field[1] = grid[1] - kFieldAbove;
  }
  if (n == kPlace6) {
    field[0] = grid[0];
    field[1] = grid[1] - kFieldAboveAtPlace6;
  }
  t.grid_x = grid[0];
  t.grid_y = grid[1];
  place_grid_labels();
  set_text_field_origin(field[0], field[1]);
}

int select_entry_mode(int m) {
  TextEntryState& t = te();
  if (m < 0 || m >= kEntryModes) return 0;
  if ((t.entry_flags & kEntryModeLock) || mode_disabled(m)) return 0;
  const bool low_old = t.mode <= 1, low_new = m <= 1;
  if (m != t.mode && low_old != low_new) {
    t.entry_flags = 0;
    colour_cell(t.column, t.row, false);
  }
  t.mode = m;
  if (m == kPhraseMode && t.column != 0 && t.column != kFunctionColumn) t.column = 1;
  show_mode_keys();
  show_entry_guide();
  return 1;
}

void next_entry_mode() {
  TextEntryState& t = te();
  if (typing()) return;
  if (t.entry_flags & kEntryModeLock) {
    SD_call(kSoundMenuRefused);
    return;
  }
  const int count = t.has_default ? 4 : kEntryModes;
  int m = t.mode;
  for (int i = 0; i < kEntryModes; ++i) {
    m = (m + 1) % count;
    if (!mode_disabled(m)) break;
  }
  select_entry_mode(m);
  highlight_cursor();
  SD_call(kSoundMenuValue);
}

void set_kana_input(int on) {
  TextEntryState& t = te();
  if (on) t.entry_flags |= kEntryKanaInput;
  else t.entry_flags &= static_cast<std::uint8_t>(~kEntryKanaInput);
}

void set_disabled_modes(int mask) {
  te().disabled_modes = static_cast<std::uint8_t>(mask & 0x1F);
  if (te().panel_flags & kPanelOpen) recolour_all();
}

void update_function_labels() {
  static const char* const kFallback[kGridRows] = {"End", "Space", "Delete", "Mode", "Cancel"};
  const TextEntryState& t = te();
  const std::uint32_t ids[kGridRows] = {kEndText, kSpaceText, t.buffer[0] ? kDeleteText : kBackText, kModeText,
                                       t.placed ? kBackText : kCancelText};
  for (int r = 0; r < kGridRows; ++r) {
    TextLabel* l = label(kLabelFunctions + r);
    if (!l) continue;
    const char* fallback = r == 2 && !t.buffer[0] ? "Back" : r == 4 && t.placed ? "Back" : kFallback[r];
    set_text_string(l, text_or(ids[r], fallback));
  }
}

void show_entry_guide() {
  const TextEntryState& t = te();
  if (!(t.panel_flags & kPanelOpen) || !(t.panel_flags & kPanelBuilt) || typing()) return;
  if (grid_active()) show_message_texts(kGridGuide, t.mode == kPhraseMode ? kPhraseGuideLines : kGridGuideLines);
  else show_message_texts(kNoGridGuide, static_cast<int>(std::size(kNoGridGuide)));
}

void show_key_grid(int) {
  TextEntryState& t = te();
  t.panel_flags &= static_cast<std::uint8_t>(~kPanelTyping);
  t.panel_flags |= kPanelGridActive;
  t.column = 1;
  t.row = 0;
  update_function_labels();
  set_grid_visible(true);
  show_entry_guide();
}

void hide_key_grid() {
  TextEntryState& t = te();
  t.panel_flags &= static_cast<std::uint8_t>(~kPanelGridActive);
  set_grid_visible(false);
  close_message_windows();
}

void open_text_entry(int lock, int kind, int mask, int max_bytes, int max_chars, int min_chars,
                     const char* default_text) {
  TextEntryState& t = te();
  t.max_chars = max_chars;
  t.min_chars = min_chars;
  t.has_default = default_text != nullptr;
  std::snprintf(t.default_text, sizeof t.default_text, "%s", default_text ? default_text : "");
  t.multi_line = 0;
  tab_texts();
  // start_text_entry
  clear_dead_key();
  set_key_event_handler(text_entry_event);
  t.panel_flags |= kPanelOpen;
  t.max_bytes = max_bytes;
  t.entry_flags = static_cast<std::uint8_t>((t.entry_flags & kEntryKanaInput) | (lock ? kEntryModeLock : 0) |
                                            (mask ? kEntryMaskedDisplay : 0));
  std::fill(std::begin(t.disabled_keys), std::end(t.disabled_keys), 0);
  t.result = kEntryRunning;
  t.kind = kind;
  disable_kind_keys(kind);
  if (keyboard_is_controller0()) {
    t.panel_flags |= kPanelTyping;
    hide_key_grid();
  } else {
    show_key_grid(lock);
  }
  for (TextLabel* l : {t.text_label, t.caret_label})
    if (l) set_text_visible(l, 1);
  show_panel(kSetField, t.placed != 0);
  t.column = 1;
  t.row = 0;
  highlight_cursor();
  refresh_entry_caret();
  t.panel_flags |= kPanelBlinking;
  restart_blink();
  if (!t.state_pair) t.state_pair = create_state_pair(kStatePairDepths[0], kStatePairDepths[1]);
  set_state_pair_layer(t.state_pair, kPanelLayer);
}

void pad_to_entry_events() {
  struct Row {
    std::uint32_t bits;
    int input_bit;  // -1 none
    bool on_repeat;
    int command;
  };
  static constexpr Row kRows[] = {
      {PAD_UP, kLeftStickUp, true, kCmdGridUp},       {PAD_DOWN, kLeftStickDown, true, kCmdGridDown},
      {PAD_LEFT, kLeftStickLeft, true, kCmdGridLeft}, {PAD_RIGHT, kLeftStickRight, true, kCmdGridRight},
      {0x200, -1, false, kCmdNextPage},               {0x800, -1, true, kCmdCursorRight},
      {0x400, -1, true, kCmdCursorLeft},              {0x100, -1, false, kCmdPreviousPage},
      {0x1, -1, false, kCmdNothing},                  {0x8, -1, false, kCmdConfirm},
      {0x4000, -1, false, kCmdPress},                 {0x1000, -1, false, kCmdBack},
      {0x8000, -1, false, kCmdNextMode},              {0x2000, -1, false, kCmdSpace},
  };
  const std::uint32_t pressed = pad_pressed(0), repeat = pad_repeat(0);
  int command = 0, is_repeat = 0;
  bool right_fired = false;
  for (const Row& r : kRows) {
    if (r.command == kCmdCursorLeft && right_fired) continue;  // right wins over left
    bool fired = false, fresh = false;
    if (r.on_repeat) {
      fired = (repeat & r.bits) != 0 || (r.input_bit >= 0 && pad_input_repeat_bit(0, r.input_bit));
      fresh = (pressed & r.bits) != 0 || (r.input_bit >= 0 && pad_input_pressed_bit(0, r.input_bit));
    } else {
      fired = fresh = (pressed & r.bits) != 0;
    }
    if (!fired) continue;
    if (r.command == kCmdCursorRight) right_fired = true;
    command = r.command;
    is_repeat = fresh ? 0 : 1;
  }
  if (command) send_key_event(command, 0, is_repeat);
}

int poll_text_entry() {
  TextEntryState& t = te();
  poll_key_repeat(1);
  pad_to_entry_events();
  if (t.panel_flags & kPanelBlinking) {
    const std::uint32_t now = plat::time_get_time();
    if (now - t.blink_time > kBlinkPeriod) {
      t.blink_time = now;
      t.caret_shown = !t.caret_shown;
      if (t.caret_label) set_text_visible(t.caret_label, t.caret_shown);
    }
  }
  return t.result;
}

void confirm_text_entry() {
  if (typing()) return;
  te().result = kEntryConfirmed;
  if (end_text_entry() == 0) SD_call(kSoundMenuDecide);
}

void press_grid_key() {
  TextEntryState& t = te();
  if (!grid_active()) {
    show_key_grid(t.entry_flags & kEntryModeLock);
    highlight_cursor();
    SD_call(kSoundMenuDecide);
    return;
  }
  if (t.column == 0) {
    const int m = t.row;
    bool refused = mode_disabled(m);
    if ((t.entry_flags & kEntryModeLock) && m != t.mode && !(m == kPhraseMode && t.has_default)) refused = true;
    if (refused) {
      SD_call(kSoundMenuRefused);
      return;
    }
    if (m == kPhraseMode && t.has_default) {
      set_entry_text(t.default_text);
      refresh_entry_caret();
      restart_blink();
    } else {
      select_entry_mode(m);
    }
    SD_call(kSoundMenuDecide);
    return;
  }
  if (t.column == kFunctionColumn) {
    switch (t.row) {
      case 0: confirm_text_entry(); return;
      case 1:
        if (insert_space() == 0) SD_call(kSoundEntryTyped);
        return;
      case 2: delete_or_cancel(); SD_call(kSoundMenuDecide); return;
      case 3: next_entry_mode(); return;
      default: t.result = kEntryCancelled; SD_call(kSoundMenuDecide); return;
    }
  }
  if (t.mode == kPhraseMode) {
    if (insert_entry_text(phrase_text(t.phrase_page * kPhrasesPerPage + t.row)) == 0) SD_call(kSoundEntryTyped);
    return;
  }
  const int k = t.row * kKeyColumns + t.column - 1;
  if (t.disabled_keys[k]) {
    SD_call(kSoundMenuRefused);
    return;
  }
  if (k == kEnterKey) {
    if (end_text_entry() == 0) SD_call(kSoundMenuDecide);
    return;
  }
  char one[2];
  key_string(k, one);
  char utf8[8];
  cp1252_to_utf8(one, utf8, sizeof utf8);
  if (insert_entry_text(utf8) == 0) SD_call(kSoundEntryTyped);
}

int text_entry_event(int code, int argument, int repeat) {
  TextEntryState& t = te();
  switch (code) {
    case kKeyDownAlt:
    case kKeyDown:
      if (!repeat) std::fill(std::begin(t.latches), std::end(t.latches), 0);
      if (t.mode == 3) select_entry_mode(2);
      else if (t.mode == kPhraseMode) select_entry_mode(0);
      t.panel_flags |= kPanelTyping;
      hide_key_grid();
      handle_text_key(argument, repeat);
      restart_blink();
      return 1;
    case kCmdGridUp: if (!repeat) t.latches[kLatchUp] = 0; grid_move(0, -1); return 1;
    case kCmdGridLeft: if (!repeat) t.latches[kLatchLeft] = 0; grid_move(-1, 0); return 1;
    case kCmdGridDown: if (!repeat) t.latches[kLatchDown] = 0; grid_move(0, 1); return 1;
    case kCmdGridRight: if (!repeat) t.latches[kLatchRight] = 0; grid_move(1, 0); return 1;
    case kCmdSpace:
      if (!typing() && insert_space() == 0) SD_call(kSoundEntryTyped);
      return 1;
    case kCmdNextMode: next_entry_mode(); return 1;
    case kCmdBack: back_key(); return 1;
    case kCmdPress:
      t.latches[kLatchLeft] = t.latches[kLatchRight] = 0;
      press_grid_key();
      return 1;
    case kCmdCursorRight:
      if (!repeat) t.latches[kLatchRight] = 0;
      if (!typing()) cursor_right();
      return 1;
    case kCmdCursorLeft:
      if (!repeat) t.latches[kLatchLeft] = 0;
      if (!typing()) cursor_left();
      return 1;
    case kCmdNextPage:
    case kCmdPreviousPage: next_phrase_page(code); return 1;
    case kCmdConfirm: confirm_text_entry(); return 1;
    default: return 0;
  }
}

void close_text_entry() {
  TextEntryState& t = te();
  t.panel_flags &= static_cast<std::uint8_t>(~(kPanelOpen | kPanelBlinking));
  t.entry_flags &= static_cast<std::uint8_t>(~kEntryModeLock);
  hide_key_grid();
  for (TextLabel* l : {t.text_label, t.caret_label, t.cursor_label})
    if (l) set_text_visible(l, 0);
  show_panel(kSetField, false);
  show_panel(kSetLegend, false);
  if (t.state_pair) free_state_pair(t.state_pair);
  t.state_pair = nullptr;
}

void destroy_text_entry() {
  TextEntryState& t = te();
  close_text_entry();
  t.field_x = t.field_y = t.field_width = 0;
  t.placed = 0;
  for (TextLabel*& l : t.labels) {
    if (l) free_text_label(l);
    l = nullptr;
  }
  for (TextLabel** l : {&t.text_label, &t.caret_label, &t.cursor_label}) {
    if (*l) free_text_label(*l);
    *l = nullptr;
  }
  for (LayoutInstance*& in : t.panels) in = free_layout_item(in);
  t.panel_flags = 0;
  set_key_event_handler(nullptr);
}

void reset_text_entry_state() {
  g_text_entry = TextEntryState{};
  reset_keyboard_input();
}
