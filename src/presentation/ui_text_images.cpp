/*
 * Renders strings into textures once and hands them out by table and entry, so drawing only has to
 * point sprites at finished images. The loader steps through fetching the font and text bank,
 * building the tables and releasing what it fetched, and run_match_text_loader must be called
 * until it returns 1. The builders skip tables that already exist, so changed names or settings
 * show only after free_match_text_tables and a new build. Lookups accept a missing table or entry
 * and give null or a default size.
 */
#include "presentation/ui_text_images.h"

#include <cstdio>
#include <new>

#include "core/memory_area.h"
#include "core/system_values.h"
#include "filesys/load_queue.h"
#include "frontend/side_select.h"
#include "match/core/team_data.h"
#include "ui2d/fonts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_reader.h"
#include "ui2d/textures_2d.h"

MatchTextTables g_match_text_tables;
PlayerTextImages g_player_text_images;
MatchTextLoader g_match_text_loader;

namespace {

constexpr int kSqueezeLast = -10;
constexpr int kDigitFonts[2] = {33, 24};
constexpr int kNameFont = 23;
constexpr int kNameWidth = 128;
constexpr int kPlayerImages = 64;
constexpr int kTextArea = 21;

// Renders one text, tightening the letter spacing when fit is negative. With fit -1 and width 128,
// a text 135 wide at spacing -1 and 126 wide at -2 is made with spacing -2.
TextTexture* render(int font, const char* text, int fit, int width) {
  // A null or empty string becomes one space, so the entry is still rendered as a blank image.
  if (!text || !text[0]) text = " ";
  int step = static_cast<std::int8_t>(fit);
  if (step < 0) {
    // Squeeze step by step while the text is too wide; the last trial step
    // is used even when it is still too wide.
    for (; step >= kSqueezeLast; --step) {
      set_text_texture_spacing(static_cast<std::int8_t>(step));
      TextTexture* trial = text_to_texture(font, 0, 0, text);
      const int w = trial ? trial->pixel_width : 0;
      free_text_texture(trial);
      // A trial that could not be made counts as width 0 and ends the search at once.
      if (w <= static_cast<std::int16_t>(width)) break;
    }
    // When no trial fits, the loop already ends at -11, one step tighter than the last one
    // measured. This line matters for a fit that starts below -10, where the loop does not run.
    if (step < kSqueezeLast) step = kSqueezeLast - 1;
  } else {
    step = 0;
  }
  set_text_texture_spacing(static_cast<std::int8_t>(step));
  TextTexture* t = text_to_texture(font, 0, 0, text);
  // The spacing is a setting shared by later text renders, so it has to go back to 0.
  set_text_texture_spacing(0);
  return t;
}

}  // namespace

// The caller owns the table and gives it back through free_text_image_table. A null strings
// pointer gives blank entries, and a negative count gives no table.
TextImageTable* create_text_image_table(const char* const* strings, int count, int font, int, int, int fit,
                                        int width) {
  if (count < 0) return nullptr;
  auto* t = new (std::nothrow) TextImageTable{};
  if (!t) return nullptr;
  // At least one slot is allocated so that a table of count 0 still has storage, and the slots
  // start as null.
  t->images = new (std::nothrow) TextTexture*[static_cast<std::size_t>(count ? count : 1)]();
  if (!t->images) {
    delete t;
    return nullptr;
  }
  t->count = count;
  for (int i = 0; i < count; ++i) t->images[i] = render(font, strings ? strings[i] : nullptr, fit, width);
  return t;
}

void free_text_image_table(TextImageTable* t) {
  if (!t) return;
  for (int i = 0; i < t->count; ++i) free_text_texture(t->images[i]);
  delete[] t->images;
  delete t;
}

TextTexture* text_image_at(const TextImageTable* t, int n) {
  return t && n >= 0 && n < t->count ? t->images[n] : nullptr;
}

