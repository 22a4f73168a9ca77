#include "writers/demo_characters.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <string>

#include "graphics/characters/character_caches.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/characters/player_textures.h"
#include "platform/byte_order.h"
#include "writers/font_writer.h"
#include "writers/humanoid_writer.h"
#include "writers/image_writer.h"
#include "writers/mesh_writer.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

const char* const kGlyphFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Palette indices of the kit picture: the shirt in colour range 0, its
// collar and cuffs in range 4, the shorts in range 5, the socks in range 9.
constexpr std::uint8_t kKitBody = 21, kKitTrim = 35, kKitShortsBody = 123, kKitSocksBody = 220;
// Piece pixels, before the piece's palette offset: sleeves into range 1,
// stripes and hoops into range 2, the shorts stripe into range 6 (offset
// 110) and the sock band into range 10 (offset 209).
constexpr std::uint8_t kKitSleevePixel = 13, kKitPatternPixel = 13, kKitShortsStripePixel = 37, kKitSockBandPixel = 25;

// Skins and hairs: the colours head models are made in (row 0 of the head
// colours, which head variants 1 and 2 remap).
using Rgb = std::array<std::uint8_t, 3>;
constexpr std::array<Rgb, 6> head_colours(int first) {
  std::array<Rgb, 6> out{};
  for (int i = 0; i < 6; ++i)
    for (int c = 0; c < 3; ++c) out[i][c] = static_cast<std::uint8_t>(kHeadColourRows[0][first + i][c]);
  return out;
}
constexpr std::array<Rgb, 6> kSkins = head_colours(0);
constexpr std::array<Rgb, 6> kHairs = head_colours(6);

std::vector<std::uint8_t> relocatable(const std::vector<std::vector<std::uint8_t>>& entries) {
  RelocatableBlockWriter w(static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].empty()) w.set_entry(static_cast<int>(i), w.add_data(entries[i].data(), entries[i].size(), 16));
  return w.finish();
}

std::vector<std::uint8_t> rgba(int n, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  std::vector<std::uint8_t> p;
  for (int i = 0; i < n; ++i) p.insert(p.end(), {r, g, b, a});
  return p;
}

void set_entry(std::vector<std::uint8_t>& p, int n, int r, int g, int b, int a) {
  p[4 * static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(r);
  p[4 * static_cast<std::size_t>(n) + 1] = static_cast<std::uint8_t>(g);
  p[4 * static_cast<std::size_t>(n) + 2] = static_cast<std::uint8_t>(b);
  p[4 * static_cast<std::size_t>(n) + 3] = static_cast<std::uint8_t>(a);
}

std::vector<std::uint8_t> image8(int w, int h, std::uint32_t number, const std::vector<std::uint8_t>& pixels,
                                 const std::vector<std::uint8_t>& palette) {
  ImageSpec s;
  s.type = 2;
  s.width = w;
  s.height = h;
  s.number = number;
  s.palette = palette;
  s.levels = {pixels};
  return write_image(s);
}

std::vector<std::uint8_t> image4(int w, int h, std::uint32_t number, const std::vector<std::uint8_t>& indices,
                                 const std::vector<std::uint8_t>& palette) {
  ImageSpec s;
  s.type = 1;
  s.width = w;
  s.height = h;
  s.number = number;
  s.palette = palette;
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(w * h / 2), 0);
  for (int i = 0; i < w * h; ++i)
    packed[static_cast<std::size_t>(i / 2)] |= static_cast<std::uint8_t>((indices[static_cast<std::size_t>(i)] & 15) << ((i & 1) * 4));
  s.levels = {packed};
  return write_image(s);
}

// A halved copy of 8-bit pixels (top-left sample of each 2x2).
std::vector<std::uint8_t> halve(const std::vector<std::uint8_t>& p, int w, int h) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w / 2 * h / 2));
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) out[static_cast<std::size_t>(y * (w / 2) + x)] = p[static_cast<std::size_t>(2 * y * w + 2 * x)];
  return out;
}

