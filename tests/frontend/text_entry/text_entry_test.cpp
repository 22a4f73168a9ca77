// The text entry without its panel on screen: the editor's limits and
// cursor, the keyboard's layouts with their dead keys, the key repeat and
// the message budget, and the pad's path through the on-screen keyboard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/text_entry/keyboard_input.h"
#include "frontend/text_entry/onscreen_keyboard.h"
#include "frontend/text_entry/text_editor.h"
#include "frontend/text_entry/text_entry.h"
#include "platform/key_places.h"
#include "platform/system.h"
#include "platform/win.h"
#include "shell/console/pad_library.h"
#include "ui2d/layouts.h"
#include "writers/demo_competition.h"

namespace {

constexpr std::uint32_t kDown = 0x100, kUp = 0x101;

class TextEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_text_entry_state();
    plat::reset_key_states();
    g_text_entry.max_bytes = 45;
    g_text_entry.max_chars = 15;
    g_text_entry.min_chars = 1;
    g_text_entry.mode = 0;
    g_keyboard_input.glyph_test_off = 1;
    set_key_modifier_override({0, 0, 0, 0, 1});
  }
  void TearDown() override {
    reset_text_entry_state();
    plat::set_clock_override(nullptr);
  }
  static std::string text() { return g_text_entry.buffer; }
  static void key(int layout, int vk, bool shift = false, bool caps = false) {
    g_keyboard_input.layout_override = layout;
    set_key_modifier_override({shift ? 1 : 0, 0, 0, caps ? 1 : 0, 1});
    handle_text_key(vk, 0);
  }
};

TEST_F(TextEntryTest, TheNameLimitsHoldByCharactersAndByBytes) {
  for (int i = 0; i < 15; ++i) EXPECT_EQ(insert_entry_text("a"), 0);
  EXPECT_EQ(insert_entry_text("a"), -1);
  EXPECT_EQ(text(), std::string(15, 'a'));

  set_entry_text("");
  for (int i = 0; i < 15; ++i) EXPECT_EQ(insert_entry_text("\xE2\x82\xAC"), 0);  // fifteen euro signs: 45 bytes
  EXPECT_EQ(std::strlen(g_text_entry.buffer), 45u);
  EXPECT_EQ(insert_entry_text("a"), -1);

  // Only two bytes left: a three-byte character does not fit, a partly
  // fitting text keeps its whole leading characters.
  set_entry_text("");
  g_text_entry.max_chars = 0;
  for (int i = 0; i < 43; ++i) insert_entry_text("b");
  EXPECT_EQ(insert_entry_text("\xE2\x82\xAC"), -1);
  EXPECT_EQ(insert_entry_text("c\xE2\x82\xAC"), 0);
  EXPECT_EQ(std::strlen(g_text_entry.buffer), 44u);
}

TEST_F(TextEntryTest, OwnerLimitsNeverOverrunTheBuffer) {
  g_text_entry.max_bytes = 0;  // no byte limit of the owner's
  g_text_entry.max_chars = 0;
  const std::string long_text(3000, 'x');
  set_entry_text(long_text.c_str());
  EXPECT_EQ(std::strlen(g_text_entry.buffer), static_cast<std::size_t>(kEntryTextMax));
  EXPECT_EQ(insert_entry_text("y"), -1);
  // A copy out is cut at a whole character and always terminated.
  set_entry_text("ab\xC3\xA9");
  char out[4];
  get_entry_text(out, sizeof out);
  EXPECT_STREQ(out, "ab");
}

TEST_F(TextEntryTest, ConfirmNeedsTheMinimumAndBackOnEmptyCancels) {
  EXPECT_EQ(end_text_entry(), -1);
  EXPECT_EQ(g_text_entry.result, kEntryRunning);
  insert_entry_text("z");
  EXPECT_EQ(end_text_entry(), 0);
  EXPECT_EQ(g_text_entry.result, kEntryConfirmed);
  set_entry_text("");
  g_text_entry.result = kEntryRunning;
  back_key();
  EXPECT_EQ(g_text_entry.result, kEntryCancelled);
}

