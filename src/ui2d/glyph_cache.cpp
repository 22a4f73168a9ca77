// Cells are found by scanning the pages of the wanted font, style (and for
// styled pages the colour key); a miss allocates the first free block of
// cells large enough for the glyph and its margin, making a new page only
// when no page has room. Page numbers come from the shared pool of text
// textures and glyph pages; a list runs out after 50 pages, and a glyph
// that no page could hold is clipped to one page.
#include "ui2d/glyph_cache.h"

#include <algorithm>
#include <cstring>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"
#include "ui2d/char_attrs.h"
#include "ui2d/list_links.h"
#include "ui2d/text_labels.h"
#include "ui2d/text_reader.h"
#include "ui2d/textures_2d.h"

namespace {

constexpr int kPagesPerList = 50;
// A font's span of 150 numbers holds three lists of 50, so ranges don't collide: font 2, style 1
// starts 2 * 150 + 50 = 350 above kGlyphPageFirst.
constexpr int kNumbersPerFont = 150;
constexpr std::uint32_t kIconFirst = 0xEE8080;
constexpr std::uint32_t kIconLast = 0xEE82B8;

struct Offset {
  int dx, dy;
};
// The shadow falls to the right and below only. Leaving out (2, 2) rounds its corner.
constexpr Offset kShadowMask[] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}};
// Extra room a styled glyph needs for its edge. Two bytes are four pixels on a 4-bit page, so with
// the glyph set one byte and two rows in, two pixels are free on each side.
constexpr int kMarginBytes = 2, kMarginRows = 4;

// Lifetime: made by init_glyph_cache (init_fonts at start-up).
std::vector<GlyphCacheFont> g_glyph_cache;

// Plain pages carry the font's own palette, so any key fits them. Styled pages have the colours
// baked into their palette and serve only the exact key.
bool keys_match(int style, const GlyphPage* p, const std::uint8_t key[8]) {
  return style == 0 || std::memcmp(p->colour_key, key, 8) == 0;
}

void margin_of(int style, int* pw, int* ph) {
  *pw = style ? kMarginBytes : 0;
  *ph = style ? kMarginRows : 0;
}

// The key holds the text colour in its first four bytes and the edge colour in its last four.
// Styling a 16-entry palette puts the tinted text shades in entries 0 to 7 and the edge colour,
// alone and under those shades, in 8 to 15. Other palettes are copied unchanged.
void build_palette(const GlyphCacheFont& f, int style, const std::uint8_t key[8], std::uint8_t* out, int entries) {
  const std::uint8_t* p = font_palette(f.slot);
  std::memcpy(out, p, static_cast<std::size_t>(entries) * 4);
  if (style == 0 || entries != 16) return;
  const std::uint8_t* t = key;
  const std::uint8_t* e = key + 4;
  std::uint8_t tinted[8][4];
  for (int k = 0; k < 8; ++k) {
    for (int c = 0; c < 3; ++c) tinted[k][c] = static_cast<std::uint8_t>(p[4 * k + c] * t[c] / 255);
    tinted[k][3] = static_cast<std::uint8_t>(p[4 * k + 3] * t[3] / 255);
    std::memcpy(out + 4 * k, tinted[k], 4);
  }
  out[32] = e[0];
  out[33] = e[1];
  out[34] = e[2];
  // Alpha here runs to 128 for opaque, so the key's 255 is brought to that scale.
  out[35] = e[3] == 255 ? 128 : static_cast<std::uint8_t>(e[3] / 2);
  // Each shade is laid over the edge colour by its own alpha: alpha 64 with shade 200 over edge 0
  // gives (64 * 200 + 64 * 0) / 128 = 100.
  for (int k = 1; k <= 7; ++k) {
    const int a = tinted[k][3];
    for (int c = 0; c < 3; ++c)
      out[4 * (8 + k) + c] = static_cast<std::uint8_t>((a * tinted[k][c] + (128 - a) * e[c]) / 128);
    out[4 * (8 + k) + 3] = static_cast<std::uint8_t>(a);
  }
}