// A grey ramp over each colour range of the composed kits: modulated by a
// kit colour it shades from 70 to 100 per cent.
std::vector<std::uint8_t> kit_ramp_palette() {
  std::vector<std::uint8_t> p = rgba(256, 255, 255, 255, 128);
  const int ranges[15][2] = {{1, 28},   {85, 25},  {60, 25},  {41, 19},  {29, 12},  {111, 25}, {136, 23}, {159, 23},
                             {182, 22}, {210, 19}, {228, 12}, {240, 12}, {252, 2},  {254, 1},  {255, 1}};
  for (const auto& r : ranges)
    for (int j = 0; j < r[1]; ++j) {
      const int v = r[1] > 1 ? 180 + 75 * j / (r[1] - 1) : 255;
      set_entry(p, r[0] + j, v, v, v, 128);
    }
  set_entry(p, 0, 0, 0, 0, 0);
  return p;
}

// A glyph's coverage placed centred in a w x h cell; values 0..255.
std::vector<std::uint8_t> glyph_cell(char c, int pixel_size, int w, int h) {
  std::vector<std::uint8_t> cell(static_cast<std::size_t>(w * h), 0);
  const TextCoverage t = render_text_coverage(kGlyphFace, pixel_size, std::string(1, c));
  if (t.width == 0) return cell;
  // The inked columns of the coverage.
  int left = t.width, right = -1;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x)
      if (t.pixels[static_cast<std::size_t>(y * t.width + x)]) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  if (right < left) return cell;
  const int ink = right - left + 1;
  const int dx = (w - ink) / 2 - left, dy = (h - t.height) / 2;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      const int tx = x + dx, ty = y + dy;
      if (tx >= 0 && ty >= 0 && tx < w && ty < h)
        cell[static_cast<std::size_t>(ty * w + tx)] = t.pixels[static_cast<std::size_t>(y * t.width + x)];
    }
  return cell;
}

// Pastes a glyph cell into a 4-bit sheet: ink levels 1..fill_top, and an
// outline index around strong ink.
void paste_glyph(std::vector<std::uint8_t>& sheet, int sw, int sh, const std::vector<std::uint8_t>& cell, int x0, int y0,
                 int w, int h, int fill_top, int outline) {
  auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h ? cell[static_cast<std::size_t>(y * w + x)] : 0; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x0 + x, sy = y0 + y;
      if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
      int v = 0;
      if (at(x, y) > 0) {
        v = 1 + at(x, y) * (fill_top - 1) / 255;
      } else {
        for (int k = -2; k <= 2 && !v; ++k)
          for (int l = -2; l <= 2 && !v; ++l)
            if (at(x + k, y + l) > 128) v = outline;
      }
      sheet[static_cast<std::size_t>(sy * sw + sx)] = static_cast<std::uint8_t>(v);
    }
}

std::uint32_t f32(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// A filled disc, square, diamond or shield of index v in a picture of
// side `size`.
void shape(std::vector<std::uint8_t>& p, int kind, std::uint8_t v, int inset, int size = 64) {
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int dx = x - size / 2, dy = y - size / 2, r = size / 2 - 2 - inset;
      bool in = false;
      switch (kind % 4) {
        case 0: in = dx * dx + dy * dy < r * r; break;
        case 1: in = std::abs(dx) < r && std::abs(dy) < r; break;
        case 2: in = std::abs(dx) + std::abs(dy) < r; break;
        default: in = std::abs(dx) < r && dy > -r && dy < r - std::abs(dx) / 2; break;  // shield
      }
      if (in) p[static_cast<std::size_t>(y * size + x)] = v;
    }
}

}  // namespace

std::vector<std::uint8_t> write_kit_file(const std::vector<std::vector<std::uint8_t>>& images, std::uint32_t salt) {
  std::vector<std::uint8_t> file = write_packed_block(relocatable(images), 1);
  plat::store_u32_le(file.data() + 12, salt);
  plat::store_u32_le(file.data() + 16, kKitFileMagic);
  plat::store_u32_le(file.data() + 20, 0);
  plat::store_u32_le(file.data() + 28, kit_checksum(file.data(), file.size()));
  kit_header_scramble(file.data(), file.size());
  return file;
}

