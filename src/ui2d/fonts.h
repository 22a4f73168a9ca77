// Fonts and font aliases: 32 bitmap fonts defined by a file and a
// three-letter name, each with an optional fallback list searched for
// characters it lacks, and aliases (numbers 32 and up) that draw a real font
// at another glyph scale.
//
// A font file is checked whole when it arrives (header, range table,
// palette, every glyph record and every packed pixel stream inside the file,
// glyph codes ascending) and is then read in place through its offsets; a
// refused file leaves the font unloaded, so nothing is drawn with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filesys/load_queue.h"

constexpr int kFontCount = 32;
constexpr int kFontRanges = 54;
constexpr std::size_t kFontHeaderBytes = 14;
constexpr std::size_t kFontRangeBytes = 8;
constexpr std::size_t kGlyphBytes = 16;
constexpr int kFontAliasSlots = 8;
constexpr FileId kNoFontFile = 0xffffffffu;

struct FontDef {
  FileId file;
  const int* fallbacks;  // ends with -1, or null
  const char* name;
};

struct FontSlot {
  std::uint8_t* data = nullptr;
  std::int32_t number = 0;
  std::uint32_t size = 0;
  std::uint8_t keep = 0;
};

struct FontAlias {
  std::int32_t real_font = 0;
  std::int32_t alias = 0;
  float scale_x = 0.0f, scale_y = 0.0f;
  char name[4] = {};
  std::uint8_t kind = 0;  // 0 free, 1 plain, 2 scaled
};

// A glyph record of a loaded font.
struct FontGlyph {
  const std::uint8_t* record = nullptr;
  const std::uint8_t* font = nullptr;
  explicit operator bool() const { return record != nullptr; }
  bool operator==(const FontGlyph& o) const { return record == o.record; }
};

std::uint32_t glyph_code(FontGlyph g);
std::uint16_t glyph_packed_size(FontGlyph g);
std::uint8_t glyph_advance(FontGlyph g);
std::uint8_t glyph_height_metric(FontGlyph g);
std::uint8_t glyph_bytes_per_row(FontGlyph g);
std::uint8_t glyph_rows(FontGlyph g);
std::uint8_t glyph_box_width(FontGlyph g);
std::uint8_t glyph_box_height(FontGlyph g);
// Inflates the glyph's pixel rows (rows x bytes per row); false when the
// stream is broken or does not give exactly that many bytes.
bool inflate_glyph(FontGlyph g, std::vector<std::uint8_t>& out);

// Header values of a loaded font.
int font_cell_width(int n);
int font_line_height(int n);
int font_palette_size(const FontSlot* slot);
const std::uint8_t* font_palette(const FontSlot* slot);
int slot_cell_width(const FontSlot* slot);
int slot_line_height(const FontSlot* slot);

int init_fonts(int count, const FontDef* table);
void free_fonts();
int load_font(int n, const int* heap_pair);
int load_font_default(int n);
// Checks and takes a loaded font file into slot n (the load callback's
// work); false when refused.
bool font_loaded_data(int n, std::uint8_t* data, std::size_t size);
bool check_font(const std::uint8_t* data, std::size_t size, const char** error = nullptr);
int font_loaded(int n);
FontSlot* font_slot(int n);
int font_count();
int keep_font(int n);
void free_font(int n);
void drop_font(int n);

FontGlyph find_glyph(const std::uint8_t* font, int range, std::uint32_t code);
FontGlyph font_glyph(std::uint32_t code, const FontSlot* slot);
int glyph_font(int n, std::uint32_t code);
FontSlot* glyph_font_slot(int n, std::uint32_t code);
int glyph_font_number(int n, std::uint32_t code);
FontGlyph glyph_or_substitute(const FontSlot* slot, std::uint32_t code);

int font_by_name(const char* name);
int add_font_alias(int kind, int alias, int real_font, const char* name, const float* scale);
int add_scaled_font_alias(int real_font, int alias, const char* name, const float* scale);
FontAlias* find_font_alias(int alias);
FontAlias* find_font_alias_by_name(const char* name);
// An alias number replaced by its real font; other numbers unchanged.
int real_font_number(int n);
void register_font_aliases();
void clear_font_aliases();

extern const FontDef kFontDefs[kFontCount];

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_font_state();
