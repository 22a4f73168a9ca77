/*
 * Builds a packed bitmap font from a face FreeType can open, and renders single lines of text to
 * 8-bit coverage. In rasterise_font each code point is drawn into a cell of common line height,
 * keyed by packed_code and reduced to 4-bit pixels by glyph_from_coverage. The resulting FontSpec
 * goes to write_font, which groups the glyphs with range_of, sorts them and compresses each one
 * through a shared SmallDeflater. Text rendering is a separate path that opens and closes its own
 * FreeType library and face on each call.
 */
#include "writers/font_writer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/byte_order.h"

namespace writers {

namespace {

constexpr int kRanges = 54;
constexpr std::size_t kHeader = 16;
constexpr std::size_t kRangeBytes = 8;
constexpr std::size_t kGlyphBytes = 16;

// Takes a code already packed by packed_code, not a code point, so the thresholds separate UTF-8
// lengths of one to four bytes. Three-byte codes with lead byte 0xEE (U+E000 to U+EFFF) get range
// 3 of their own. U+00E9 packs to 0xC3A9 and so falls in range 1.
int range_of(std::uint32_t code) {
  if (code < 0x100) return 0;
  if (code < 0x10000) return 1;
  if (code < 0x1000000) return (code >> 16) == 0xEE ? 3 : 2;
  return 4;
}

}  // namespace

// The braces zero the z_stream, which matters because deflateInit reads its allocator fields; null
// there selects zlib's own allocator.
SmallDeflater::SmallDeflater() : stream_(new z_stream{}) {
  deflateInit(static_cast<z_stream*>(stream_), 9);
}

// deflateEnd must come before the delete, since it frees the internal state reached through the
// stream.
SmallDeflater::~SmallDeflater() {
  deflateEnd(static_cast<z_stream*>(stream_));
  delete static_cast<z_stream*>(stream_);
}

// Resetting the stream makes each result a complete, independent zlib stream while reusing the
// memory allocated by the constructor.
std::vector<std::uint8_t> SmallDeflater::deflate(const std::vector<std::uint8_t>& data) {
  auto* zs = static_cast<z_stream*>(stream_);
  deflateReset(zs);
  // Sized from deflateBound so that a single Z_FINISH call can complete; the unused tail, counted
  // by avail_out, is cut off afterwards.
  std::vector<std::uint8_t> out(deflateBound(zs, static_cast<uLong>(data.size())) + 16);
  zs->next_in = const_cast<Bytef*>(data.data());
  zs->avail_in = static_cast<uInt>(data.size());
  zs->next_out = out.data();
  zs->avail_out = static_cast<uInt>(out.size());
  ::deflate(zs, Z_FINISH);
  out.resize(out.size() - zs->avail_out);
  return out;
}

// Puts the UTF-8 bytes of a code point into one integer, lead byte highest: U+00E9 gives 0xC3 and
// 0xA9, hence 0xC3A9. Numeric order of the results matches code point order.
std::uint32_t packed_code(std::uint32_t cp) {
  if (cp < 0x80) return cp;
  if (cp < 0x800) return ((0xC0 | (cp >> 6)) << 8) | (0x80 | (cp & 0x3f));
  if (cp < 0x10000) return ((0xE0 | (cp >> 12)) << 16) | ((0x80 | ((cp >> 6) & 0x3f)) << 8) | (0x80 | (cp & 0x3f));
  return (static_cast<std::uint32_t>(0xF0 | (cp >> 18)) << 24) | ((0x80 | ((cp >> 12) & 0x3f)) << 16) |
         ((0x80 | ((cp >> 6) & 0x3f)) << 8) | (0x80 | (cp & 0x3f));
}

// Sixteen white RGBA entries. Alpha climbs over entries 0 to 7 from 0 to 128 (entry 1 gets 18),
// matching the levels glyph_from_coverage produces; entries 8 to 15 stay at 128.
std::vector<std::uint8_t> glyph_ramp_palette() {
  std::vector<std::uint8_t> p(64, 255);
  for (int k = 0; k < 8; ++k) p[4 * k + 3] = static_cast<std::uint8_t>(k * 128 / 7);
  for (int k = 8; k < 16; ++k) p[4 * k + 3] = 128;
  return p;
}

// Coverage must hold at least width * rows bytes, row by row with a stride of width. Two pixels
// share a byte, so an odd width is rounded up and its last low nibble stays 0.
FontGlyphSpec glyph_from_coverage(std::uint32_t code, int advance, int line_height, int width, int rows,
                                  const std::vector<std::uint8_t>& coverage) {
  FontGlyphSpec g;
  g.code = code;
  g.advance = static_cast<std::uint8_t>(std::clamp(advance, 0, 255));
  g.height = static_cast<std::uint8_t>(std::clamp(line_height, 0, 255));
  g.bytes_per_row = static_cast<std::uint8_t>(std::clamp((width + 1) / 2, 0, 255));
  g.rows = static_cast<std::uint8_t>(std::clamp(rows, 0, 255));
  g.box_width = g.bytes_per_row;
  g.box_height = g.rows;
  g.pixels.assign(static_cast<std::size_t>(g.bytes_per_row) * g.rows, 0);
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < width && x / 2 < g.bytes_per_row; ++x) {
      // Rounds 0..255 to the nearest of eight levels: 18 gives 0, 19 gives 1, 128 gives 4 and 255
      // gives 7.
      const int level = (coverage[static_cast<std::size_t>(y) * width + x] * 7 + 127) / 255;
      std::uint8_t& b = g.pixels[static_cast<std::size_t>(y) * g.bytes_per_row + x / 2];
      // The left pixel of each pair goes in the high nibble. Or-ing works because the buffer
      // starts zeroed.
      b = static_cast<std::uint8_t>(b | ((x & 1) ? level : level << 4));
    }
  return g;
}