// Makes an empty page and links it into its list. Null means the list's 50 numbers are used up or
// the image could not be made; the latter gives back the claimed number and the memory.
GlyphPage* new_page(int font, int style, const std::uint8_t key[8]) {
  GlyphCacheFont& f = g_glyph_cache[static_cast<std::size_t>(font)];
  StylePages& list = f.styles[style];
  const std::int32_t base = kGlyphPageFirst + kNumbersPerFont * font + kPagesPerList * style;
  std::int32_t number = 0;
  for (std::int32_t n = base; n < base + kPagesPerList; ++n) {
    bool taken = false;
    for (GlyphPage* p = list.first; p; p = p->next) taken = taken || p->number == n;
    // A number must be free in three places: this list, the pool shared with text textures, and
    // the texture registry.
    if (taken || texture_number_in_use(n) || find_texture(static_cast<std::uint32_t>(n))) continue;
    number = n;
    break;
  }
  if (number == 0 || !claim_texture_number(number)) return nullptr;
  const int type = f.format == 1 ? kImageType4Bit : kImageType8Bit;
  void* block = image_alloc(type, f.page_width, f.page_height, heap_current_area());
  ImageBuffer* image = block ? image_create(block, static_cast<std::uint32_t>(number), type, f.page_width, f.page_height)
                             : nullptr;
  if (!image) {
    if (block) heap_free(block);
    free_text_texture_id(number);
    return nullptr;
  }
  auto* page = new GlyphPage{};
  // The page points back into g_glyph_cache, so that vector must not move while pages exist.
  // init_glyph_cache frees them before it resizes.
  page->owner = &list;
  page->number = number;
  page->font = font;
  page->style = static_cast<std::uint8_t>(style);
  page->image = image;
  std::memcpy(page->colour_key, key, 8);
  // The cells are sized once and never again, because labels hold pointers straight into this
  // vector.
  page->cells.assign(static_cast<std::size_t>(list.columns) * list.rows, GlyphCell{});
  for (GlyphCell& c : page->cells) c.page = page;
  const int entries = f.format == 1 ? 16 : 256;
  std::vector<std::uint8_t> palette(static_cast<std::size_t>(entries) * 4);
  build_palette(f, style, key, palette.data(), entries);
  image_set_palette(image, palette.data());
  TexAdd(image);
  // Sorted by texture number.
  GlyphPage* at = list.first;
  while (at && at->number < number) at = at->next;
  // at is the first page with a higher number, or null for the end of the list; both ends of the
  // list are updated when the page lands there.
  page->next = at;
  page->previous = at ? at->previous : list.last;
  if (page->previous) page->previous->next = page; else list.first = page;
  if (at) at->previous = page; else list.last = page;
  return page;
}

// First fit, row by row: a block is free when none of its w x h cells is referenced. The caller
// limits w and h to the page, so an empty page has room.
bool find_free_block(const StylePages& list, GlyphPage* page, int w, int h, int* row, int* column) {
  for (int i = 0; i + h <= list.rows; ++i)
    for (int j = 0; j + w <= list.columns; ++j) {
      bool free = true;
      for (int a = 0; a < h && free; ++a)
        for (int b = 0; b < w && free; ++b)
          free = page->cells[static_cast<std::size_t>(i + a) * list.columns + j + b].references == 0;
      if (free) {
        *row = i;
        *column = j;
        return true;
      }
    }
  return false;
}

