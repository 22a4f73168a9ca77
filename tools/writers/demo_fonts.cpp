// Fonts, icons, the interface sheet and the flag catalogues of the demo
// data. Fonts are rasterised with FreeType from the DejaVu faces of the
// distribution; the button icons are drawn here with 4 x 4 supersampling.
#include <cmath>
#include <functional>

#include "writers/demo_environment.h"
#include "writers/catalog_writer.h"
#include "writers/demo_ui2d.h"
#include "writers/packed_block_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

namespace {

// The closing slash is needed, as demo_font_spec joins folder and face name as plain strings.
const char* const kFaceFolder = "/usr/share/fonts/truetype/dejavu/";

// `pixels` is the size handed to the rasteriser; `icons` adds the 16 button glyphs to the font.
struct DemoFontRow {
  const char* face;
  int pixels;
  bool icons;
};

// Rows 1..31 of the font table (row 0 has no file).
const DemoFontRow kDemoFonts[32] = {
    {nullptr, 0, false},
    {"DejaVuSans.ttf", 14, false},
    {"DejaVuSans-Bold.ttf", 18, false},
    {"DejaVuSerif.ttf", 16, false},
    {"DejaVuSerif-Italic.ttf", 16, false},
    {"DejaVuSansCondensed.ttf", 16, false},
    {"DejaVuSansCondensed-Oblique.ttf", 16, false},
    {"DejaVuSansMono.ttf", 14, false},
    {"DejaVuSerifCondensed.ttf", 16, false},
    {"DejaVuSerifCondensed-Italic.ttf", 16, false},
    {"DejaVuSans.ttf", 12, false},
    {"DejaVuSans.ttf", 16, false},
    {"DejaVuSans.ttf", 22, false},
    {"DejaVuSans-Bold.ttf", 16, false},
    {"DejaVuSans-BoldOblique.ttf", 16, false},
    {"DejaVuSansCondensed-Bold.ttf", 12, false},
    {"DejaVuSansCondensed-Bold.ttf", 16, false},
    {"DejaVuSans.ttf", 16, false},
    {"DejaVuSans-Oblique.ttf", 16, false},
    {"DejaVuSerif-Bold.ttf", 16, false},
    {"DejaVuSerif-BoldItalic.ttf", 16, false},
    {"DejaVuSans.ttf", 10, false},
    {"DejaVuSans.ttf", 14, false},
    {"DejaVuSans.ttf", 18, false},       // 23: the menu font; icons come from 25
    {"DejaVuSans.ttf", 24, true},
    {"DejaVuSans-Bold.ttf", 18, true},  // 25
    {"DejaVuSans-Bold.ttf", 20, false},
    {"DejaVuSans.ttf", 20, false},
    {"DejaVuSans.ttf", 16, false},
    {"DejaVuSansCondensed.ttf", 20, false},
    {"DejaVuSansCondensed.ttf", 16, false},
    {"DejaVuSans-Bold.ttf", 28, false},
};

// Gives 199 code points in rising order: 95 from ASCII, 96 from Latin-1 and eight punctuation and
// currency signs. The control codes between the first two ranges are left out.
std::vector<std::uint32_t> demo_code_points() {
  std::vector<std::uint32_t> cps;
  for (std::uint32_t c = 0x20; c <= 0x7e; ++c) cps.push_back(c);
  for (std::uint32_t c = 0xa0; c <= 0xff; ++c) cps.push_back(c);
  for (std::uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201cu, 0x201du, 0x2026u, 0x20acu}) cps.push_back(c);
  return cps;
}

using Shape = std::function<bool(float x, float y)>;  // x, y in -1..1

// Coverage of a shape over a size x size box.
std::vector<std::uint8_t> cover(int size, const Shape& inside) {
  // Each pixel is tested at 16 points, and the share of hits becomes its coverage.
  std::vector<std::uint8_t> c(static_cast<std::size_t>(size) * size, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at the centres of a 4 x 4 grid within the pixel, scaled to -1..1. With
          // size 4, the first sample of pixel 0 is at 0.125 / 4 * 2 - 1 = -0.9375.
          const float fx = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f) / static_cast<float>(size) * 2.0f - 1.0f;
          const float fy = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) / static_cast<float>(size) * 2.0f - 1.0f;
          hits += inside(fx, fy) ? 1 : 0;
        }
      // 16 hits give 255 and 8 hits give 127, as the division rounds down.
      c[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint8_t>(hits * 255 / 16);
    }
  return c;
}

bool disc(float x, float y, float r) { return x * x + y * y <= r * r; }
bool ring(float x, float y, float r0, float r1) { return disc(x, y, r1) && !disc(x, y, r0); }
bool box(float x, float y, float hx, float hy) { return std::fabs(x) <= hx && std::fabs(y) <= hy; }
// Triangle pointing in direction (dx, dy), half size h.
bool arrow(float x, float y, float dx, float dy, float h) {
  // Splits the point into its distance along the direction and across it, so (dx, dy) must have
  // length 1. The width shrinks from 0.6 * 2h either side at the base to nothing at the tip. Since
  // y grows downward, (0, -1) points up.
  const float along = x * dx + y * dy, across = -x * dy + y * dx;
  return along >= -h && along <= h && std::fabs(across) <= (h - along) * 0.6f;
}