// Outputs may be null when not wanted. A missing image gives uv {0, 0, 0, 0} but a size of 16 x
// 16, so layout code still has a size to work with.
TextTexture* text_image_info(const TextImageTable* t, int n, std::int16_t* uv, float* rect, int* w, int* h) {
  TextTexture* image = text_image_at(t, n);
  const int iw = image ? image->pixel_width : 16, ih = image ? image->height : 16;
  if (uv) {
    uv[0] = uv[1] = 0;
    uv[2] = static_cast<std::int16_t>(image ? iw : 0);
    uv[3] = static_cast<std::int16_t>(image ? ih : 0);
  }
  if (rect) {
    rect[0] = rect[1] = 0.0f;
    rect[2] = static_cast<float>(iw);
    rect[3] = static_cast<float>(ih);
  }
  if (w) *w = iw;
  if (h) *h = ih;
  return image;
}

int text_image_width(const TextImageTable* t, int n) {
  const TextTexture* image = text_image_at(t, n);
  return image ? image->pixel_width : 0;
}

// Without an image the sprite keeps its former texture and place. Visibility is left to the
// caller.
void show_text_image(Sprite* s, const TextImageTable* t, int n, float x, float y) {
  TextTexture* image = text_image_at(t, n);
  if (!s || !image) return;
  set_sprite_texture(s, image->registered);
  set_sprite_rect(s, x, y, image->pixel_width, image->height);
  set_sprite_uv_rect(s, 0, 0, static_cast<std::int16_t>(image->pixel_width), static_cast<std::int16_t>(image->height));
}

// The sprite is returned even if the entry has no image; it then simply has no text texture set.
Sprite* add_text_image_sprite(SpriteGroup* group, const TextImageTable* t, int n) {
  Sprite* s = add_sprite(group);
  show_text_image(s, t, n, 0.0f, 0.0f);
  return s;
}

// Draws the digits from the right, x being the right edge and sprites[0] the units. Value 107 with
// digit_width 20 and x 300 puts 7 at 280, 0 at 260 and 1 at 240, and returns 3. With digit_width 0
// each digit moves x by its own image width. Negative values show as 0, and digits beyond count
// are dropped from the high end.
int show_digit_row(Sprite* const* sprites, int count, int value, int digit_set, float x, float y, int digit_width) {
  if (!sprites) return 0;
  const TextImageTable* table = match_text_table(digit_set >= 0 && digit_set < kMatchTextTables ? digit_set : 0);
  int shown = 0;
  if (value < 0) value = 0;
  // The test comes last so that the value 0 still shows one digit.
  do {
    if (shown >= count) break;
    const int digit = value % 10;
    if (Sprite* s = sprites[shown]) {
      x -= digit_width ? static_cast<float>(digit_width) : static_cast<float>(text_image_width(table, digit));
      show_text_image(s, table, digit, x, y);
    }
    ++shown;
    value /= 10;
  } while (value != 0);
  // Sprites left over from a longer number lose their texture and are hidden, or old digits would
  // stay on screen.
  for (int i = shown; i < count; ++i)
    if (Sprite* s = sprites[i]) {
      set_sprite_texture(s, nullptr);
      set_sprite_rect(s, 0.0f, 0.0f, 0.0f, 0.0f);
      set_sprite_visible(s, 0);
    }
  for (int i = 0; i < shown; ++i)
    if (sprites[i]) set_sprite_visible(sprites[i], 1);
  return shown;
}

// ---------------------------------------------------------------- the six tables

namespace {

TextImageTable*& table_slot(int n) { return g_match_text_tables.tables[n]; }

void build_digits(int set) {
  if (table_slot(set)) return;
  static const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  table_slot(set) = create_text_image_table(kDigits, 10, kDigitFonts[set], 0, 0, 0, 0);
}

void build_texts(int n, std::initializer_list<std::uint32_t> ids) {
  if (table_slot(n)) return;
  // Holds at most four texts, so a longer id list needs a larger array; i ends as the number of
  // entries.
  const char* strings[4] = {};
  int i = 0;
  for (std::uint32_t id : ids) strings[i++] = get_text(id);
  table_slot(n) = create_text_image_table(strings, i, kNameFont, 0, 0, 0, 0);
}

constexpr std::uint32_t kConditionTexts[8] = {0xB0044, 0xB0043, 0xB0045, 0xB0045,
                                              0xB0045, 0xB0048, 0xB0046, 0xB0047};

}  // namespace