std::vector<std::uint8_t> write_font(const FontSpec& spec) {
  // Holds pointers into spec.glyphs, so the spec must stay unchanged until writing ends. The map
  // also fixes the order in which ranges are written.
  std::map<int, std::vector<const FontGlyphSpec*>> ranges;
  for (const FontGlyphSpec& g : spec.glyphs) ranges[range_of(g.code)].push_back(&g);
  for (auto& [r, list] : ranges)
    std::sort(list.begin(), list.end(), [](const FontGlyphSpec* a, const FontGlyphSpec* b) { return a->code < b->code; });
  std::vector<std::uint8_t> out(kHeader, 0);
  out[2] = spec.cell_width;
  out[3] = spec.line_height;
  const std::size_t range_table = out.size();
  // All range slots are reserved up front; those without glyphs keep a zero count and offset.
  out.resize(out.size() + kRangeBytes * kRanges, 0);
  const std::size_t palette = out.size();
  std::vector<std::uint8_t> pal = spec.palette;
  // Pads or cuts the palette to exactly the declared colour count. With 16 colours it occupies
  // bytes 448 to 511, and the first glyph records start at 512.
  pal.resize(static_cast<std::size_t>(spec.colours) * 4, 0);
  out.insert(out.end(), pal.begin(), pal.end());
  plat::store_u32_le(&out[4], static_cast<std::uint32_t>(range_table));
  plat::store_u32_le(&out[8], static_cast<std::uint32_t>(palette));
  plat::store_u16_le(&out[12], static_cast<std::uint16_t>(spec.colours));
  SmallDeflater deflater;
  for (auto& [r, list] : ranges) {
    const std::size_t glyphs = out.size();
    plat::store_u16_le(&out[range_table + kRangeBytes * r], static_cast<std::uint16_t>(list.size()));
    plat::store_u32_le(&out[range_table + kRangeBytes * r + 4], static_cast<std::uint32_t>(glyphs));
    // A range's records are reserved as one block before its pixel streams are appended, so record
    // i stays at a fixed distance from the block's start.
    out.resize(out.size() + kGlyphBytes * list.size(), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const FontGlyphSpec& g = *list[i];
      const std::vector<std::uint8_t> stream = deflater.deflate(g.pixels);
      const std::size_t at = out.size();
      out.insert(out.end(), stream.begin(), stream.end());
      // Taken only after the insert, which may reallocate out and would leave an earlier pointer
      // dangling.
      std::uint8_t* rec = &out[glyphs + kGlyphBytes * i];
      plat::store_u32_le(rec, g.code);
      plat::store_u16_le(rec + 4, static_cast<std::uint16_t>(stream.size()));
      rec[6] = g.advance;
      rec[7] = g.height;
      rec[8] = g.bytes_per_row;
      rec[9] = g.rows;
      rec[10] = g.box_width;
      rec[11] = g.box_height;
      // Stream offsets, like the table offsets, count from the start of the font block.
      plat::store_u32_le(rec + 12, static_cast<std::uint32_t>(at));
    }
  }
  return out;
}

