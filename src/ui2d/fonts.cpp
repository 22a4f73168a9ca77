/*
 * Keeps the table of font slots and the aliases that stand for them, and answers glyph lookups
 * straight from the loaded file bytes. init_fonts must run first, because loads, slots and aliases
 * are checked against its count. load_font queues a file, and its callback hands the data to
 * font_loaded_data, which checks it and gives it to the slot. Lookups turn an alias into its real
 * font number, then search the font's ranges and, where asked, its fallback fonts. The glyph cache
 * holds pointers to the slots, so both are set up and emptied together.
 */
#include "ui2d/fonts.h"

#include <cstring>

#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/loaded_file.h"
#include "ui2d/text_reader.h"

namespace {

// Lifetime: set by init_fonts at start-up; aliases cleared with the font
// globals by the start-up of the text system.
struct FontState {
  int count = 0;
  const FontDef* table = nullptr;
  std::vector<FontSlot> slots;
  FontAlias aliases[kFontAliasSlots];
};
FontState g_fonts;

std::uint32_t u32(const std::uint8_t* p) { return plat::load_u32_le(p); }
std::uint16_t u16(const std::uint8_t* p) { return plat::load_u16_le(p); }

// Range records lie one after another from the offset stored at byte 4: record 2 starts 16 bytes
// into the table. r is not checked here; callers keep it below kFontRanges.
const std::uint8_t* range_record(const std::uint8_t* font, int r) {
  return font + u32(font + 4) + kFontRangeBytes * static_cast<std::size_t>(r);
}

// words[0] is the font number load_font put in the request. An accepted block belongs to the slot;
// a refused one is still ours and is freed here.
void font_loaded_callback(LoadCompletionRecord* record) {
  std::uint32_t size = 0;
  std::uint8_t* data = loaded_file_data(record, &size);
  if (!data) return;
  if (!font_loaded_data(static_cast<int>(record->words[0]), data, size)) heap_free(data);
}

// Font 23 borrows missing characters from font 25; -1 ends the list.
constexpr int kFallback23[] = {25, -1};

}  // namespace

// The position in the table is the font number, so entries must not be reordered: aliases,
// fallback lists and callers refer to fonts by it. Entry 0 has no file and can't be loaded.
const FontDef kFontDefs[kFontCount] = {
    {kNoFontFile, nullptr, ""},  {0x101d3, nullptr, "ars"}, {0x101d4, nullptr, "atl"},
    {0x101d8, nullptr, "brm"},  {0x101d7, nullptr, "bri"}, {0x101da, nullptr, "chm"},
    {0x101d9, nullptr, "chi"},  {0x101db, nullptr, "edm"}, {0x101dd, nullptr, "frm"},
    {0x101dc, nullptr, "fri"},  {0x101e0, nullptr, "gcs"}, {0x101df, nullptr, "gcm"},
    {0x101de, nullptr, "gcl"},  {0x101e6, nullptr, "kkm"}, {0x101e5, nullptr, "kki"},
    {0x101e8, nullptr, "mcs"},  {0x101e7, nullptr, "mcm"}, {0x101ea, nullptr, "nem"},
    {0x101e9, nullptr, "nei"},  {0x101ec, nullptr, "sem"}, {0x101eb, nullptr, "sei"},
    {0x101ee, nullptr, "sfs"},  {0x101ed, nullptr, "sfm"}, {0x10015, kFallback23, "wkm"},
    {0x101f1, nullptr, "wkl"},  {0x10014, nullptr, "wkb"}, {0x101d6, nullptr, "blm"},
    {0x101e1, nullptr, "gnl"},  {0x101e2, nullptr, "gnm"}, {0x101e3, nullptr, "ipl"},
    {0x101e4, nullptr, "ipm"},  {0x101d5, nullptr, "bll"},
};

// The accessors read the 16-byte record in place: code at 0, packed size at 4, one-byte measures
// at 6 to 11, pixel offset at 12. An empty glyph gives 0 throughout.
std::uint32_t glyph_code(FontGlyph g) { return g ? u32(g.record) : 0; }
std::uint16_t glyph_packed_size(FontGlyph g) { return g ? u16(g.record + 4) : 0; }
std::uint8_t glyph_advance(FontGlyph g) { return g ? g.record[6] : 0; }
std::uint8_t glyph_height_metric(FontGlyph g) { return g ? g.record[7] : 0; }
std::uint8_t glyph_bytes_per_row(FontGlyph g) { return g ? g.record[8] : 0; }
std::uint8_t glyph_rows(FontGlyph g) { return g ? g.record[9] : 0; }
std::uint8_t glyph_box_width(FontGlyph g) { return g ? g.record[10] : 0; }
std::uint8_t glyph_box_height(FontGlyph g) { return g ? g.record[11] : 0; }