// Gives null both for a number out of range and for a table not built yet.
const TextImageTable* match_text_table(int n) {
  return n >= 0 && n < kMatchTextTables ? g_match_text_tables.tables[n] : nullptr;
}

// Needs the name font and the text bank in place, which is why the loader calls it only after its
// waiting step. Each table is made only if its slot is empty, so a second call fills gaps and
// leaves the rest alone.
void build_match_text_tables() {
  reset_memory_area_if_empty(kTextArea);
  make_player_name_images();
  // Table 3: the controller names, one per pad side record.
  if (!table_slot(3)) {
    const char* names[kPadSideRecords] = {};
    for (int i = 0; i < kPadSideRecords; ++i) names[i] = g_side_select.records[i].name;
    table_slot(3) = create_text_image_table(names, kPadSideRecords, kNameFont, 0, 0, 0, 0);
  }
  if (!table_slot(5)) {
    // The condition must be set before the build; the mask keeps the index within the eight
    // entries.
    const char* strings[3] = {get_text(0xA0009), get_text(kConditionTexts[g_match_text_tables.condition & 7]),
                              get_text(0x3A0000)};
    table_slot(5) = create_text_image_table(strings, 3, kNameFont, 0, 0, 0, 0);
  }
  make_player_number_images();
  if (!table_slot(4)) {
    // The stadium's name (no stadium names are kept yet: a blank image).
    const char* name[1] = {nullptr};
    table_slot(4) = create_text_image_table(name, 1, kNameFont, 0, 0, 0, 0);
  }
  build_digits(0);
  build_digits(1);
  // Only the first two captions depend on the system value; the third is the same in both lists.
  if (get_system_value(1) == 5) build_texts(2, {0xB0021, 0xB0020, 0xB0022});
  else build_texts(2, {0xB002C, 0xB002D, 0xB0022});
}

void free_match_text_tables() {
  for (TextImageTable*& t : g_match_text_tables.tables) {
    free_text_image_table(t);
    // The loop variable is a reference, so this clears the slot itself and lets the next build
    // fill it again.
    t = nullptr;
  }
  free_player_text_images();
}

TextTexture* digit_image(int n, int set) { return text_image_at(match_text_table(set == 1 ? 1 : 0), n); }
TextTexture* controller_name_image(int n, std::int16_t* uv, int* w, int* h) {
  return text_image_info(match_text_table(3), n, uv, nullptr, w, h);
}
TextTexture* stadium_name_image() { return text_image_at(match_text_table(4), 0); }
// The pick pair is range-checked by both lookups, so a pick without a table or entry gives null.
TextTexture* hud_text_image() {
  return text_image_at(match_text_table(g_match_text_tables.hud_pick[0]), g_match_text_tables.hud_pick[1]);
}
TextTexture* panel_text_image() {
  return text_image_at(match_text_table(g_match_text_tables.panel_pick[0]), g_match_text_tables.panel_pick[1]);
}
void ensure_digit_set_1() { build_digits(1); }

// ---------------------------------------------------------------- player images

int player_names_ready() { return g_player_text_images.names != nullptr; }

// Does nothing once the names exist. The result is 1 even if the table could not be made;
// player_names_ready tells whether it was.
int make_player_name_images() {
  if (g_player_text_images.names) return 1;
  const char* names[kPlayerImages];
  for (int i = 0; i < kPlayerImages; ++i) names[i] = g_team_data.squads[i / kSquadSize][i % kSquadSize].name;
  // Names are the one table rendered with squeezing: spacing starts at -1 and tightens towards a
  // width of 128.
  g_player_text_images.names = create_text_image_table(names, kPlayerImages, kNameFont, 0, 0, -1, kNameWidth);
  return 1;
}