// Renders the glyph into its block of the page.
void render_glyph(const GlyphCacheFont& f, int style, GlyphPage* page, const GlyphCell& cell, int row, int column) {
  const StylePages& list = *page->owner;
  std::vector<std::uint8_t> rows;
  // The result can be ignored: after a failure rows is full-sized and zero, and the glyph comes
  // out blank.
  inflate_glyph(cell.glyph, rows);
  const int bpr = glyph_bytes_per_row(cell.glyph), nrows = glyph_rows(cell.glyph);
  const bool four = f.format == 1;
  const int ppb = four ? 2 : 1;  // pixels a byte
  const int wd = cell.drawn_width, hd = cell.drawn_height;
  // One byte a pixel.
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(wd * ppb) * hd, 0);
  auto glyph_pixel = [&](int x, int y) -> std::uint8_t {
    // In the font file the left pixel of a 4-bit pair is the high nibble, the reverse of the
    // page's order.
    const std::uint8_t b = rows[static_cast<std::size_t>(y) * bpr + x / ppb];
    return four ? ((x & 1) ? (b & 15) : (b >> 4)) : b;
  };
  // Styled glyphs start one byte right and two rows down, half of the margin, leaving the other
  // half for the edge on the far sides.
  const int ox = style ? ppb : 0, oy = style ? 2 : 0;
  const int cw = wd * ppb;
  // The loops stop at the drawn size as well as at the glyph's, so a glyph too large for its block
  // is cut instead of spilling into its neighbours.
  for (int y = 0; y < nrows && y + oy < hd; ++y)
    for (int x = 0; x < bpr * ppb && x + ox < cw; ++x)
      canvas[static_cast<std::size_t>(y + oy) * cw + x + ox] = glyph_pixel(x, y);
  if (style && four) {
    // The edge is collected apart from the canvas; marking it there would make edge pixels grow
    // edges of their own as the scan goes on.
    std::vector<std::uint8_t> layer(canvas.size(), 0);
    auto mark = [&](int x, int y) {
      // 8 is the palette entry build_palette gives the edge colour.
      if (x >= 0 && y >= 0 && x < cw && y < hd) layer[static_cast<std::size_t>(y) * cw + x] = 8;
    };
    for (int y = 0; y < hd; ++y)
      for (int x = 0; x < cw; ++x) {
        if (!canvas[static_cast<std::size_t>(y) * cw + x]) continue;
        if (style == kStyleShadow) {
          for (const Offset& o : kShadowMask) mark(x + o.dx, y + o.dy);
        } else {
          // Marks the 5 x 5 square around the pixel without its centre and its four corners, 20
          // neighbours, for a rounded outline.
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
              if (!(dx == 0 && dy == 0) && !(std::abs(dx) == 2 && std::abs(dy) == 2)) mark(x + dx, y + dy);
        }
      }
    // The edge fills empty pixels only, so the glyph always stays on top.
    for (std::size_t i = 0; i < canvas.size(); ++i)
      if (!canvas[i]) canvas[i] = layer[i];
  }
  // Write the block into a copy of the page pixels (even pixel in the low
  // nibble for 4-bit pages).
  const int page_row_bytes = four ? f.page_width / 2 : f.page_width;
  std::uint8_t* pixels = image_pixels(page->image);
  const int block_bytes = cell.block_width * list.cell_width;
  const int x0 = column * list.cell_width, y0 = row * list.cell_height;
  for (int y = 0; y < hd && y0 + y < f.page_height; ++y) {
    std::uint8_t* dst = pixels + static_cast<std::size_t>(y0 + y) * page_row_bytes + x0;
    const int bytes = std::min(block_bytes, page_row_bytes - x0);
    // Clears the full block width and not just the drawn part, so an earlier, wider glyph leaves
    // no columns behind on these rows.
    std::memset(dst, 0, static_cast<std::size_t>(bytes));
    for (int x = 0; x < std::min(wd, bytes); ++x) {
      if (four) {
        const std::uint8_t left = canvas[static_cast<std::size_t>(y) * cw + 2 * x];
        const std::uint8_t right = canvas[static_cast<std::size_t>(y) * cw + 2 * x + 1];
        // Left and right pixels of 3 and 7 are stored as 0x73.
        dst[x] = static_cast<std::uint8_t>((left & 15) | (right << 4));
      } else {
        dst[x] = canvas[static_cast<std::size_t>(y) * cw + x];
      }
    }
  }
  // Pixels were written straight into the image, so the texture side has to be told that both
  // parts changed.
  TexDirtyPixels(static_cast<std::uint32_t>(page->number));
  TexDirtyPalette(static_cast<std::uint32_t>(page->number));
}