std::vector<std::uint8_t> kit_picture(KitPiece piece) {
  std::vector<std::uint8_t> p(512 * 256, piece == KitPiece::Base ? kKitBody : 0);
  auto inside = [](const KitRegion& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; };
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 512; ++x) {
      std::uint8_t& v = p[static_cast<std::size_t>(y * 512 + x)];
      const bool torso = inside(kKitTorso, x, y), sleeve = inside(kKitSleeves, x, y);
      const bool collar = torso && y < kKitTorso.y + 8;
      const bool cuff = sleeve && y >= kKitSleeves.y + kKitSleeves.h - 12;
      switch (piece) {
        case KitPiece::Base:
          if (collar || cuff) v = kKitTrim;
          else if (inside(kKitShorts, x, y)) v = y < kKitShorts.y + 8 ? kKitShortsBody - 8 : kKitShortsBody;
          else if (inside(kKitSocks, x, y)) v = kKitSocksBody;
          break;
        case KitPiece::Sleeves:
          if (sleeve && !cuff) v = kKitSleevePixel;
          break;
        case KitPiece::Stripes:
          if (torso && !collar && (x - kKitTorso.x) / 20 % 2 == 1) v = kKitPatternPixel;
          break;
        case KitPiece::Hoops:
          if (torso && !collar && (y - kKitTorso.y - 8) / 20 % 2 == 1) v = kKitPatternPixel;
          if (sleeve && !cuff && (y - kKitSleeves.y) / 20 % 2 == 1) v = kKitPatternPixel;
          break;
        case KitPiece::ShortsStripe:
          // Down both sides of the shorts: the picture goes once round them,
          // from the left side (u 0 and 1) over the back to the right side.
          if (inside(kKitShorts, x, y)) {
            const int u = x - kKitShorts.x, half = kKitShorts.w / 2;
            if (u < 7 || u >= kKitShorts.w - 7 || std::abs(u - half) < 7) v = kKitShortsStripePixel;
          }
          break;
        case KitPiece::SockBand:
          if (inside(kKitSocks, x, y) && y >= kKitSocks.y + 6 && y < kKitSocks.y + 20) v = kKitSockBandPixel;
          break;
        case KitPiece::Empty:
          break;
      }
    }
  return p;
}

std::vector<std::uint8_t> body_shape_tables() {
  // Sub-tables: height range, weight limits, neck and head vectors (16),
  // width table, build entries (16 of 18 floats), colour rows (8 of 10).
  std::vector<std::uint32_t> words(6, 0);
  auto table = [&](int n) { words[static_cast<std::size_t>(n)] = static_cast<std::uint32_t>(4 * words.size()); };
  table(0);
  words.push_back(f32(148.0f));
  words.push_back(f32(211.0f));
  table(1);
  for (float w : {55.0f, 80.0f, 68.0f, 102.0f}) words.push_back(f32(w));
  table(2);
  for (int b = 0; b < 16; ++b) {
    const float v = 1.0f + 0.03f * static_cast<float>(b % 3 - 1);
    words.push_back(f32(8.0f / 1.07f * v));
    words.push_back(f32(8.0f / 1.11f * (2.0f - v)));
    words.push_back(f32(8.0f / 1.07f * v));
  }
  table(3);
  for (float t : {0.9f, 1.12f, 0.0f, 0.94f, 1.16f}) words.push_back(f32(t));
  table(4);
  // Stored eightfold (a neutral build is 8; float 17, half the length
  // factor, is 4). The widths and depths vary by build; the floats that
  // move bones (0 the head's height, 3 and 4 the shoulders) stay neutral so
  // that no joint opens, and the length factor varies by 2 %.
  for (int k = 0; k < 16; ++k)
    for (int n = 0; n < 18; ++n) {
      const float v = n == 0 || n == 3 || n == 4 ? 1.0f : 1.0f + 0.04f * static_cast<float>((k * 7 + n * 3) % 5 - 2);
      words.push_back(f32(n == 17 ? 4.0f * (1.0f + 0.02f * static_cast<float>(k % 3 - 1)) : 8.0f * v));
    }
  table(5);
  std::vector<std::uint8_t> out(4 * words.size());
  for (std::size_t i = 0; i < words.size(); ++i) plat::store_u32_le(out.data() + 4 * i, words[i]);
  for (int row = 0; row < 8; ++row)
    for (int i = 0; i < 10; ++i) out.push_back(static_cast<std::uint8_t>((row + i) % 5));
  return out;
}