void make_player_number_images() {
  if (g_player_text_images.numbers) return;
  char text[kPlayerImages][8];
  const char* strings[kPlayerImages];
  for (int i = 0; i < kPlayerImages; ++i) {
    // The stored number counts from 0, so 9 is rendered as "10".
    std::snprintf(text[i], sizeof text[i], "%d", g_team_data.squads[i / kSquadSize][i % kSquadSize].number + 1);
    strings[i] = text[i];
  }
  g_player_text_images.numbers = create_text_image_table(strings, kPlayerImages, 33, 0, 0, 0, 0);
}

void free_player_text_images() {
  free_text_image_table(g_player_text_images.names);
  free_text_image_table(g_player_text_images.numbers);
  g_player_text_images = PlayerTextImages{};
}

namespace {
int player_index(int side, int slot) { return side * kSquadSize + slot; }
}  // namespace

TextTexture* player_name_image(int side, int slot) {
  const int i = player_index(side, slot);
  // Only the upper end is checked here; text_image_at turns a negative index into null.
  return i < kPlayerImages ? text_image_at(g_player_text_images.names, i) : nullptr;
}
TextTexture* player_number_image(int side, int slot) {
  const int i = player_index(side, slot);
  return i < kPlayerImages ? text_image_at(g_player_text_images.numbers, i) : nullptr;
}
TextTexture* player_name_image_info(int side, int slot, std::int16_t* uv, float* corners, int* w, int* h) {
  const int i = player_index(side, slot);
  // This early return leaves the outputs unwritten, unlike a missing image below the limit, which
  // gives the 16 x 16 default.
  if (i >= kPlayerImages) return nullptr;
  return text_image_info(g_player_text_images.names, i, uv, corners, w, h);
}
Sprite* add_player_name_sprite(int side, int slot, SpriteGroup* group) {
  return add_text_image_sprite(group, g_player_text_images.names, player_index(side, slot));
}

// ---------------------------------------------------------------- loader

int start_match_text_loader() {
  MatchTextLoader& l = g_match_text_loader;
  if (l.flags & 1) return 0;
  l.flags = 1;
  l.step = 0;
  l.font = kNameFont;
  l.bank_file = language_bank_file(11);
  return 1;
}

// Does one step per call and returns 1 when finished or not running. The usual path is 0, 16, 17,
// 32, 48 and then 80.
int run_match_text_loader() {
  MatchTextLoader& l = g_match_text_loader;
  if (!(l.flags & 1)) return 1;
  switch (l.step) {
    case 0:
      // Existing player names stand for a finished build, so nothing is loaded.
      if (player_names_ready()) {
        l.flags &= ~1u;
        l.step = 80;
        return 1;
      }
      l.flags &= ~6u;
      l.step = 16;
      return 0;
    case 16:
      if (l.flags & 16) {
        l.step = 48;
        return 0;
      }
      if (font_loaded(l.font)) {
        // Marks a font that was there before the loader asked for it, so that step 48 leaves it
        // loaded; flag 4 does the same for the bank.
        if (!(l.flags & 8)) l.flags |= 2;
      } else {
        load_font_default(l.font);
      }
      if (find_text_bank(l.bank_file)) {
        if (!(l.flags & 8)) l.flags |= 4;
      } else {
        load_text_bank_default(l.bank_file);
      }
      l.step = 17;
      return 0;
    case 17:
      // Nothing is judged missing until the load queue has emptied.
      if (!loads_idle()) return 0;
      // A second miss goes on without what is missing (its images come out
      // blank) rather than asking for a file that cannot arrive for ever.
      if ((font_loaded(l.font) && find_text_bank(l.bank_file)) || (l.flags & 8)) {
        l.step = 32;
      } else {
        l.flags |= 8;
        l.step = 0;
      }
      return 0;
    case 32:
      build_match_text_tables();
      l.step = 48;
      return 0;
    case 48:
      // The tables hold finished textures, so the font and bank the loader fetched can go once the
      // build is over.
      if (!(l.flags & 2)) free_font(l.font);
      if (!(l.flags & 4)) unload_text_bank(l.bank_file);
      l.step = 80;
      l.flags &= ~1u;
      return 1;
    default:
      return 1;
  }
}

void reset_match_text_records() {
  g_match_text_tables = MatchTextTables{};
  g_match_text_loader = MatchTextLoader{};
}