TEST_F(TextEntryTest, CursorMovesByCharactersAndDeletesWholeOnes) {
  set_entry_text("a\xC3\xA9z");
  EXPECT_EQ(g_text_entry.cursor, 3);
  cursor_left();
  delete_before_cursor();
  EXPECT_EQ(text(), "az");
  EXPECT_EQ(g_text_entry.cursor, 1);
  cursor_home();
  cursor_left();  // at the start: refused once, and the latch holds
  EXPECT_EQ(g_text_entry.latches[kLatchLeft], 1);
  delete_at_cursor(0);
  EXPECT_EQ(text(), "z");
}

TEST_F(TextEntryTest, GermanDeadKeysCombineOrTypeTheAccentAlone) {
  struct Case {
    int second_key;
    bool shift, caps;
    const char* typed;
  };
  // ^ is key 220 on the German layout, ¨ comes from the French 221 with Shift.
  const Case cases[] = {
      {'E', false, false, "\xC3\xAA"},   // ê
      {'E', true, false, "\xC3\x8A"},    // Ê
      {'X', false, false, "^x"},
      {' ', false, false, "^"},
  };
  for (const Case& c : cases) {
    set_entry_text("");
    key(kLayoutGerman, 220);
    EXPECT_EQ(text(), "") << "the accent waits for its letter";
    key(kLayoutGerman, c.second_key, c.shift, c.caps);
    EXPECT_EQ(text(), c.typed) << c.second_key;
  }
  // ^ then Backspace deletes the character before the cursor and types no accent.
  set_entry_text("ab");
  key(kLayoutGerman, 220);
  key(kLayoutGerman, 8);
  EXPECT_EQ(text(), "a");
  key(kLayoutGerman, 'Q');
  EXPECT_EQ(text(), "aq");
}

TEST_F(TextEntryTest, DiaeresisWithYNeedsALowerCaseResult) {
  key(kLayoutFrench, 221, true);  // dead ¨
  key(kLayoutFrench, 'Y');        // Shift and Caps Lock agree: ÿ
  EXPECT_EQ(text(), "\xC3\xBF");
  set_entry_text("");
  key(kLayoutFrench, 221, true);
  key(kLayoutFrench, 'Y', true);  // Shift alone: ¨ then Y
  EXPECT_EQ(text(), "\xC2\xA8Y");
}

TEST_F(TextEntryTest, LayoutCharactersAndTheFullWidthPound) {
  key(kLayoutUk, '3', true);
  EXPECT_EQ(text(), "\xEF\xBF\xA1");  // U+FFE1
  set_entry_text("");
  key(kLayoutUs, '2', true);
  key(kLayoutFrench, '2');
  key(kLayoutGerman, 'Z');
  key(kLayoutSpanish, 192);
  EXPECT_EQ(text(), "@\xC3\xA9z\xC3\xB1");  // @ é z ñ
  // The keypad types digits only with Num Lock on.
  set_entry_text("");
  set_key_modifier_override({0, 0, 0, 0, 0});
  handle_text_key(97, 0);
  set_key_modifier_override({0, 0, 0, 0, 1});
  handle_text_key(97, 0);
  EXPECT_EQ(text(), "1");
  EXPECT_EQ(keyboard_layout_of_language(0x0809), kLayoutUk);
  EXPECT_EQ(keyboard_layout_of_language(0x0409), kLayoutUs);
  EXPECT_EQ(keyboard_layout_of_language(0x0407), kLayoutGerman);
}