// Glyphs are appended to out, while its line height, palette and cell width are overwritten. If
// FreeType or the face cannot be opened, out is left untouched.
bool rasterise_font(const std::string& face_path, int pixel_size, const std::vector<std::uint32_t>& code_points,
                    FontSpec* out, std::string* error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    if (error) *error = "FreeType could not start";
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, face_path.c_str(), 0, &face) != 0) {
    if (error) *error = "cannot open " + face_path;
    FT_Done_FreeType(library);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
  // FreeType metrics are in 1/64 pixel, hence the shifts; the descender is negative below the
  // baseline, so it is negated to add to the line height.
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
  const int line = ascender + descender;
  out->line_height = static_cast<std::uint8_t>(line);
  out->colours = 16;
  out->palette = glyph_ramp_palette();
  int cell = 0;
  for (std::uint32_t cp : code_points) {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
    // A character the face lacks would load as its missing-glyph picture, so it is dropped here.
    if (cp != ' ' && FT_Get_Char_Index(face, cp) == 0) continue;
    const FT_GlyphSlot s = face->glyph;
    const int advance = static_cast<int>(s->advance.x >> 6);
    const int left = std::max(0, s->bitmap_left);
    // A negative left bearing is moved to 0 and the cell is widened past the advance where needed,
    // so no column is cut: left 1 with a 10 pixel bitmap and advance 9 gives width 11.
    const int width = std::max(advance, left + static_cast<int>(s->bitmap.width));
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * line, 0);
    for (unsigned y = 0; y < s->bitmap.rows; ++y) {
      const int ty = ascender - s->bitmap_top + static_cast<int>(y);
      if (ty < 0 || ty >= line) continue;
      for (unsigned x = 0; x < s->bitmap.width; ++x) {
        const int tx = left + static_cast<int>(x);
        if (tx >= width) continue;
        coverage[static_cast<std::size_t>(ty) * width + tx] = s->bitmap.buffer[y * static_cast<unsigned>(s->bitmap.pitch) + x];
      }
    }
    out->glyphs.push_back(glyph_from_coverage(packed_code(cp), advance, line, width, line, coverage));
    if (cp == 'M') cell = width;
  }
  // The width of 'M' serves as the cell width, with the pixel size as fallback when 'M' was not
  // rasterised.
  out->cell_width = static_cast<std::uint8_t>(cell ? cell : pixel_size);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return true;
}

namespace {
// Decodes one UTF-8 code point (no validation beyond the lead byte's length).
std::uint32_t next_utf8(const std::string& text, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(text[i++]);
  int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
  // The shifted mask strips the length bits of the lead byte: 0x1f, 0x0f or 0x07 for one, two or
  // three following bytes. A sequence cut off by the end of the text yields the bits read so far.
  std::uint32_t cp = extra ? c & (0x3f >> extra) : c;
  for (int k = 0; k < extra && i < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3f);
  return cp;
}
}  // namespace

// Both passes walk the same text with the same advances; the first only sums them, because the
// buffer cannot be sized before the width is known.
TextCoverage render_text_coverage(const std::string& face_path, int pixel_size, const std::string& utf8) {
  TextCoverage out;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return out;
  FT_Face face = nullptr;
  if (FT_New_Face(library, face_path.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return out;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  out.height = ascender + static_cast<int>(-(face->size->metrics.descender >> 6));
  // First the width, then the pixels.
  for (int pass = 0; pass < 2; ++pass) {
    int pen = 0;
    for (std::size_t i = 0; i < utf8.size();) {
      std::uint32_t cp = next_utf8(utf8, i);
      if (FT_Load_Char(face, cp, pass ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      if (pass) {
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
          for (unsigned x = 0; x < g->bitmap.width; ++x) {
            int tx = pen + g->bitmap_left + static_cast<int>(x);
            int ty = ascender - g->bitmap_top + static_cast<int>(y);
            if (tx < 0 || ty < 0 || tx >= out.width || ty >= out.height) continue;
            std::uint8_t v = g->bitmap.buffer[y * static_cast<unsigned>(g->bitmap.pitch) + x];
            std::uint8_t& p = out.pixels[static_cast<std::size_t>(ty) * out.width + tx];
            // Keeps the stronger value where neighbouring glyphs overlap, so a later glyph's faint
            // edge does not erase an earlier one.
            p = std::max(p, v);
          }
      }
      pen += static_cast<int>(g->advance.x >> 6);
    }
    if (!pass) {
      // Two spare columns leave room for a last glyph that reaches slightly past its advance;
      // anything further is clipped in the second pass.
      out.width = pen + 2;
      out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return out;
}

}  // namespace writers