// Places a glyph that is not cached yet: finds its block, fills in the top-left cell, takes the
// first reference and renders. Null when the font has no glyph to offer or no page can be made.
// Expects the style's grid to be set up, as get_glyph_cell does.
GlyphCell* allocate_glyph_cell(int font, std::uint32_t code, int style, const std::uint8_t key[8]) {
  GlyphCacheFont& f = g_glyph_cache[static_cast<std::size_t>(font)];
  StylePages& list = f.styles[style];
  const FontGlyph glyph = glyph_or_substitute(f.slot, code);
  if (!glyph) return nullptr;
  int pw, ph;
  margin_of(style, &pw, &ph);
  auto ceil_div = [](int a, int b) { return b > 0 ? (a + b - 1) / b : 1; };
  // Rounds up to whole cells: a margin of 2 and a box width of 13 with cells 10 wide needs 2
  // cells.
  int w = std::max(1, ceil_div(pw + glyph_box_width(glyph), list.cell_width));
  int h = std::max(1, ceil_div(ph + glyph_box_height(glyph), list.cell_height));
  // With the block limited to the page, a fresh page can hold it and the glyph goes to row 0,
  // column 0.
  w = std::min(w, static_cast<int>(list.columns));
  h = std::min(h, static_cast<int>(list.rows));
  GlyphPage* page = nullptr;
  int row = 0, column = 0;
  for (GlyphPage* p = list.first; p && !page; p = p->next)
    if (keys_match(style, p, key) && find_free_block(list, p, w, h, &row, &column)) page = p;
  if (!page) {
    page = new_page(font, style, key);
    if (!page) return nullptr;
    row = column = 0;
  }
  GlyphCell& cell = page->cells[static_cast<std::size_t>(row) * list.columns + column];
  for (int a = 0; a < h; ++a)
    for (int b = 0; b < w; ++b) {
      // Wipes what earlier glyphs left here. The whole block is about to be referenced, and an old
      // code with its block size would then look like a live cell to find_cached_glyph.
      GlyphCell& c = page->cells[static_cast<std::size_t>(row + a) * list.columns + column + b];
      c.code = 0;
      c.block_width = c.block_height = 0;
    }
  // This is the code asked for, even when glyph is a substitute, so the next request for the
  // character finds this cell.
  cell.code = code;
  cell.block_width = static_cast<std::uint8_t>(w);
  cell.block_height = static_cast<std::uint8_t>(h);
  cell.glyph = glyph;
  cell.advance = glyph_advance(glyph);
  cell.height_metric = glyph_height_metric(glyph);
  cell.drawn_width = static_cast<std::uint8_t>(std::min(pw + glyph_bytes_per_row(glyph), w * list.cell_width));
  cell.drawn_height = static_cast<std::uint8_t>(std::min(ph + glyph_rows(glyph), h * list.cell_height));
  // Take the reference on every cell of the block and on the page.
  for (int a = 0; a < h; ++a)
    for (int b = 0; b < w; ++b) ++page->cells[static_cast<std::size_t>(row + a) * list.columns + column + b].references;
  // The page counts glyph uses, one for each block reference however many cells the block covers.
  ++page->references;
  int x = column * list.cell_width, y = row * list.cell_height, dw = cell.drawn_width;
  // On 4-bit pages cell positions and widths are in bytes of two pixels, while texture coordinates
  // need pixels.
  if (f.format == 1) {
    x *= 2;
    dw *= 2;
  }
  // Coordinates have four fraction bits, with y starting at bit 20: x = 10, y = 3 gives 160 | 3 <<
  // 20. The corners run top left, top right, bottom left, bottom right, as in set_glyph_quad.
  cell.texels[0] = (static_cast<std::uint64_t>(x) << 4) | (static_cast<std::uint64_t>(y) << 20);
  cell.texels[1] = (static_cast<std::uint64_t>(x + dw) << 4) | (static_cast<std::uint64_t>(y) << 20);
  cell.texels[2] = (static_cast<std::uint64_t>(x) << 4) | (static_cast<std::uint64_t>(y + cell.drawn_height) << 20);
  cell.texels[3] =
      (static_cast<std::uint64_t>(x + dw) << 4) | (static_cast<std::uint64_t>(y + cell.drawn_height) << 20);
  // Comes after the cell is filled in, since rendering reads its glyph, block width and drawn
  // size.
  render_glyph(f, style, page, cell, row, column);
  return &cell;
}

void take_reference(GlyphCell* cell) {
  GlyphPage* page = cell->page;
  const StylePages& list = *page->owner;
  // The cell's place in the vector gives its position: index 13 with 5 columns is row 2, column 3.
  // The loops then raise the same cells that release_glyph_cell lowers.
  const std::size_t index = static_cast<std::size_t>(cell - page->cells.data());
  const int row = static_cast<int>(index / list.columns), column = static_cast<int>(index % list.columns);
  for (int a = 0; a < cell->block_height; ++a)
    for (int b = 0; b < cell->block_width; ++b)
      ++page->cells[static_cast<std::size_t>(row + a) * list.columns + column + b].references;
  ++page->references;
}