// The platform's key table gives each place on a keyboard the code that
// the keyboard of its language gives it, so the key that carries a
// character on that keyboard types it: the key right of L is ö on a
// German keyboard, M on a French one, ; on a US one.
TEST_F(TextEntryTest, EachKeyboardsKeysTypeTheCharactersPrintedOnThem) {
  namespace kp = plat::key_place;
  struct Row {
    std::uint32_t language;
    int layout;
    std::uint32_t place;
    bool shift;
    int character;  // the layout's byte (Windows-1252)
  };
  const Row rows[] = {
      {0x0409, kLayoutUs, kp::kSemicolon, false, ';'},    {0x0409, kLayoutUs, kp::kApostrophe, true, '"'},
      {0x0409, kLayoutUs, kp::kGrave, false, '`'},         {0x0409, kLayoutUs, kp::kY, false, 'Y'},
      {0x0809, kLayoutUk, kp::kApostrophe, true, '@'},     {0x0809, kLayoutUk, kp::kNonUsHash, false, '#'},
      {0x0809, kLayoutUk, kp::kBackslash, true, '~'},      {0x0809, kLayoutUk, kp::kGrave, false, '`'},
      {0x0809, kLayoutUk, kp::kNonUsBackslash, false, '\\'}, {0x0809, kLayoutUk, kp::kDigit1 + 2, true, 0xA3},
      {0x0407, kLayoutGerman, kp::kSemicolon, false, 0xF6}, {0x0407, kLayoutGerman, kp::kApostrophe, false, 0xE4},
      {0x0407, kLayoutGerman, kp::kLeftBracket, false, 0xFC}, {0x0407, kLayoutGerman, kp::kMinus, false, 0xDF},
      {0x0407, kLayoutGerman, kp::kRightBracket, false, '+'}, {0x0407, kLayoutGerman, kp::kBackslash, false, '#'},
      {0x0407, kLayoutGerman, kp::kSlash, true, '_'},      {0x0407, kLayoutGerman, kp::kNonUsBackslash, false, '<'},
      {0x0407, kLayoutGerman, kp::kY, false, 'Z'},         {0x0407, kLayoutGerman, kp::kZ, false, 'Y'},
      {0x040C, kLayoutFrench, kp::kSemicolon, false, 'M'}, {0x040C, kLayoutFrench, kp::kM, false, ','},
      {0x040C, kLayoutFrench, kp::kQ, false, 'A'},         {0x040C, kLayoutFrench, kp::kA, false, 'Q'},
      {0x040C, kLayoutFrench, kp::kW, false, 'Z'},         {0x040C, kLayoutFrench, kp::kZ, false, 'W'},
      {0x040C, kLayoutFrench, kp::kApostrophe, false, 0xF9}, {0x040C, kLayoutFrench, kp::kRightBracket, false, '$'},
      {0x040C, kLayoutFrench, kp::kComma, false, ';'},     {0x040C, kLayoutFrench, kp::kPeriod, false, ':'},
      {0x040C, kLayoutFrench, kp::kSlash, false, '!'},     {0x040C, kLayoutFrench, kp::kGrave, false, 0xB2},
      {0x040C, kLayoutFrench, kp::kMinus, false, ')'},     {0x040C, kLayoutFrench, kp::kDigit1 + 1, false, 0xE9},
      {0x0410, kLayoutItalian, kp::kLeftBracket, false, 0xE8}, {0x0410, kLayoutItalian, kp::kSemicolon, false, 0xF2},
      {0x0410, kLayoutItalian, kp::kApostrophe, false, 0xE0}, {0x0410, kLayoutItalian, kp::kBackslash, false, 0xF9},
      {0x0410, kLayoutItalian, kp::kEquals, false, 0xEC},  {0x0410, kLayoutItalian, kp::kGrave, false, '\\'},
      {0x040A, kLayoutSpanish, kp::kSemicolon, false, 0xF1}, {0x040A, kLayoutSpanish, kp::kBackslash, false, 0xE7},
      {0x040A, kLayoutSpanish, kp::kEquals, false, 0xA1},  {0x040A, kLayoutSpanish, kp::kMinus, true, '?'},
      {0x0411, kLayoutJapanese, kp::kApostrophe, false, ':'}, {0x0411, kLayoutJapanese, kp::kSemicolon, false, ';'},
      {0x0411, kLayoutJapanese, kp::kLeftBracket, false, '@'}, {0x0411, kLayoutJapanese, kp::kRightBracket, false, '['},
      {0x0411, kLayoutJapanese, kp::kBackslash, false, ']'}, {0x0411, kLayoutJapanese, kp::kEquals, false, '^'},
      {0x0411, kLayoutJapanese, kp::kInternational1, true, '_'}, {0x0411, kLayoutJapanese, kp::kInternational3, true, '|'},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << "language " << r.language << " place " << std::dec << r.place);
    EXPECT_EQ(keyboard_layout_of_language(r.language), r.layout);
    g_keyboard_input.layout_override = r.layout;
    set_key_modifier_override({r.shift ? 1 : 0, 0, 0, 0, 1});
    EXPECT_EQ(key_char(static_cast<int>(plat::virtual_key_at_place(r.place, r.language))), r.character);
  }
  // The Japanese keyboard's own keys: half/full width and kana.
  EXPECT_EQ(plat::virtual_key_at_place(plat::key_place::kGrave, 0x0411), 244u);
  EXPECT_EQ(plat::virtual_key_at_place(plat::key_place::kInternational2, 0x0411), 242u);
  // A German keyboard's accent keys reach the dead keys.
  EXPECT_EQ(plat::virtual_key_at_place(plat::key_place::kGrave, 0x0407), 220u);
  EXPECT_EQ(plat::virtual_key_at_place(plat::key_place::kEquals, 0x0407), 221u);
}