std::vector<std::uint8_t> face_delta_table() {
  // Row 0 moves the tone from pale to dark, rows 1 and 2 warm and cool it.
  const std::int16_t rows[3][5][3] = {
      {{-15, -20, -22}, {-10, -14, -16}, {-6, -8, -10}, {-3, -4, -5}, {-2, -3, -4}},
      {{3, -1, -3}, {2, 0, -2}, {2, -1, -2}, {1, 0, -1}, {1, 0, -1}},
      {{-2, 0, 2}, {-1, 0, 1}, {-1, 0, 1}, {-1, -1, 1}, {-1, -1, 0}}};
  std::vector<std::int16_t> values = {kFaceBaseColour[0], kFaceBaseColour[1], kFaceBaseColour[2]};
  for (const auto& row : rows)
    for (const auto& d : row) values.insert(values.end(), {d[0], d[1], d[2]});
  values.resize(2 * values.size(), 0);  // the end group
  std::vector<std::uint8_t> out(2 * values.size());
  for (std::size_t i = 0; i < values.size(); ++i) plat::store_u16_le(out.data() + 2 * i, static_cast<std::uint16_t>(values[i]));
  return out;
}

std::vector<std::uint8_t> write_face_part_file(const DemoContext&, int part, int choice) {
  constexpr int kSize[6][2] = {{64, 32}, {64, 32}, {32, 32}, {32, 64}, {32, 32}, {32, 32}};
  const int w = kSize[part][0], h = kSize[part][1];
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w * h), 1);
  auto fill = [&](int x0, int y0, int fw, int fh, std::uint8_t v) {
    for (int y = std::max(y0, 0); y < std::min(y0 + fh, h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x0 + fw, w); ++x) p[static_cast<std::size_t>(y * w + x)] = v;
  };
  switch (part) {
    case 0: fill(0, 0, 64, 10 + 5 * choice, 2); break;                       // hair line
    case 1: fill(10, 24 - choice, 16, 2 + choice, 5); fill(38, 24 - choice, 16, 2 + choice, 5); break;  // brows
    case 2: fill(14 - choice, 8, 4 + 2 * choice, 18, 5); break;              // nose
    case 3: fill(10, 0, 10 + 2 * choice, 4 + choice, 3); break;              // eye (mirrored)
    case 4: fill(6 + 2 * choice, 12, 20 - 4 * choice, 3 + choice % 2, 4); break;  // mouth
    default: if (choice >= 2) fill(0, 16 - 4 * (choice - 2), 32, 16, 2); break;  // jaw, bearded from choice 2
  }
  std::vector<std::uint8_t> palette = rgba(256, 255, 255, 255, 128);
  return write_packed_block(relocatable({image8(w, h, 0, p, palette)}), 1);
}

std::vector<std::uint8_t> write_kit_piece_file(const DemoContext&, KitPiece piece) {
  const std::vector<std::uint8_t> full = kit_picture(piece);
  const std::vector<std::uint8_t> palette = kit_ramp_palette();
  return write_kit_file({image8(512, 256, 0, full, palette), image8(256, 128, 0, halve(full, 512, 256), palette)},
                        0x5eed0000u + static_cast<std::uint32_t>(piece));
}