// The output is sized to rows x bytes per row before inflating and zeroed again on failure, so a
// caller that ignores the result can still index it and gets a blank glyph. Only an empty glyph
// handle leaves out untouched.
bool inflate_glyph(FontGlyph g, std::vector<std::uint8_t>& out) {
  if (!g) return false;
  const std::size_t want = static_cast<std::size_t>(glyph_rows(g)) * glyph_bytes_per_row(g);
  out.assign(want, 0);
  if (want == 0) return true;
  std::uint32_t lengths[2] = {static_cast<std::uint32_t>(want), 0};
  // The pixel offset counts from the start of the font file, which is why a glyph carries its font
  // pointer as well as its record.
  const std::uint8_t* stream = g.font + u32(g.record + 12);
  if (inflate_block(stream, lengths, out.data(), glyph_packed_size(g), 0) != 0 || lengths[0] != want) {
    out.assign(want, 0);
    return false;
  }
  return true;
}

// Later lookups follow the file's offsets without bounds checks, so whatever they rely on has to
// be proved here. The first failed test ends the check, with its reason in error when the caller
// wants one.
bool check_font(const std::uint8_t* d, std::size_t size, const char** error) {
  plat::ByteReader r(d, size);
  auto fail = [&](const char* text) {
    if (error) *error = text;
    return false;
  };
  if (!r.fits(0, kFontHeaderBytes)) return fail("font shorter than its header");
  if (r.u8(2) == 0 || r.u8(3) == 0) return fail("font without a cell size");
  const std::uint32_t ranges = r.u32(4), palette = r.u32(8);
  const std::uint16_t colours = r.u16(12);
  if (colours != 16 && colours != 256) return fail("font palette size neither 16 nor 256");
  // The product is taken in 64 bits so that it can't wrap; 54 records of 8 bytes need 432 bytes.
  if (!r.fits(ranges, std::uint64_t{kFontRangeBytes} * kFontRanges)) return fail("font range table outside the file");
  if (!r.fits(palette, 4u * colours)) return fail("font palette outside the file");
  for (int k = 0; k < kFontRanges; ++k) {
    const std::uint64_t rr = ranges + std::uint64_t{kFontRangeBytes} * k;
    const std::uint16_t count = r.u16(rr);
    // An empty range may hold a meaningless glyph offset; find_glyph also stops at a zero count
    // before following it.
    if (count == 0) continue;
    const std::uint32_t glyphs = r.u32(rr + 4);
    if (!r.fits(glyphs, std::uint64_t{kGlyphBytes} * count)) return fail("font glyph array outside the file");
    std::uint32_t previous = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint64_t g = glyphs + std::uint64_t{kGlyphBytes} * i;
      const std::uint32_t code = r.u32(g);
      // Strict order is what find_glyph's binary search needs, and it rules out duplicates within
      // a range. The first code is exempt, so it may be 0.
      if (i > 0 && code <= previous) return fail("font glyph codes not ascending");
      previous = code;
      const std::uint16_t packed = r.u16(g + 4);
      const std::uint32_t pixels = r.u32(g + 12);
      if (!r.fits(pixels, packed)) return fail("font glyph pixels outside the file");
    }
  }
  return true;
}

// The slots must be filled before init_glyph_cache, which stores a pointer to each of them. The
// vector is not resized while those fonts are in use, so the pointers hold.
int init_fonts(int count, const FontDef* table) {
  if (count <= 0 || !table) return 0;
  free_fonts();
  g_fonts.count = count;
  g_fonts.table = table;
  g_fonts.slots.assign(static_cast<std::size_t>(count), FontSlot{});
  for (int i = 0; i < count; ++i) g_fonts.slots[static_cast<std::size_t>(i)].number = i;
  init_glyph_cache(count);
  set_kerning_table_count(count);
  return 1;
}

// The table pointer and the aliases stay; with the count at 0, font_slot returns null for every
// number.
void free_fonts() {
  g_fonts.slots.clear();
  g_fonts.count = 0;
  free_glyph_cache();
}