// The texture is released before its memory is freed, and the number returns to the pool only
// after that, so it can't be claimed while the old image is still registered.
void free_page(GlyphPage* page) {
  StylePages& list = *page->owner;
  unlink_node(list.first, list.last, page);
  TexRelease(page->image);
  heap_free(page->image);
  free_text_texture_id(page->number);
  delete page;
}

}  // namespace

// Both ends of the range count as icons.
bool is_icon_code(std::uint32_t code) { return code >= kIconFirst && code <= kIconLast; }

void init_glyph_cache(int font_count) {
  free_glyph_cache();
  g_glyph_cache.assign(static_cast<std::size_t>(font_count > 0 ? font_count : 0), GlyphCacheFont{});
  for (int i = 0; i < font_count; ++i) g_glyph_cache[static_cast<std::size_t>(i)].slot = font_slot(i);
}

// Frees pages whether or not they are referenced, which leaves any cell pointer dangling. Labels
// must drop their glyphs first, because release_glyph_cell reads the cell's page.
void free_glyph_cache() {
  for (GlyphCacheFont& f : g_glyph_cache)
    for (StylePages& s : f.styles)
      while (s.first) free_page(s.first);
  g_glyph_cache.clear();
}

int glyph_page_count() {
  int n = 0;
  for (const GlyphCacheFont& f : g_glyph_cache)
    for (const StylePages& s : f.styles)
      for (GlyphPage* p = s.first; p; p = p->next) ++n;
  return n;
}

// Looks only and takes no reference. A hit needs a nonzero block width, which only a block's
// top-left cell has, and a live reference, since released cells keep their code.
GlyphCell* find_cached_glyph(int font, int style, const std::uint8_t key[8], std::uint32_t code) {
  font = real_font_number(font);
  if (font < 0 || static_cast<std::size_t>(font) >= g_glyph_cache.size() || style < 0 || style >= kGlyphStyles)
    return nullptr;
  for (GlyphPage* p = g_glyph_cache[static_cast<std::size_t>(font)].styles[style].first; p; p = p->next) {
    if (!keys_match(style, p, key)) continue;
    for (GlyphCell& c : p->cells)
      if (c.code == code && c.block_width && c.references > 0) return &c;
  }
  return nullptr;
}

// Returns a cell holding one new reference, which the caller gives back through
// release_glyph_cell. The style is settled before the search, so requests that fall back to plain
// share the plain pages.
GlyphCell* get_glyph_cell(int font, std::uint32_t code, int style, const std::uint8_t key[8]) {
  static const std::uint8_t kNoKey[8] = {};
  if (!key) key = kNoKey;
  font = real_font_number(font);
  if (font < 0 || static_cast<std::size_t>(font) >= g_glyph_cache.size() || !font_loaded(font)) return nullptr;
  // Icons are kept plain, as are unknown styles; the next test does the same for fonts without a
  // 16-colour palette, which build_palette can't tint.
  if (style < 0 || style >= kGlyphStyles || is_icon_code(code)) style = 0;
  GlyphCacheFont& f = g_glyph_cache[static_cast<std::size_t>(font)];
  f.slot = font_slot(font);
  if (style && font_palette_size(f.slot) != 16) style = 0;
  if (GlyphCell* hit = find_cached_glyph(font, style, key, code)) {
    take_reference(hit);
    return hit;
  }
  // Fixed at the font's first glyph: 16 colours give 4-bit pages of 128 x 128, others 8-bit pages
  // of 128 x 64, either way 8192 bytes.
  if (f.format == 0) {
    const bool four = font_palette_size(f.slot) == 16;
    f.format = four ? 1 : 2;
    f.page_width = 128;
    f.page_height = four ? 128 : 64;
  }
  StylePages& list = f.styles[style];
  // The grid is also set once per style, because existing pages are indexed with its column count.
  if (list.cell_width == 0) {
    int pw, ph;
    margin_of(style, &pw, &ph);
    const int cw = slot_cell_width(f.slot), lh = slot_line_height(f.slot);
    if (f.format == 1) {
      // Cell width is in bytes here. A plain font with 20 x 24 cells gets (0 + 20 + 2) / 2 = 11
      // bytes by 26 rows, so 64 / 11 = 5 columns and 128 / 26 = 4 rows.
      list.cell_width = static_cast<std::uint8_t>(std::max(1, (pw + cw + 2) / 2));
      list.cell_height = static_cast<std::uint8_t>(std::min(128, ph + lh + 2));
      list.columns = static_cast<std::uint8_t>(std::max(1, 128 / 2 / list.cell_width));
      list.rows = static_cast<std::uint8_t>(std::max(1, 128 / list.cell_height));
    } else {
      // One byte a pixel: the same 20 x 24 font gets cells of 22 x 26, so 5 columns and 2 rows.
      list.cell_width = static_cast<std::uint8_t>(std::min(128, pw + cw + 2));
      list.cell_height = static_cast<std::uint8_t>(std::min(64, ph + lh + 2));
      list.columns = static_cast<std::uint8_t>(std::max(1, 128 / list.cell_width));
      list.rows = static_cast<std::uint8_t>(std::max(1, 64 / list.cell_height));
    }
  }
  return allocate_glyph_cell(font, code, style, key);
}