// Icons 0 to 7 put a symbol inside a thin ring, 8 to 13 take the default branch, and 14 and 15 are
// discs with a part cut out.
Shape icon_shape(int i) {
  switch (i) {
    case 0: return [](float x, float y) { return ring(x, y, 0.82f, 0.98f) || ring(x, y, 0.35f, 0.55f); };
    case 1: return [](float x, float y) {
      return ring(x, y, 0.82f, 0.98f) || (std::fabs(x - y) < 0.16f && box(x, y, 0.5f, 0.5f)) ||
             (std::fabs(x + y) < 0.16f && box(x, y, 0.5f, 0.5f));
    };
    case 2: return [](float x, float y) {
      // The smaller triangle is cut out of the larger one, which leaves an outline.
      return ring(x, y, 0.82f, 0.98f) || (arrow(x, y + 0.05f, 0, -1, 0.5f) && !arrow(x, y + 0.05f, 0, -1, 0.28f));
    };
    case 3: return [](float x, float y) { return ring(x, y, 0.82f, 0.98f) || (box(x, y, 0.45f, 0.45f) && !box(x, y, 0.29f, 0.29f)); };
    case 4: return [](float x, float y) { return ring(x, y, 0.82f, 0.98f) || arrow(x, y, 0, -1, 0.55f); };
    case 5: return [](float x, float y) { return ring(x, y, 0.82f, 0.98f) || arrow(x, y, 1, 0, 0.55f); };
    case 6: return [](float x, float y) { return ring(x, y, 0.82f, 0.98f) || arrow(x, y, 0, 1, 0.55f); };
    case 7: return [](float x, float y) { return ring(x, y, 0.82f, 0.98f) || arrow(x, y, -1, 0, 0.55f); };
    case 14: return [](float x, float y) { return disc(x, y, 0.98f) && !disc(x, y, 0.5f); };
    case 15: return [](float x, float y) { return disc(x, y, 0.98f) && !ring(x, y, 0.4f, 0.6f); };
    default: {
      // Shoulder buttons, start and select: a bar with one or two notches.
      const int kind = i - 8;
      // `kind` runs from 0 to 5 here and is captured by value, because the shape is called after
      // this function has returned.
      return [kind](float x, float y) {
        const bool frame = box(x, y, 0.98f, 0.6f) && !box(x, y, 0.82f, 0.44f);
        const float bars = static_cast<float>(kind % 2 + 1);
        bool mark = false;
        // Centres the notches on x = 0: a single one sits at 0, two sit at -0.2 and 0.2.
        for (int b = 0; b < static_cast<int>(bars); ++b) mark = mark || box(x - (static_cast<float>(b) - (bars - 1) / 2) * 0.4f, y, 0.1f, 0.3f);
        // Kinds 4 and 5 replace the notches with one flat bar, thinner for kind 5.
        if (kind >= 4) mark = box(x, y, 0.45f, kind == 4 ? 0.12f : 0.06f);
        return frame || mark;
      };
    }
  }
}

}  // namespace

std::vector<FontGlyphSpec> button_icon_glyphs(int line_height) {
  std::vector<FontGlyphSpec> glyphs;
  // Leaves a row free above and below the icon, but never draws smaller than 4 pixels.
  const int size = std::max(4, line_height - 2);
  for (int i = 0; i < 16; ++i) {
    std::vector<std::uint8_t> c = cover(size, icon_shape(i));
    // One row of room above; the icon sits on the line.
    std::vector<std::uint8_t> tall(static_cast<std::size_t>(size + 2) * line_height, 0);
    // The second condition matters for line heights below 6, where the minimum size no longer
    // fits: at height 4 three rows are copied and the last is dropped, instead of writing past the
    // buffer. The + 1 on x leaves an empty column on either side.
    for (int y = 0; y < size && y + 1 < line_height; ++y)
      for (int x = 0; x < size; ++x) tall[static_cast<std::size_t>(y + 1) * (size + 2) + x + 1] = c[static_cast<std::size_t>(y) * size + x];
    // The icons take the private-use code points U+E000 to U+E00F, clear of the text characters in
    // demo_code_points.
    glyphs.push_back(glyph_from_coverage(packed_code(0xE000u + static_cast<std::uint32_t>(i)), size + 2, line_height,
                                         size + 2, line_height, tall));
  }
  return glyphs;
}

bool demo_font_spec(int n, FontSpec* out) {
  // Row 0 has a null face, so it must be turned away before the path is built.
  if (n < 1 || n > 31 || !out) return false;
  const DemoFontRow& row = kDemoFonts[n];
  *out = FontSpec{};
  // *out is already reset at this point, so a caller loses its old contents even when the face
  // cannot be rasterised.
  if (!rasterise_font(std::string(kFaceFolder) + row.face, row.pixels, demo_code_points(), out, nullptr)) return false;
  if (row.icons) {
    // Has to follow the rasterising, which sets the line height the icons are sized by.
    std::vector<FontGlyphSpec> icons = button_icon_glyphs(out->line_height);
    out->glyphs.insert(out->glyphs.end(), icons.begin(), icons.end());
  }
  return true;
}

std::vector<std::uint8_t> demo_font_file(int n) {
  FontSpec spec;
  // A font that cannot be made gives an empty file, the result write_archive treats as a failure.
  if (!demo_font_spec(n, &spec)) return {};
  return write_packed_block(write_font(spec), 1);
}


std::vector<std::uint8_t> demo_flags_small(const DemoContext& c) {
  // Pictures of 20 x 20 in tiles of 32; the large catalogue holds the same designs at 40 in tiles
  // of 64.
  return write_packed_block(write_image_catalog(demo_emblem_catalog(20, 32, c)), 1);
}

std::vector<std::uint8_t> demo_flags_large(const DemoContext& c) {
  return write_packed_block(write_image_catalog(demo_emblem_catalog(40, 64, c)), 1);
}

}  // namespace writers