// An alias loads its real font. 0 means nothing was queued here, which includes the case of a font
// that is already loaded.
int load_font(int n, const int* pair) {
  n = real_font_number(n);
  if (!g_fonts.table || n < 0 || n >= g_fonts.count) return 0;
  if (font_loaded(n)) return 0;
  const FileId id = g_fonts.table[n].file;
  if (id == kNoFontFile) return 0;
  const std::int32_t record = n;
  return request_2d_file_load(id, font_loaded_callback, &record, sizeof record, pair, false);
}

int load_font_default(int n) { return load_font(n, nullptr); }

// On true the slot owns data; on false the caller still does. A block it replaces is freed, except
// when the same pointer comes in again.
bool font_loaded_data(int n, std::uint8_t* data, std::size_t size) {
  FontSlot* s = font_slot(n);
  if (!s || !check_font(data, size)) return false;
  if (s->data && s->data != data) heap_free(s->data);
  s->data = data;
  s->size = static_cast<std::uint32_t>(size);
  return true;
}

int font_loaded(int n) {
  const FontSlot* s = font_slot(n);
  return s && s->data ? 1 : 0;
}

FontSlot* font_slot(int n) {
  n = real_font_number(n);
  if (n < 0 || n >= g_fonts.count) return nullptr;
  return &g_fonts.slots[static_cast<std::size_t>(n)];
}

int font_count() { return g_fonts.count; }

// The mark shields a loaded font from free_font but not from drop_font, and it can't be set before
// the data has arrived.
int keep_font(int n) {
  FontSlot* s = font_slot(n);
  if (!s || !s->data) return 0;
  s->keep = 1;
  return 1;
}

void free_font(int n) {
  FontSlot* s = font_slot(n);
  if (!s || !s->data || s->keep) return;
  drop_font(n);
}

// Frees whatever the mark says and clears it, so a font loaded into the slot later starts
// unprotected.
void drop_font(int n) {
  FontSlot* s = font_slot(n);
  if (!s || !s->data) return;
  heap_free(s->data);
  s->data = nullptr;
  s->size = 0;
  s->keep = 0;
}

// Header bytes 2 and 3 are nonzero in a checked font, so 0 here means no font is loaded.
int slot_cell_width(const FontSlot* s) { return s && s->data ? s->data[2] : 0; }
int slot_line_height(const FontSlot* s) { return s && s->data ? s->data[3] : 0; }
int font_cell_width(int n) { return slot_cell_width(font_slot(n)); }
int font_line_height(int n) { return slot_line_height(font_slot(n)); }
int font_palette_size(const FontSlot* s) { return s && s->data ? u16(s->data + 12) : 0; }
const std::uint8_t* font_palette(const FontSlot* s) { return s && s->data ? s->data + u32(s->data + 8) : nullptr; }

FontGlyph find_glyph(const std::uint8_t* font, int range, std::uint32_t code) {
  if (!font || range < 0 || range >= kFontRanges) return {};
  const std::uint8_t* rr = range_record(font, range);
  const int count = u16(rr);
  if (count == 0) return {};
  const std::uint8_t* glyphs = font + u32(rr + 4);
  // Narrows to the first code not below the wanted one, then tests it for equality. With codes 10,
  // 20, 30 and a search for 20, lo and hi go 0..2, 0..1, 1..1 and entry 1 matches. A code above
  // the last one ends on the last entry and fails the test.
  int lo = 0, hi = count - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (u32(glyphs + kGlyphBytes * mid) < code) lo = mid + 1;
    else hi = mid;
  }
  const std::uint8_t* g = glyphs + kGlyphBytes * lo;
  return u32(g) == code ? FontGlyph{g, font} : FontGlyph{};
}

FontGlyph font_glyph(std::uint32_t code, const FontSlot* s) {
  if (!s || !s->data) return {};
  for (int r = 0; r < kFontRanges; ++r)
    if (FontGlyph g = find_glyph(s->data, r, code)) return g;
  return {};
}

// Without a fallback list the font itself is returned, whether or not it has the character. With a
// list the character is looked up, first in the font and then in the loaded fallbacks in list
// order; -1 means none has it.
int glyph_font(int n, std::uint32_t code) {
  n = real_font_number(n);
  if (!g_fonts.table || n < 0 || n >= g_fonts.count) return -1;
  const int* fallback = g_fonts.table[n].fallbacks;
  if (!fallback) return n;
  if (font_glyph(code, font_slot(n))) return n;
  for (const int* f = fallback; *f >= 0; ++f)
    if (font_loaded(*f) && font_glyph(code, font_slot(*f))) return *f;
  return -1;
}