std::vector<std::uint8_t> write_kit_accessory_file(const DemoContext&) {
  // Goalkeeper gloves: a pale palm over a darker back.
  std::vector<std::uint8_t> palette = rgba(256, 235, 235, 225, 128);
  set_entry(palette, 1, 60, 60, 70, 128);
  std::vector<std::uint8_t> pixels(64 * 128, 0);
  for (int y = 0; y < 128; ++y)
    for (int x = 32; x < 64; ++x) pixels[static_cast<std::size_t>(y * 64 + x)] = 1;
  return write_kit_file({image8(64, 128, 0, pixels, palette)}, 0x5eed0100u);
}

std::vector<std::uint8_t> write_number_sheet_file(const DemoContext&) {
  std::vector<std::uint8_t> sheet(256 * 128, 0);
  for (char d = '0'; d <= '9'; ++d) {
    const GlyphRect r = number_glyph(d);
    paste_glyph(sheet, 256, 128, glyph_cell(d, 40, r.w - 4, r.h - 8), r.x + 2, r.y + 4, r.w - 4, r.h - 8, 7, 14);
  }
  // Entries 1..7 the figure (edges semi-transparent), 8..14 its outline.
  std::vector<std::uint8_t> palette = rgba(16, 255, 255, 255, 128);
  set_entry(palette, 0, 0, 0, 0, 0);
  for (int i = 1; i <= 6; ++i) set_entry(palette, i, 255, 255, 255, 20 * i);
  return write_packed_block(relocatable({image4(256, 128, 0, sheet, palette)}), 1);
}

std::vector<std::uint8_t> write_name_sheet_file(const DemoContext&) {
  std::vector<std::uint8_t> sheet(256 * 64, 0);
  for (char c = 'A'; c <= 'Z'; ++c) {
    const GlyphRect r = name_glyph(c);
    paste_glyph(sheet, 256, 64, glyph_cell(c, 22, r.w, r.h), r.x, r.y, r.w, r.h, 11, 13);
  }
  const GlyphRect stop = name_glyph('.');
  paste_glyph(sheet, 256, 64, glyph_cell('.', 22, stop.w, stop.h), stop.x, stop.y, stop.w, stop.h, 11, 13);
  std::vector<std::uint8_t> palette = rgba(16, 255, 255, 255, 128);
  set_entry(palette, 0, 0, 0, 0, 0);
  for (int i = 1; i <= 11; ++i) set_entry(palette, i, 255, 255, 255, i * 128 / 11);
  return write_packed_block(relocatable({image4(256, 64, 0, sheet, palette)}), 1);
}

