/*
 * Holds the constant data of the 2D layer, with small lookup functions that hide how each table is
 * laid out. At start-up init_node_systems registers the texture names, hands each kerned font its
 * kerning table, sets up the catalogues and measures the button glyph texts. Later the escape
 * handlers come back for single entries: a letter leads to a glyph entry, either directly or
 * through a pad action and the button bound to it, and the entry leads to the text to insert.
 * Nothing here changes at run time, so pointers the lookups return stay valid for the whole run.
 */
#include "ui2d/ui2d_tables.h"

#include "ui2d/text_banks.h"

// ---------------------------------------------------------------------------
// Language tables

const FileId kLanguageBankTable[kLanguageBankRows][kLanguageColumns] = {
    {0x30001, 0x30001, 0x30001, 0x30001, 0x30001, 0x30001},
    {0x30002, 0x30002, 0x30002, 0x30002, 0x30002, 0x30002},
    {0x30003, 0x30003, 0x30003, 0x30003, 0x30003, 0x30003},
    {0x30004, 0x30004, 0x30004, 0x30004, 0x30004, 0x30004},
    {0x30008, 0x30008, 0x30008, 0x30008, 0x30008, 0x30008},
    {0x3000c, 0x3000c, 0x3000c, 0x3000c, 0x3000f, 0x3000c},
    {0x3000d, 0x3000d, 0x3000d, 0x3000d, 0x3000c, 0x3000d},
    {0x3000e, 0x3000e, 0x3000e, 0x3000e, 0x3000d, 0x3000e},
    {0x3000f, 0x3000f, 0x3000f, 0x3000f, 0x3000e, 0x3000f},
    {0x30010, 0x30010, 0x30010, 0x30010, 0x30010, 0x30010},
    {0x3005d, 0x3005d, 0x3005d, 0x3005d, 0x3005d, 0x3005d},
    {0x30073, 0x30073, 0x30073, 0x30073, 0x30073, 0x30073},
    {0x30077, 0x30077, 0x30077, 0x30077, 0x30077, 0x30076},
    {0x30078, 0x30078, 0x30078, 0x30078, 0x30078, 0x30077},
    {0x30097, 0x30097, 0x30097, 0x30097, 0x30097, 0x30094},
    {0x300c7, 0x300c7, 0x300c7, 0x300c7, 0x300c7, 0x300c4},
    {0x300f6, 0x300f6, 0x300f6, 0x300f6, 0x300f6, 0x300f3},
    {0x300f9, 0x300f9, 0x300f9, 0x300f9, 0x300f9, 0x300f6},
    {0x300fb, 0x300fb, 0x300fb, 0x300fb, 0x300fb, 0x300f8},
    {0x300ff, 0x300ff, 0x300ff, 0x300ff, 0x300ff, 0x300fc},
    {0x30101, 0x30101, 0x30101, 0x30101, 0x30101, 0x300fe},
    {0x30105, 0x30105, 0x30105, 0x30105, 0x30105, 0x30102},
    {0x30107, 0x30107, 0x30107, 0x30107, 0x30107, 0x30104},
    {0x30108, 0x30108, 0x30108, 0x30108, 0x30108, 0x30105},
    {0x3010a, 0x3010a, 0x3010a, 0x3010a, 0x3010a, 0x30107},
    {0x3010e, 0x3010e, 0x3010e, 0x3010e, 0x3010e, 0x3010b},
    {0x3012f, 0x30130, 0x30130, 0x30130, 0x30131, 0x30116},
};

namespace {

// Key rows whose FileId is fixed; every other row names the language file
// of the same number past the bank files (0x30011 + row), the same in every
// column. Row 232 (the trophy room's pictures) would meet bank 17's file
// there, so it takes the file row 0 leaves free.
struct KeyRow {
  // Row number that language_key_table compares with the key it is asked for.
  int key;
  // Returned as it stands, without adding the row number.
  std::uint32_t file;
};
// Without its entry, row 244 would come out as 0x30011 + 244 = 0x30105, a file that
// kLanguageBankTable also names; row 277 would come out as 0x30126 instead of 0x30132. A new
// exception only needs a line here, since the lookup walks the whole array.
constexpr KeyRow kFixedKeyRows[] = {
    {0, 0x30000}, {1, 0x30005}, {2, 0x30006}, {3, 0x30007}, {232, 0x30011}, {244, 0x30110}, {277, 0x30132},
};

}  // namespace