FontSlot* glyph_font_slot(int n, std::uint32_t code) {
  const int f = glyph_font(n, code);
  return f >= 0 ? font_slot(f) : nullptr;
}

int glyph_font_number(int n, std::uint32_t code) { return glyph_font(n, code); }

// Tries the font, then its fallbacks, then settles for the first glyph of the first non-empty
// range, so a loaded font with at least one glyph gives something to draw. A fallback's glyph
// carries the fallback's file pointer.
FontGlyph glyph_or_substitute(const FontSlot* s, std::uint32_t code) {
  if (!s || !s->data) return {};
  if (FontGlyph g = font_glyph(code, s)) return g;
  if (g_fonts.table && s->number >= 0 && s->number < g_fonts.count)
    if (const int* fallback = g_fonts.table[s->number].fallbacks)
      for (const int* f = fallback; *f >= 0; ++f)
        if (FontGlyph g = font_glyph(code, font_slot(*f))) return g;
  for (int r = 0; r < kFontRanges; ++r) {
    const std::uint8_t* rr = range_record(s->data, r);
    if (u16(rr)) return FontGlyph{s->data + u32(rr + 4), s->data};
  }
  return {};
}

// Aliases are tried before the real fonts, so an alias name hides an equal font name. An unknown
// name gives 0, the font without a file.
int font_by_name(const char* name) {
  if (!name) return 0;
  if (const FontAlias* a = find_font_alias_by_name(name)) return a->alias;
  for (int i = 0; g_fonts.table && i < g_fonts.count; ++i)
    if (g_fonts.table[i].name && std::strcmp(g_fonts.table[i].name, name) == 0) return i;
  return 0;
}

int add_font_alias(int kind, int alias, int real_font, const char* name, const float* scale) {
  // Alias numbers must lie at or above the font count and real numbers below it. The two can't
  // overlap, and an alias of an alias is refused.
  if (alias == real_font || real_font >= g_fonts.count || alias < g_fonts.count) return 0;
  for (FontAlias& a : g_fonts.aliases) {
    if (a.kind != 0) continue;
    // A scaled alias without a scale is stored as a plain one, with factors of 1.
    a.kind = static_cast<std::uint8_t>(kind == 2 && !scale ? 1 : kind);
    a.alias = alias;
    a.real_font = real_font;
    a.scale_x = scale ? scale[0] : 1.0f;
    a.scale_y = scale ? scale[1] : 1.0f;
    std::memset(a.name, 0, sizeof a.name);
    // Copies at most three characters into the zeroed four, so the name stays terminated.
    if (name) std::strncpy(a.name, name, 3);
    return 1;
  }
  return 0;
}

int add_scaled_font_alias(int real_font, int alias, const char* name, const float* scale) {
  return add_font_alias(2, alias, real_font, name, scale);
}

FontAlias* find_font_alias(int alias) {
  for (FontAlias& a : g_fonts.aliases)
    if (a.kind != 0 && a.alias == alias) return &a;
  return nullptr;
}

FontAlias* find_font_alias_by_name(const char* name) {
  if (!name) return nullptr;
  // Comparing four characters includes the terminator: "wks" matches, "wksx" does not.
  for (FontAlias& a : g_fonts.aliases)
    if (a.kind != 0 && std::strncmp(a.name, name, 4) == 0) return &a;
  return nullptr;
}

// One step is enough, since add_font_alias accepts only numbers below the font count as real
// fonts.
int real_font_number(int n) {
  if (const FontAlias* a = find_font_alias(n)) return a->real_font;
  return n;
}

// Must follow init_fonts: with the count still 0 each of these would be refused. The numbers fit a
// count from 26 to 32.
void register_font_aliases() {
  static const float kSmall[2] = {0.8f, 0.8f};
  static const float kWhole[2] = {1.0f, 1.0f};
  add_scaled_font_alias(23, 33, "wks", kSmall);
  add_scaled_font_alias(25, 34, "wka", kSmall);
  add_scaled_font_alias(23, 32, "oss", kWhole);
  add_scaled_font_alias(23, 35, "wkh", kWhole);
}

void clear_font_aliases() {
  for (FontAlias& a : g_fonts.aliases) a = FontAlias{};
}

void reset_font_state() {
  g_fonts = FontState{};
}