std::vector<std::uint8_t> write_emblem_pack(const DemoContext&) {
  constexpr int kEntries = 0x11197 - 0x11120;
  std::vector<std::vector<std::uint8_t>> entries(kEntries);
  const std::vector<std::uint8_t> palette = rgba(256, 255, 255, 255, 128);
  // 64x64 layer pictures: layer 0 (14 backgrounds), layer 1 (9 bands),
  // layer 2 (9 centre marks).
  for (int v = 0; v < 14; ++v) {
    std::vector<std::uint8_t> p(64 * 64, 0);
    shape(p, v, 16, 0);
    shape(p, v, 30, 26);
    entries[static_cast<std::size_t>(v)] = image8(64, 64, 0, p, palette);
  }
  for (int v = 0; v < 9; ++v) {
    std::vector<std::uint8_t> p(64 * 64, 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if ((v % 3 == 0 && (x / 8) % 2) || (v % 3 == 1 && (y / 8) % 2) || (v % 3 == 2 && ((x + y) / 8) % 2))
          p[static_cast<std::size_t>(y * 64 + x)] = 16;
    entries[static_cast<std::size_t>(14 + v)] = image8(64, 64, 0, p, palette);
  }
  for (int v = 0; v < 9; ++v) {
    std::vector<std::uint8_t> p(64 * 64, 0);
    shape(p, v, 20, 20);
    entries[static_cast<std::size_t>(23 + v)] = image8(64, 64, 0, p, palette);
  }
  return write_packed_block(relocatable(entries), 1);
}

std::vector<std::uint8_t> write_character_texture_list(const DemoContext&) {
  std::vector<std::uint8_t> emblem = rgba(256, 255, 255, 255, 128);
  set_entry(emblem, 0, 0, 0, 0, 0);
  for (int i = 1; i < 256; ++i) {
    const int v = 170 + 85 * (i % 32) / 31;
    set_entry(emblem, i, v, v, v, 128);
  }
  std::vector<std::uint8_t> single = emblem;
  for (int i = 1; i < 33; ++i) set_entry(single, i, 200, 170, 40, 128);
  std::vector<std::uint8_t> none(64 * 64, 0);
  shape(none, 0, 12, 0);
  shape(none, 0, 0, 4);
  const std::vector<std::uint8_t> holder(8 * 8, 0);
  std::vector<std::vector<std::uint8_t>> images = {
      image8(8, 8, kBaseKitPalette, holder, kit_ramp_palette()), image8(8, 8, 1312, holder, emblem),
      image8(8, 8, 1311, holder, single), image8(64, 64, 1310, none, emblem)};
  // The composed-face palettes of the four appearance rows (2006..2009):
  // the face plate's material gives the skin tone, the palette the marks.
  for (int row = 0; row < 4; ++row) {
    std::vector<std::uint8_t> face = rgba(256, 255, 255, 255, 128);
    const std::uint8_t* hair = kHairs[(row * 2 + 1) % 6].data();
    set_entry(face, 2, hair[0], hair[1], hair[2], 128);
    set_entry(face, 3, 40, 30, 30, 128);
    set_entry(face, 4, 170, 70, 70, 128);
    set_entry(face, 5, 150, 110, 90, 128);
    images.push_back(image8(8, 8, 2006 + static_cast<std::uint32_t>(row), holder, face));
  }
  return write_packed_block(relocatable(images), 1);
}

std::array<std::uint8_t, 3> scene_staff_badge_colour(int n) {
  constexpr std::array<std::uint8_t, 3> kColours[kSceneStaffLists] = {
      {{210, 20, 20}}, {{20, 160, 40}}, {{30, 60, 200}}, {{230, 120, 10}}};
  return kColours[static_cast<std::size_t>(n) % kSceneStaffLists];
}

std::span<const int> demo_scene_staff_files() {
  static constexpr int kFiles[kSceneStaffLists] = {20, 21, 22, 23};
  return kFiles;
}

std::vector<std::uint8_t> write_scene_staff_texture_list(const DemoContext&, int n) {
  constexpr int kSize = kSceneStaffBadgeSize, kArm = kSize / 8;
  std::vector<std::uint8_t> palette = rgba(256, 255, 255, 255, 128);
  const std::array<std::uint8_t, 3> c = scene_staff_badge_colour(n);
  set_entry(palette, 1, c[0], c[1], c[2], 128);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize * kSize), 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (std::abs(x - kSize / 2) < kArm || std::abs(y - kSize / 2) < kArm)
        if (x > 3 && x < kSize - 4 && y > 3 && y < kSize - 4) pixels[static_cast<std::size_t>(y * kSize + x)] = 1;
  return write_packed_block(relocatable({image8(kSize, kSize, kSceneStaffBadgeTextureId, pixels, palette)}), 1);
}

std::vector<std::uint8_t> write_kit_body_file(const DemoContext&) {
  std::vector<std::vector<std::uint8_t>> parts;
  for (int nodes : {19, 19, 19, 12, 7}) {
    HumanoidOptions o;
    o.nodes = nodes;
    o.kit_textured = true;
    o.key = 0x4b495430u + static_cast<std::uint32_t>(nodes);
    parts.push_back(write_mesh_data(make_humanoid_body(o)));
  }
  return write_packed_block(relocatable(parts), 1);
}