void release_glyph_cell(GlyphCell* cell) {
  if (!cell || !cell->page) return;
  GlyphPage* page = cell->page;
  const StylePages& list = *page->owner;
  const std::size_t index = static_cast<std::size_t>(cell - page->cells.data());
  const int row = static_cast<int>(index / list.columns), column = static_cast<int>(index % list.columns);
  for (int a = 0; a < cell->block_height; ++a)
    for (int b = 0; b < cell->block_width; ++b) {
      GlyphCell& c = page->cells[static_cast<std::size_t>(row + a) * list.columns + column + b];
      if (c.references > 0) --c.references;
    }
  // The last use frees the whole page and the cell with it, so the caller must not touch the
  // pointer after this call.
  if (--page->references <= 0) free_page(page);
}

// ---------------------------------------------------------------------------
// Label glyph lists

void set_glyph_colour(LabelGlyph* g, const std::uint8_t rgba[4]) {
  // Icons keep the colours of their picture: they are drawn in white and take only the alpha, so
  // they still fade with the text.
  if (!g || !rgba) return;
  if (g->attributes & kCharAttrIcon) {
    g->colour[0] = g->colour[1] = g->colour[2] = 255;
    g->colour[3] = rgba[3];
  } else {
    std::memcpy(g->colour, rgba, 4);
  }
}

// Works on the token just read, so it must run before the next read_text_token. The glyph is
// appended even when no cell could be had, which keeps the list in step with the characters of the
// string; recolour_label_glyphs depends on that.
LabelGlyph* add_label_glyph(int font, TextLabel* label, FontSlot*) {
  const TextToken& t = current_text_token();
  auto* g = new LabelGlyph{};
  g->code = t.code;
  g->attributes = char_attr(font, t.code);
  set_glyph_colour(g, t.colour_set ? t.colour : label->colour);
  g->cell = get_glyph_cell(font, t.code, label->style, label->style_colours);
  if (label->glyphs_last) label->glyphs_last->next = g; else label->glyphs_first = g;
  label->glyphs_last = g;
  ++label->glyph_count;
  return g;
}

// Appends to the label's list without emptying it, so a label that already has glyphs needs
// free_label_glyphs first.
void build_label_glyphs(TextLabel* label) {
  if (!label || !label->string) return;
  int font = label->real_font;
  FontSlot* slot = label->font_slot;
  reset_text_reader();
  label->glyph_count = 0;
  for (const char* p = label->string;;) {
    const TextToken& t = read_text_token(p);
    if (!t.is_character && t.kind == kTokenEnd) break;
    // A token of length 0 still moves on by one byte; otherwise the loop would never end.
    p += t.length ? t.length : 1;
    if (t.is_character) {
      // A change to a font that is not loaded is ignored, and the text goes on in the current one.
      add_label_glyph(font, label, slot);
    } else if (t.kind == kTokenFont && font_loaded(t.font)) {
      font = real_font_number(t.font);
      slot = font_slot(font);
    }
  }
}

// Each glyph holds a reference on its cell, which is given back before the glyph is deleted; a
// glyph without a cell is accepted. The link is read first because the node is gone afterwards.
void free_label_glyphs(TextLabel* label) {
  if (!label) return;
  for (LabelGlyph* g = label->glyphs_first; g;) {
    LabelGlyph* next = g->next;
    release_glyph_cell(g->cell);
    delete g;
    g = next;
  }
  label->glyphs_first = label->glyphs_last = nullptr;
  label->glyph_count = 0;
}