// The keyboard's language follows the locale, as the text entry detects it.
TEST_F(TextEntryTest, TheKeyboardsLanguageFollowsTheLocale) {
  const char* saved[3] = {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
  const std::string kept[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  g_keyboard_input.layout_override = -1;
  const struct {
    const char* lang;
    int layout;
  } cases[] = {{"en_GB.UTF-8", kLayoutUk}, {"en_US.UTF-8", kLayoutUs}, {"de_AT.UTF-8", kLayoutGerman},
               {"fr_FR", kLayoutFrench}, {"it_IT", kLayoutItalian}, {"es_ES", kLayoutSpanish},
               {"ja_JP.UTF-8", kLayoutJapanese}, {"C", kLayoutUs}};
  for (const auto& c : cases) {
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(detect_keyboard_layout(), c.layout) << c.lang;
  }
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) setenv(names[i], kept[i].c_str(), 1);
    else unsetenv(names[i]);
  }
}

int g_events[32][3];
int g_event_count = 0;
int record_event(int code, int argument, int repeat) {
  if (g_event_count < 32) g_events[g_event_count][0] = code, g_events[g_event_count][1] = argument, g_events[g_event_count][2] = repeat;
  ++g_event_count;
  return 1;
}

TEST_F(TextEntryTest, AHeldKeyRepeatsAfterHalfASecondThenEveryFiftyMilliseconds) {
  std::uint64_t now_ms = 1000;
  plat::set_clock_override([&] { return now_ms * 1000000ull; });
  g_event_count = 0;
  set_key_event_handler(record_event);
  poll_key_repeat(1);
  record_key_message(kDown, 'A');
  poll_key_repeat(1);
  ASSERT_EQ(g_event_count, 1);
  EXPECT_EQ(g_events[0][0], kKeyDown);
  EXPECT_EQ(g_events[0][2], 0);
  now_ms += 500;
  poll_key_repeat(1);
  EXPECT_EQ(g_event_count, 1);
  now_ms += 1;
  poll_key_repeat(1);
  EXPECT_EQ(g_event_count, 2);
  EXPECT_EQ(g_events[1][2], 1);
  now_ms += 51;
  poll_key_repeat(1);
  EXPECT_EQ(g_event_count, 3);
  record_key_message(kUp, 'A');
  poll_key_repeat(1);
  ASSERT_EQ(g_event_count, 4);
  EXPECT_EQ(g_events[3][0], kKeyUp);
}

TEST_F(TextEntryTest, TenMessagesWithoutAPollEmptyTheTable) {
  poll_key_repeat(1);
  for (int i = 0; i < 9; ++i) record_key_message(kDown, 'A' + i);
  EXPECT_EQ(g_keyboard_input.table['A'], 0x80);
  record_key_message(kDown, 'Z');
  for (int vk = 0; vk < 256; ++vk) ASSERT_EQ(g_keyboard_input.table[vk], 0) << vk;
  record_key_message(kDown, 'Q');  // ignored until the next poll
  EXPECT_EQ(g_keyboard_input.table['Q'], 0);
}