std::vector<std::uint8_t> write_head_file(const DemoContext&, int n) {
  HumanoidOptions o;
  std::copy(kSkins[n % 6].begin(), kSkins[n % 6].end(), o.skin);
  std::copy(kHairs[(n * 5 + 1) % 6].begin(), kHairs[(n * 5 + 1) % 6].end(), o.hair);
  // Styles and colours spread over the heads: no two neighbours alike.
  o.hair_style = (n * 3 + n / 4) % kHairStyles;
  o.key = 0x48454130u + static_cast<std::uint32_t>(n);
  o.kit_textured = true;
  // The head picture: skin below, hair above, in two palette entries.
  std::vector<std::uint8_t> palette = rgba(256, 0, 0, 0, 128);
  set_entry(palette, 1, o.skin[0], o.skin[1], o.skin[2], 128);
  set_entry(palette, 2, o.hair[0], o.hair[1], o.hair[2], 128);
  std::vector<std::uint8_t> picture(128 * 64, 1);
  for (int y = 0; y < 16 + 4 * (n % 3); ++y)
    for (int x = 0; x < 128; ++x) picture[static_cast<std::size_t>(y * 128 + x)] = 2;
  return write_packed_block(relocatable({write_mesh_data(make_humanoid_head(o)), image8(128, 64, 0, picture, palette)}), 1);
}

std::vector<std::uint8_t> write_face_file(const DemoContext&, int n) {
  std::vector<std::uint8_t> palette = rgba(256, 0, 0, 0, 128);
  const std::uint8_t* skin = kSkins[(n * 3) % 6].data();
  const std::uint8_t* hair = kHairs[n % 6].data();
  // The picture is drawn over the plate's colour: its skin entry is the
  // skin of the matching head divided by the plate's.
  int tint[3];
  for (int c = 0; c < 3; ++c) tint[c] = std::min(255, 255 * skin[c] / std::max<int>(1, kFaceBaseColour[c]));
  // The features in the face's own tones: the skin darkened for the eye
  // sockets, pupils and nose shadow, reddened for the lips; the brows in
  // the hair's colour; the hair drawn over the plate as the head's hair.
  auto toned = [&](int entry, float r, float g, float b) {
    set_entry(palette, entry, static_cast<int>(tint[0] * r), static_cast<int>(tint[1] * g), static_cast<int>(tint[2] * b),
              128);
  };
  int hair_tint[3];
  for (int c = 0; c < 3; ++c) hair_tint[c] = std::min(255, 255 * hair[c] / std::max<int>(1, kFaceBaseColour[c]));
  toned(1, 1.0f, 1.0f, 1.0f);
  set_entry(palette, 2, hair_tint[0], hair_tint[1], hair_tint[2], 128);
  toned(3, 0.22f, 0.2f, 0.2f);                 // pupils
  toned(4, 0.95f, 0.58f, 0.58f);               // lips
  toned(5, 0.72f, 0.68f, 0.66f);               // eye sockets and nose shadow
  set_entry(palette, 6, 235, 232, 225, 128);   // the whites of the eyes
  set_entry(palette, 7, std::min(255, hair_tint[0] * 4 / 5), std::min(255, hair_tint[1] * 4 / 5),
            std::min(255, hair_tint[2] * 4 / 5), 128);  // brows
  std::vector<std::uint8_t> face(64 * 128, 1);
  auto fill = [&](int x0, int y0, int w, int h, std::uint8_t v) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) face[static_cast<std::size_t>(y * 64 + x)] = v;
  };
  fill(0, 0, 64, 20 + 3 * (n % 4), 2);         // the hair line
  for (int eye : {12, 38}) {
    fill(eye - 1, 40 - n % 2, 16, 4, 7);        // brow
    fill(eye, 47, 14, 10, 5);                   // socket
    fill(eye + 1, 49, 12, 6, 6);                // white
    fill(eye + 4, 49, 6, 6, 3);                 // pupil
  }
  fill(28, 58, 8, 22, 5);                       // the nose's shadow
  fill(26, 78, 12, 4, 5);
  fill(20 + n % 3, 92, 24 - 2 * (n % 3), 4, 4); // lips
  fill(22 + n % 3, 96, 20 - 2 * (n % 3), 2, 5);
  const std::vector<std::uint8_t> info(16, static_cast<std::uint8_t>(n));
  return write_packed_block(relocatable({info, image8(64, 128, 0, face, palette)}), 1);
}

}  // namespace writers

