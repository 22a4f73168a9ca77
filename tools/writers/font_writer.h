// Writers for the 2D layer's font files, and the rasteriser that makes
// their glyphs from a TrueType face with FreeType.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct FontGlyphSpec {
  std::uint32_t code = 0;  // packed UTF-8 bytes, first byte most significant
  std::uint8_t advance = 0;
  std::uint8_t height = 0;  // second metric: the quad height of a space
  std::uint8_t bytes_per_row = 0;
  std::uint8_t rows = 0;
  std::uint8_t box_width = 0;   // bytes
  std::uint8_t box_height = 0;  // rows
  // rows x bytes_per_row; 4-bit fonts: first pixel in the high nibble.
  std::vector<std::uint8_t> pixels;
};

struct FontSpec {
  std::uint8_t cell_width = 0;
  std::uint8_t line_height = 0;
  int colours = 16;  // 16 or 256
  // Stored form: colours x RGBA, alpha 0..128.
  std::vector<std::uint8_t> palette;
  std::vector<FontGlyphSpec> glyphs;
};

// Compresses many small buffers into zlib streams with one reused deflate
// state (setting up a state costs far more than a glyph's few bytes).
class SmallDeflater {
 public:
  SmallDeflater();
  ~SmallDeflater();
  SmallDeflater(const SmallDeflater&) = delete;
  SmallDeflater& operator=(const SmallDeflater&) = delete;
  std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& data);

 private:
  void* stream_;
};

// The font file's bytes (glyphs sorted into ranges by their code's byte
// length, ascending within a range).
std::vector<std::uint8_t> write_font(const FontSpec& spec);

// The packed UTF-8 code of a Unicode code point.
std::uint32_t packed_code(std::uint32_t code_point);

// The 16-colour palette of the generated fonts: entry k (0..7) white with
// alpha k x 128 / 7; entries 8..15 opaque white.
std::vector<std::uint8_t> glyph_ramp_palette();

// A 4-bit glyph from a coverage bitmap (0..255 a pixel, width x rows),
// quantised to the levels 0..7.
FontGlyphSpec glyph_from_coverage(std::uint32_t code, int advance, int line_height, int width, int rows,
                                  const std::vector<std::uint8_t>& coverage);

// Rasterises the code points of a DejaVu face at a pixel height (line
// height = ascender - descender); false when the face cannot be opened.
bool rasterise_font(const std::string& face_path, int pixel_size, const std::vector<std::uint32_t>& code_points,
                    FontSpec* out, std::string* error);

// A line of UTF-8 text rasterised with a DejaVu face at a pixel height, as a
// coverage bitmap (0..255 a pixel) of width x height; empty when the face
// cannot be opened.
struct TextCoverage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};
TextCoverage render_text_coverage(const std::string& face_path, int pixel_size, const std::string& utf8);

}  // namespace writers