// The English tables in the panel, as reset_text_entry chooses them (the
// panel's labels are not built here).
char g_tables[4][kEntryKeys + 1];
void english_tables() {
  for (int m = 0; m < 4; ++m) {
    for (int k = 0; k < kEntryKeys; ++k) g_tables[m][k] = key_table_char(m, 0, k);
    g_text_entry.tables[m] = g_tables[m];
  }
}

TEST_F(TextEntryTest, ThePadTypesFromTheGridAndConfirms) {
  english_tables();
  g_text_entry.panel_flags = kPanelGridActive | kPanelOpen;
  // Column 1 row 0 of mode 0 is "A"; right twice is "C".
  text_entry_event(kCmdPress, 0, 0);
  text_entry_event(kCmdGridRight, 0, 0);
  text_entry_event(kCmdGridRight, 0, 0);
  text_entry_event(kCmdPress, 0, 0);
  EXPECT_EQ(text(), "AC");
  // Mode 1 of the English tables: small letters.
  select_entry_mode(1);
  text_entry_event(kCmdPress, 0, 0);
  EXPECT_EQ(text(), "ACc");
  // Column 16 wraps to column 0 going right; the tab column selects modes.
  for (int i = 0; i < 14; ++i) text_entry_event(kCmdGridRight, 0, 0);
  EXPECT_EQ(g_text_entry.column, 0);
  set_disabled_modes(1 << 4);
  g_text_entry.row = 4;
  text_entry_event(kCmdPress, 0, 0);  // the disabled phrase tab is refused
  EXPECT_EQ(g_text_entry.mode, 1);
  for (int i = 0; i < 4; ++i) next_entry_mode();
  EXPECT_EQ(g_text_entry.mode, 1) << "next-mode cycles 0..3 with mode 4 off";
  text_entry_event(kCmdConfirm, 0, 0);
  EXPECT_EQ(g_text_entry.result, kEntryConfirmed);
}

// One frame of pad slot 0: fresh presses and the repeat word.
void pad_frame(std::uint32_t pressed, std::uint32_t repeat) {
  PadState& p = g_pad_library.states[0];
  p.pressed = pressed;
  p.repeat = repeat | pressed;
  pad_to_entry_events();
  p.pressed = p.repeat = 0;
}

TEST_F(TextEntryTest, ThePadsButtonsBecomeEntryCommands) {
  english_tables();
  g_text_entry.panel_flags = kPanelGridActive | kPanelOpen;
  set_key_event_handler(text_entry_event);
  pad_frame(0x4000, 0);        // press: "A"
  pad_frame(0, 0x20);          // right, an auto-repeat
  pad_frame(0x4000, 0);        // "B"
  pad_frame(0x40, 0);          // down: row 1 ("Q")
  pad_frame(0x4000, 0);
  EXPECT_EQ(text(), "ABQ");
  pad_frame(0x400, 0);         // the text cursor left
  pad_frame(0x1000, 0);        // back deletes before the cursor
  EXPECT_EQ(text(), "AQ");
  pad_frame(0x2000, 0);        // space
  EXPECT_EQ(text(), "A Q");
  pad_frame(0x8, 0);           // confirm
  EXPECT_EQ(g_text_entry.result, kEntryConfirmed);
  g_pad_library = PadLibrary{};
}

TEST_F(TextEntryTest, AKeyPressHidesTheGridAndThePadBringsItBack) {
  english_tables();
  g_text_entry.panel_flags |= kPanelGridActive | kPanelOpen;
  g_keyboard_input.layout_override = kLayoutUs;
  select_entry_mode(3);
  text_entry_event(kKeyDown, 'K', 0);
  EXPECT_EQ(text(), "k");
  EXPECT_EQ(g_text_entry.mode, 2);
  EXPECT_TRUE(g_text_entry.panel_flags & kPanelTyping);
  EXPECT_FALSE(g_text_entry.panel_flags & kPanelGridActive);
  text_entry_event(kCmdPress, 0, 0);  // only brings the grid back
  EXPECT_EQ(text(), "k");
  EXPECT_TRUE(g_text_entry.panel_flags & kPanelGridActive);
}