namespace writers {

std::vector<std::uint8_t> write_shadow_texture_list(const DemoContext&) {
  // The drop shadow (texture number 129): black, its alpha (128 opaque)
  // falling from the middle to nothing at the edge of the quad.
  constexpr int kSize = 64;
  std::vector<std::uint8_t> palette = rgba(256, 0, 0, 0, 0);
  for (int i = 0; i < 256; ++i) palette[4 * static_cast<std::size_t>(i) + 3] = static_cast<std::uint8_t>(i / 2);
  std::vector<std::uint8_t> pixels(kSize * kSize, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / (kSize / 2) - 1.0f, dy = (static_cast<float>(y) + 0.5f) / (kSize / 2) - 1.0f;
      // A soft disc filling the middle half of the quad.
      const float d = std::sqrt(dx * dx + dy * dy) * 2.0f;
      const float a = d < 0.6f ? 1.0f : d < 1.0f ? (1.0f - d) / 0.4f : 0.0f;
      pixels[static_cast<std::size_t>(y * kSize + x)] = static_cast<std::uint8_t>(255.0f * a);
    }
  return write_packed_block(relocatable({image8(kSize, kSize, 129, pixels, palette)}), 1);
}

std::vector<std::uint8_t> write_ball_texture_file(const DemoContext&) {
  // The classic panels: white hexagons with black pentagons, as patches on
  // the sphere's longitude/latitude picture.
  constexpr int kW = 64, kH = 32;
  std::vector<std::uint8_t> palette = rgba(256, 250, 250, 250, 128);
  set_entry(palette, 1, 20, 20, 24, 128);
  set_entry(palette, 2, 200, 200, 205, 128);
  std::vector<std::uint8_t> pixels(kW * kH, 0);
  const float patches[][2] = {{0.0f, 0.0f},   {0.25f, 0.0f},  {0.5f, 0.0f},  {0.75f, 0.0f}, {0.125f, 0.35f},
                              {0.375f, 0.35f}, {0.625f, 0.35f}, {0.875f, 0.35f}, {0.0f, 0.65f}, {0.25f, 0.65f},
                              {0.5f, 0.65f},  {0.75f, 0.65f}};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kW, v = (static_cast<float>(y) + 0.5f) / kH;
      std::uint8_t p = 0;
      if (v < 0.1f || v > 0.9f) p = 1;  // the poles
      for (const auto& c : patches) {
        float du = std::fabs(u - c[0]);
        du = std::min(du, 1.0f - du);
        const float dv = std::fabs(v - (c[1] == 0.0f ? 0.5f : c[1]));
        const float d = std::max(du * 1.7f, dv * 1.3f) + 0.5f * std::min(du * 1.7f, dv * 1.3f);
        if (d < 0.09f) p = 1;
        else if (d < 0.1f && p == 0) p = 2;  // the seam
      }
      pixels[static_cast<std::size_t>(y * kW + x)] = p;
    }
  return write_packed_block(image8(kW, kH, 140, pixels, palette), 1);
}

std::vector<std::uint8_t> write_official_kit_file(const DemoContext&) {
  // The officials' kit picture: black with a grey collar band.
  std::vector<std::uint8_t> palette = rgba(256, 22, 22, 26, 128);
  set_entry(palette, 1, 90, 90, 95, 128);
  std::vector<std::uint8_t> pixels(64 * 64, 0);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 4; ++y) pixels[static_cast<std::size_t>(y * 64 + x)] = 1;
  return write_packed_block(image8(64, 64, 0, pixels, palette), 1);
}

}  // namespace writers