// Reads the string again and pairs its characters with the existing glyphs in order, so the string
// must still be the one they were built from. The loop also ends when the glyphs run out.
void recolour_label_glyphs(TextLabel* label) {
  if (!label || !label->string) return;
  std::uint8_t colour[4];
  std::memcpy(colour, label->colour, 4);
  bool any = false;
  LabelGlyph* g = label->glyphs_first;
  reset_text_reader();
  for (const char* p = label->string; g;) {
    const TextToken& t = read_text_token(p);
    if (!t.is_character && t.kind == kTokenEnd) break;
    p += t.length ? t.length : 1;
    if (!t.is_character) {
      if (t.kind == kTokenColour) std::memcpy(colour, t.colour, 4);
      continue;
    }
    // The label's factor scales alpha only: alpha 200 at 0.5 becomes 100. The running colour stays
    // unscaled, so the factor is not applied twice.
    std::uint8_t c[4] = {colour[0], colour[1], colour[2],
                         static_cast<std::uint8_t>(static_cast<float>(colour[3]) * label->colour_factor)};
    set_glyph_colour(g, c);
    any = any || g->colour[3] != 0;
    g = g->next;
  }
  label->drawable = any ? 1 : 0;
}

// Lists each page image once, in order of first use, however many glyphs share it. The label owns
// the array; the old one is deleted, and a label without pages gets null.
void collect_label_pages(TextLabel* label) {
  if (!label) return;
  std::vector<ImageBuffer*> pages;
  for (LabelGlyph* g = label->glyphs_first; g; g = g->next) {
    if (!g->cell || !g->cell->page) continue;
    ImageBuffer* image = g->cell->page->image;
    if (std::find(pages.begin(), pages.end(), image) == pages.end()) pages.push_back(image);
  }
  delete[] label->textures;
  label->textures = nullptr;
  label->texture_count = static_cast<std::uint16_t>(pages.size());
  if (!pages.empty()) {
    label->textures = new ImageBuffer*[pages.size()];
    std::copy(pages.begin(), pages.end(), label->textures);
  }
}

void set_glyph_quad(LabelGlyph* g, float x, float y, float w, float h) {
  if (!g) return;
  // Corners in the order of the cell's texels: x 10, y 20, w 8, h 12 gives (10, 20), (18, 20),
  // (10, 32), (18, 32).
  const float c[4][4] = {{x, y, 0, 1}, {x + w, y, 0, 1}, {x, y + h, 0, 1}, {x + w, y + h, 0, 1}};
  std::memcpy(g->corners, c, sizeof c);
}

void refresh_label(TextLabel* label) {
  if (!label) return;
  if (switch_word_2d() & kSwitchPlacement) {
    // A full layout takes the place of a mere reposition, so only one of the two runs.
    if (label->dirty & kLabelRelayout) {
      layout_label(label);
      label->dirty &= static_cast<std::uint8_t>(~(kLabelRelayout | kLabelReposition));
    } else if (label->dirty & kLabelReposition) {
      reproject_label(label);
    }
    if (label->dirty & kLabelColours) recolour_label_glyphs(label);
    if (label->dirty & kLabelTextures) collect_label_pages(label);
  }
  label->drawable = label->drawn_count > 0 ? 1 : 0;
  // Comes after the steps above because collect_label_pages may have changed the texture count
  // that the packet size depends on.
  label->size = packet_size(1, label->drawn_count, label->texture_count);
  label->dirty = 0;
}

// The refresh must come before the submit, which uses the drawable flag and size it sets.
void label_frame(void* p) {
  auto* label = static_cast<TextLabel*>(p);
  if (!label || !label->visible || !label->glyphs_first) return;
  refresh_label(label);
  if (label->drawable) submit_draw_entry(label->draw_entry, label->layer, label->size, label->depth);
}

void refresh_label_if_visible(TextLabel* label) {
  if (label && label->visible && label->glyphs_first) refresh_label(label);
}

// Pages are held by raw pointers, so emptying the table this way frees no page and returns no
// texture number, unlike free_glyph_cache.
void reset_glyph_cache_records() {
  g_glyph_cache = std::vector<GlyphCacheFont>{};
}
