// The glyph cache: every character of a text label is a quad sampling a
// cell of a shared glyph page, a small indexed texture into which the glyph
// was unpacked once (with a drop shadow or outline for styled labels).
// Pages are held per font and style, and for the styled kinds per pair of
// style colours (they live in the page palette). Cells are reference-counted
// by the glyphs of all labels; a page goes with its last glyph.
#pragma once

#include <cstdint>
#include <vector>

#include "ui2d/device_draw.h"
#include "ui2d/fonts.h"

struct TextLabel;
struct ImageBuffer;
struct GlyphPage;

constexpr int kGlyphStyles = 3;

struct StylePages {
  GlyphPage* first = nullptr;
  GlyphPage* last = nullptr;
  std::uint8_t cell_width = 0;   // bytes
  std::uint8_t cell_height = 0;  // rows
  std::uint8_t columns = 0;
  std::uint8_t rows = 0;
};

struct GlyphCacheFont {
  FontSlot* slot = nullptr;
  StylePages styles[kGlyphStyles];
  std::uint8_t format = 0;  // 1: 4-bit pages, 2: 8-bit pages
  std::uint8_t page_width = 0, page_height = 0;
};

struct GlyphCell {
  GlyphPage* page = nullptr;
  FontGlyph glyph;
  std::uint64_t texels[4] = {};
  std::uint32_t code = 0;
  std::int16_t references = 0;
  std::uint8_t block_width = 0, block_height = 0;
  std::uint8_t advance = 0;
  std::uint8_t height_metric = 0;
  std::uint8_t drawn_width = 0, drawn_height = 0;
};

struct GlyphPage {
  GlyphPage* previous = nullptr;
  GlyphPage* next = nullptr;
  StylePages* owner = nullptr;
  std::vector<GlyphCell> cells;
  ImageBuffer* image = nullptr;
  std::uint8_t colour_key[8] = {};
  std::int32_t references = 0;
  std::int32_t number = 0;
  std::int32_t font = 0;
  std::uint8_t style = 0;
};

struct LabelGlyph {
  LabelGlyph* next = nullptr;
  GlyphCell* cell = nullptr;
  float corners[4][4] = {};
  ConsoleVertex projected[4];
  std::uint8_t colour[4] = {};
  std::uint32_t code = 0;
  std::uint8_t attributes = 0;
  std::uint8_t drawn = 0;
};

void init_glyph_cache(int font_count);
void free_glyph_cache();
GlyphCell* get_glyph_cell(int font, std::uint32_t code, int style, const std::uint8_t colour_key[8]);
void release_glyph_cell(GlyphCell* cell);
GlyphCell* find_cached_glyph(int font, int style, const std::uint8_t colour_key[8], std::uint32_t code);
int glyph_page_count();
bool is_icon_code(std::uint32_t code);

void build_label_glyphs(TextLabel* label);
void free_label_glyphs(TextLabel* label);
LabelGlyph* add_label_glyph(int font, TextLabel* label, FontSlot* slot);
void collect_label_pages(TextLabel* label);
void set_glyph_colour(LabelGlyph* glyph, const std::uint8_t rgba[4]);
void recolour_label_glyphs(TextLabel* label);
void set_glyph_quad(LabelGlyph* glyph, float x, float y, float w, float h);
void refresh_label(TextLabel* label);
void label_frame(void* label);
void refresh_label_if_visible(TextLabel* label);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_glyph_cache_records();