TEST_F(TextEntryTest, KeyTablesHoldSeventyFiveKeysWithEnterLast) {
  for (int mode = 0; mode < 4; ++mode)
    for (int language = 0; language < 5; ++language) {
      EXPECT_EQ(key_table_char(mode, language, kEnterKey), '\r');
      for (int k = 0; k < kEntryKeys; ++k) EXPECT_NE(key_table_char(mode, language, k), 0) << mode << " " << k;
    }
  EXPECT_EQ(static_cast<unsigned char>(key_table_char(2, 4, 29)), 0xBF);  // ¿ on the Spanish capitals
  char utf8[8];
  const char euro[2] = {static_cast<char>(0x80), 0};
  cp1252_to_utf8(euro, utf8, sizeof utf8);
  EXPECT_STREQ(utf8, "\xE2\x82\xAC");
}

// The generated layout of the panel places the grid and the text field and
// has a cell for every key: each key's cell is where the grid's cursor
// stands for that key, and pressing it types the key's character.
TEST_F(TextEntryTest, TheLayoutsKeysTypeTheirCharacters) {
  namespace tl = writers::text_entry_layout;
  const std::vector<std::uint8_t> bytes = writers::demo_text_entry_layout({});
  ASSERT_NE(add_layout_file(tl::kFile, bytes.data(), bytes.size()), nullptr);
  LayoutData layout;
  ASSERT_TRUE(parse_layout_file(bytes.data(), bytes.size(), &layout));
  ASSERT_EQ(layout.sets.size(), static_cast<std::size_t>(tl::kLayoutSets));
  const auto anchor = [&layout](int set, int id) -> const LayoutAnchor* {
    const LayoutFrame& f = layout.frames.at(layout.sets.at(static_cast<std::size_t>(set)).keys.at(0).frame);
    for (const LayoutAnchor& a : f.anchors)
      if (a.id == id) return &a;
    return nullptr;
  };
  // Place 9 (the set-up screen's): the grid at position 10, the field at 21
  // with the width of the field's text part; place 6: the field just above
  // the grid.
  place_text_entry(9);
  const LayoutAnchor* grid = anchor(tl::kSetPositions, 10);
  const LayoutAnchor* field = anchor(tl::kSetPositions, 21);
  ASSERT_TRUE(grid && field);
  EXPECT_EQ(g_text_entry.grid_x, grid->x / 16.0f);
  EXPECT_EQ(g_text_entry.grid_y, grid->y / 16.0f);
  EXPECT_EQ(g_text_entry.field_x, field->x / 16.0f + 36);
  EXPECT_EQ(g_text_entry.field_y, field->y / 16.0f + 4);
  EXPECT_EQ(g_text_entry.field_width, tl::kFieldWidth);
  place_text_entry(6);
  EXPECT_EQ(g_text_entry.field_y, g_text_entry.grid_y - 24 + 4);
  place_text_entry(9);

  english_tables();
  g_text_entry.panel_flags = kPanelGridActive | kPanelOpen;
  for (int k = 0; k < kEntryKeys - 1; ++k) {
    SCOPED_TRACE(k);
    const int column = k % kKeyColumns + 1, row = k / kKeyColumns;
    const LayoutAnchor* cell = anchor(tl::kSetKeys, k);
    ASSERT_NE(cell, nullptr);
    float at[2];
    entry_cell_position(column, row, at);
    const float x = at[0] - g_text_entry.grid_x, y = at[1] - g_text_entry.grid_y;
    EXPECT_GE(x * 16, cell->x);
    EXPECT_LT(x * 16, cell->x + cell->width);
    EXPECT_GE(y * 16, cell->y);
    EXPECT_LT(y * 16, cell->y + cell->height);
    set_entry_text("");
    g_text_entry.column = column;
    g_text_entry.row = row;
    press_grid_key();
    EXPECT_EQ(text(), std::string(1, key_table_char(0, 0, k)));
  }
  // Enter, the last key, confirms.
  g_text_entry.column = kKeyColumns;
  g_text_entry.row = kGridRows - 1;
  press_grid_key();
  EXPECT_EQ(g_text_entry.result, kEntryConfirmed);
  free_layout_file(tl::kFile);
}

}  // namespace