// Looks for a fixed row first and computes the FileId only when there is none. The column
// parameter has no name because the result is the same in every language column.
std::uint32_t language_key_table(int key, int) {
  for (const KeyRow& r : kFixedKeyRows)
    if (r.key == key) return r.file;
  // Key 4, for example, gives 0x30015, and key 237 gives 0x300fe.
  return 0x30011u + static_cast<std::uint32_t>(key);
}

// ---------------------------------------------------------------------------
// Button glyphs and escapes

namespace {

// Indexed by glyph entry. Entry 16 is two glyphs in a row, those of entries 9 and 7, so a text
// here may hold more than one glyph. Entries 17 to 19 are null because button_glyph_text takes
// them from kStickTexts. Entry 20 repeats entry 8, and entries 21 and 22 repeat entry 9.
const char* const kButtonGlyphs[kButtonGlyphEntries] = {
    "\xEE\x80\x89", "\xEE\x80\x88", "\xEE\x80\x82", "\xEE\x80\x80", "\xEE\x80\x81", "\xEE\x80\x83",
    "\xEE\x80\x86", "\xEE\x80\x84", "\xEE\x80\x87", "\xEE\x80\x85", "\xEE\x80\x8F", "\xEE\x80\x8E",
    "\xEE\x80\x8A", "\xEE\x80\x8B", "\xEE\x80\x8C", "\xEE\x80\x8D", "\xEE\x80\x85\xEE\x80\x84",
    nullptr,        nullptr,        nullptr,        "\xEE\x80\x87", "\xEE\x80\x85", "\xEE\x80\x85",
};

// One row per text language; the three columns are glyph entries 17, 18 and 19. Every cell needs a
// text, because init_node_systems calls strlen on each of them without a null test. Raising
// kTextLanguages therefore means adding a full row here. The last row has the same texts as row 0.
const char* const kStickTexts[kTextLanguages][3] = {
    {"left analog stick", "right analog stick", "directional button"},
    {"joystick analogique gauche", "joystick analogique droit", "touche directionnelle"},
    {"Linker Analog-Stick", "Rechter Analog-Stick", "Richtungstaste"},
    {"levetta analogica sinistra", "levetta analogica destra", "tasto direzionale"},
    {"joystick anal\xC3\xB3gico izquierdo", "joystick anal\xC3\xB3gico derecho", "bot\xC3\xB3n de direcci\xC3\xB3n"},
    {"\xE5\xB7\xA6\xE3\x82\xB9\xE3\x83\x86\xE3\x82\xA3\xE3\x83\x83\xE3\x82\xAF",
     "\xE5\x8F\xB3\xE3\x82\xB9\xE3\x83\x86\xE3\x82\xA3\xE3\x83\x83\xE3\x82\xAF",
     "\xE6\x96\xB9\xE5\x90\x91\xE3\x82\xAD\xE3\x83\xBC"},
    {"\xEB\xB0\xA9\xED\x96\xA5 \xED\x82\xA4", "\xEC\x98\xA4\xEB\xA5\xB8\xEC\xAA\xBD \xEC\x8A\xA4\xED\x8B\xB1",
     "\xEB\xB0\xA9\xED\x96\xA5 \xED\x82\xA4"},
    {"\xE6\xA8\xA1\xE5\xBC\x8F\xE5\xB7\xA6\xE6\xA3\x8D\xE5\xAD\x90", "\xE6\xA8\xA1\xE5\xBC\x8F\xE5\x8F\xB3\xE6\xA3\x8D\xE5\xAD\x90",
     "\xE5\xAE\x9A\xE5\x90\x91\xE6\x8C\x89\xE9\x92\xAE"},
    {"left analog stick", "right analog stick", "directional button"},
};

// Slot 0: a..l entries 0..11, m, n, o entries 17, 18, 19.
constexpr std::int8_t kLetters0[kEscapeLetters] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 17,
                                                   18, 19, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Slot 1: the shoulder and start/select glyphs.
constexpr std::int8_t kLetters1[kEscapeLetters] = {12, 13, 14, 15, 16, 10, 11, -1, -1, -1, -1, -1, -1,
                                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Slot 3: the face buttons and the sticks.
constexpr std::int8_t kLetters3[kEscapeLetters] = {3,  4,  2,  5,  17, 18, 19, 20, 21, 22, -1, -1, -1,
                                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Slot 5: the direction glyphs.
constexpr std::int8_t kLetters5[kEscapeLetters] = {6,  7,  8,  9,  16, 19, -1, -1, -1, -1, -1, -1, -1,
                                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Slot 6: confirm and cancel.
constexpr std::int8_t kLetters6[kEscapeLetters] = {3,  4,  0,  1,  -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Controller button index (0..15) to glyph entry.
constexpr std::int8_t kButtonToGlyph[16] = {3, 4, 2, 5, 12, 13, 14, 15, 10, 11, 0, 1, 6, 7, 8, 9};

}  // namespace

// Indexed by letter minus 'a'. For slot 2, letter c reads index 2 and gives action 15; the handler
// then finds the first button bound to action 15, and button_glyph_entry turns that button into a
// glyph entry. The glyph shown thus follows the player's own button assignment. glyph_escape_2
// lets only a to l reach this table, which matches its 12 elements.
const std::int8_t kBindingEscapeActions[12] = {13, 14, 15, 12, 17, 18, 19, 16, 10, 11, 9, 8};
// a 13, b 14, c 10, d 10, e 11, f 17, g 19, h 18, i 9, j 9, m 16, n 16,
// o 9, p 12, q 16, t 9; k and l are handled apart.
const std::int8_t kPadEscapeActions[kEscapeLetters] = {13, 14, 10, 10, 11, 17, 19, 18, 9,  9,  -1, -1, 16,
                                                       16, 9,  12, 16, -1, -1, 9,  -1, -1, -1, -1, -1, -1};

// Returns null for an entry outside the table, which substitute_entry turns into an empty
// substitution of length 0. The language matters for entries 17 to 19 only.
const char* button_glyph_text(int entry, int language) {
  if (entry < 0 || entry >= kButtonGlyphEntries) return nullptr;
  if (entry >= 17 && entry <= 19) {
    // An unknown language falls back to row 0 instead of failing, so these entries always yield a
    // text.
    if (language < 0 || language >= kTextLanguages) language = 0;
    // Entry 18 in language 2 reads row 2, column 1: "Rechter Analog-Stick".
    return kStickTexts[language][entry - 17];
  }
  return kButtonGlyphs[entry];
}

// Slots 2 and 4 have no map, since their letters stand for pad actions and the glyph depends on
// the current binding. They get null like any unknown slot, and table_escape then leaves the
// substitution text alone. Each map returned has kEscapeLetters elements, so the caller must check
// the letter index against that before reading.
const std::int8_t* escape_letter_map(int slot) {
  switch (slot) {
    case 0: return kLetters0;
    case 1: return kLetters1;
    case 3: return kLetters3;
    case 5: return kLetters5;
    case 6: return kLetters6;
    default: return nullptr;
  }
}

// Button 6 gives entry 14. A button outside 0 to 15 gives entry 0, not -1, so the result can be
// passed on to glyph_entry without a test.
int button_glyph_entry(int button) { return button >= 0 && button < 16 ? kButtonToGlyph[button] : 0; }

// ---------------------------------------------------------------------------
// Kerning pairs (pixels at the fonts' own size), one table for the fonts
// that carry kerning.

namespace {

// Ends every row below. The rows carry no length of their own, so a row without it would be read
// past its end.
constexpr KerningPair kEnd = {-1, 0};
// The rows from here on each belong to one character, and an entry gives the other character of
// the pair with its adjustment. A negative value draws the two closer together: A with V is -2
// pixels, A with W only -1.
constexpr KerningPair kRowA[] = {{'V', -2}, {'W', -1}, {'Y', -2}, {'T', -2}, {'v', -1}, {'w', -1}, {'y', -1}, kEnd};
constexpr KerningPair kRowF[] = {{'a', -1}, {'e', -1}, {'o', -1}, {',', -2}, {'.', -2}, {'A', -1}, kEnd};
constexpr KerningPair kRowL[] = {{'T', -2}, {'V', -2}, {'W', -1}, {'Y', -2}, {'y', -1}, kEnd};
constexpr KerningPair kRowP[] = {{',', -2}, {'.', -2}, {'A', -1}, {'a', -1}, kEnd};
constexpr KerningPair kRowT[] = {{'a', -2}, {'e', -2}, {'o', -2}, {'r', -1}, {'u', -1}, {'y', -1},
                                 {'A', -2}, {',', -2}, {'.', -2}, kEnd};
constexpr KerningPair kRowV[] = {{'a', -1}, {'e', -1}, {'o', -1}, {'A', -2}, {',', -2}, {'.', -2}, kEnd};
constexpr KerningPair kRowW[] = {{'a', -1}, {'e', -1}, {'o', -1}, {'A', -1}, {',', -1}, {'.', -1}, kEnd};
constexpr KerningPair kRowY[] = {{'a', -2}, {'e', -2}, {'o', -2}, {'A', -2}, {',', -2}, {'.', -2}, kEnd};
constexpr KerningPair kRowr[] = {{',', -1}, {'.', -1}, kEnd};
constexpr KerningPair kRowv[] = {{',', -1}, {'.', -1}, kEnd};
constexpr KerningPair kRowy[] = {{',', -1}, {'.', -1}, kEnd};
constexpr KerningPair kRowQuote[] = {{'A', -2}, {'s', -1}, kEnd};
constexpr KerningPair kRowComma[] = {{'"', -1}, {'\'', -1}, kEnd};

// Builds the table at compile time. Rows 0 to 25 are A to Z, rows 26 to 51 are a to z, and the
// punctuation rows start at 52.
constexpr KerningTable make_table() {
  KerningTable t{};
  // A null row means that the character has no kerning pairs.
  for (auto& r : t.rows) r = nullptr;
  t.rows['A' - 'A'] = kRowA;
  t.rows['F' - 'A'] = kRowF;
  t.rows['L' - 'A'] = kRowL;
  t.rows['P' - 'A'] = kRowP;
  t.rows['T' - 'A'] = kRowT;
  t.rows['V' - 'A'] = kRowV;
  t.rows['W' - 'A'] = kRowW;
  t.rows['Y' - 'A'] = kRowY;
  // Lower-case rows follow the 26 capitals: 'r' goes to 26 + 17 = 43.
  t.rows[26 + 'r' - 'a'] = kRowr;
  t.rows[26 + 'v' - 'a'] = kRowv;
  t.rows[26 + 'y' - 'a'] = kRowy;
  // Two neighbouring row numbers share one set of pairs here, and again at 54 and 55, so an edit
  // to kRowQuote or kRowComma changes both of its rows.
  t.rows[52] = kRowQuote;
  t.rows[53] = kRowQuote;
  t.rows[54] = kRowComma;
  t.rows[55] = kRowComma;
  return t;
}
// The single instance that every kerned font points to; a change to a pair shows in all of them.
constexpr KerningTable kKerning = make_table();

}  // namespace

// Serves both as the list that init_node_systems walks and as the test in kerning_table_for_font,
// so adding a font here is enough to give it kerning, as long as the array size is raised here and
// in the header.
const int kKernedFonts[9] = {23, 24, 10, 11, 12, 15, 16, 21, 22};

const KerningTable* kerning_table_for_font(int font) {
  for (int f : kKernedFonts)
    if (f == font) return &kKerning;
  // Null tells the caller that the font is set without kerning.
  return nullptr;
}

// ---------------------------------------------------------------------------
// Texture names and catalogues

const NameEntry kTextureNameTable[] = {
    {20000, "interface_sheet"},
    {20001, "position_labels"},
    // The menu texture pack (language text key 237).
    {20083, "page_icon_20083"},
    {20084, "page_icon_20084"},
    {20085, "page_icon_20085"},
    {20086, "page_icon_20086"},
    {20087, "page_icon_20087"},
    {20088, "page_icon_20088"},
    {20089, "page_icon_20089"},
    {20090, "page_icon_20090"},
    {20091, "page_icon_20091"},
    {20092, "page_icon_20092"},
    {20093, "page_icon_20093"},
    {20094, "page_icon_20094"},
    {20095, "page_icon_20095"},
    {20238, "page_icon_20238"},
    {20263, "region_picture_20263"},
    {20264, "region_picture_20264"},
    {20265, "region_picture_20265"},
    {20266, "region_picture_20266"},
    {20267, "region_picture_20267"},
    {20268, "region_picture_20268"},
    {20015, "menu_plate"},
    {20039, "menu_cover_wide"},
    {20159, "menu_backdrop"},
    {20233, "menu_header_band"},
    {20239, "menu_cover_main"},
    {20240, "menu_cover_sub_list"},
    {20241, "menu_cover_panel"},
    // The main menu's overlay badges (language text key 236).
    {20229, "menu_overlay_0"},
    {20230, "menu_overlay_1"},
    {20231, "menu_overlay_2"},
    {20232, "menu_overlay_3"},
    // The match settings' previews: the camera pictures (pack 237) and the
    // stadium pictures (pack 235).
    {20017, "camera_wide"},
    {20018, "camera_broadcast"},
    {20019, "camera_tele"},
    {20020, "camera_high"},
    {20021, "camera_low"},
    {20022, "camera_dynamic"},
    {20023, "camera_player"},
    {20024, "camera_goal"},
    {20025, "camera_random"},
    {20109, "stadium_20109"},
    {20110, "stadium_20110"},
    {20111, "stadium_20111"},
    {20112, "stadium_20112"},
    {20113, "stadium_20113"},
    {20114, "stadium_20114"},
    {20115, "stadium_20115"},
    {20116, "stadium_20116"},
    {20117, "stadium_20117"},
    {20118, "stadium_20118"},
    {20119, "stadium_20119"},
    {20120, "stadium_20120"},
    {20121, "stadium_20121"},
    {20122, "stadium_20122"},
    {20123, "stadium_20123"},
    {20124, "stadium_20124"},
    {20125, "stadium_20125"},
    {20126, "stadium_20126"},
    {20127, "stadium_20127"},
    {20128, "stadium_20128"},
    {20129, "stadium_20129"},
    {20130, "stadium_20130"},
    {20131, "stadium_20131"},
    {20132, "stadium_20132"},
    {20133, "stadium_20133"},
    {20134, "stadium_20134"},
    {20136, "stadium_20136"},
    {20137, "stadium_20137"},
    {20138, "stadium_20138"},
    {20139, "stadium_20139"},
    {20140, "stadium_20140"},
    {20141, "stadium_20141"},
    {20142, "stadium_20142"},
    {20143, "stadium_20143"},
    {20144, "stadium_20144"},
    {20228, "stadium_20228"},
    {0, nullptr},
};

// The position in this array is the catalogue's index. init_node_systems passes the count 3 as a
// literal and keeps an array of three row sizes beside it, so adding or reordering a catalogue
// means changing those as well.
const CatalogDef kCatalogDefs[3] = {
    {0xffffffffu, ""},
    {0x101d0, "flag_2020"},
    {0x101d2, "flag_4040"},
};
