/*
 * Draws shirt numbers and names from glyph sheets into 4-bit textures per player, composes team
 * emblems from picture layers, and points character models at the results. The update functions
 * redraw when the cached text, kit record or style differs, then also put a reduced copy into a
 * cell of a shared atlas. The number and name bind functions draw nothing themselves, so the
 * matching update has to fill the cell they point at. Emblem layers come from a pack kept in
 * g_player_textures after it loads, and its arrival redraws the emblem slots.
 */
#include "graphics/characters/player_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/characters/character_model.h"
#include "graphics/characters/fixed_block.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/data/image_buffer.h"
#include "graphics/data/mesh.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "core/packed_block.h"
#include "platform/math_constants.h"

PlayerTextureState g_player_textures;

// The pack is released before the state is overwritten, because the assignment drops the only
// pointer kept here.
void reset_player_textures() {
  heap_free_if_managed(g_player_textures.emblem_pack);
  g_player_textures = PlayerTextureState{};
}

namespace {

// Each rect is x, y, width and height in full-size sheet pixels, indexed by letter minus 'A'. A to
// N lie in the row at y 1, O to Z in the row at y 33.
constexpr GlyphRect kLetters[26] = {
    {2, 1, 18, 30},   {24, 1, 14, 30},  {42, 1, 16, 30},  {62, 1, 16, 30},  {82, 1, 12, 30},  {98, 1, 12, 30},
    {114, 1, 16, 30}, {134, 1, 14, 30}, {152, 1, 6, 30},  {162, 1, 12, 30}, {178, 1, 14, 30}, {196, 1, 14, 30},
    {214, 1, 18, 30}, {236, 1, 16, 30}, {2, 33, 18, 30},  {24, 33, 14, 30}, {42, 33, 18, 30}, {64, 33, 16, 30},
    {84, 33, 14, 30}, {102, 33, 16, 30}, {122, 33, 14, 30}, {140, 33, 18, 30}, {162, 33, 20, 30}, {186, 33, 16, 30},
    {206, 33, 16, 30}, {226, 33, 16, 30}};
constexpr GlyphRect kDigits[10] = {{0, 0, 32, 64},  {34, 0, 20, 64},  {64, 0, 32, 64}, {96, 0, 32, 64},
                                   {128, 0, 32, 64}, {0, 64, 32, 64},  {32, 64, 32, 64}, {64, 64, 32, 64},
                                   {96, 64, 32, 64}, {128, 64, 32, 64}};

// The advance replaces the width of a when b follows it; it is not a correction added to that
// width.
struct Kern {
  char a, b;
  std::uint8_t advance;
};
constexpr Kern kKerning[] = {{'A', 'T', 14}, {'A', 'V', 14}, {'A', 'W', 16}, {'A', 'Y', 13}, {'F', 'A', 8},
                             {'F', 'J', 6},  {'F', '.', 12}, {'L', 'T', 10}, {'L', 'V', 10}, {'L', 'W', 10},
                             {'L', 'Y', 8},  {'P', 'A', 12}, {'P', 'J', 8},  {'P', '.', 14}, {'T', 'A', 12},
                             {'T', 'J', 10}, {'T', '.', 16}, {'V', 'A', 12}, {'V', 'J', 12}, {'V', '.', 16},
                             {'W', 'A', 18}, {'W', 'J', 18}, {'W', '.', 22}, {'Y', 'A', 10}, {'Y', 'J', 10},
                             {'Y', '.', 14}, {'.', 'T', 2},  {'.', 'V', 2},  {'.', 'W', 2},  {'.', 'Y', 2}};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Indexed pixels of one level of a 4- or 8-bit image.
struct Pixels {
  // Stays null when the image is missing, is not indexed, or lacks the level. Then inside() fails
  // for every coordinate, so get returns 0 and set does nothing.
  std::uint8_t* p = nullptr;
  int w = 0, h = 0;
  bool four = false;
  Pixels(ImageBuffer* image, int level) {
    if (!image) return;
    const int format = image_format(image);
    if (format != kPixelFormat4 && format != kPixelFormat8) return;
    if (level > image_mip_count(image)) return;
    four = format == kPixelFormat4;
    p = image_pixels(image);
    w = image_width(image);
    h = image_height(image);
    // Levels lie one after another, so each step skips the pixels of the current level before
    // halving the size. For a 64 by 64 4-bit image, level 1 starts 2048 bytes in.
    for (int l = 0; l < level; ++l) {
      p += four ? w * h / 2 : w * h;
      w /= 2;
      h /= 2;
    }
  }
  bool inside(int x, int y) const { return p && x >= 0 && y >= 0 && x < w && y < h; }
  int get(int x, int y) const {
    if (!inside(x, y)) return 0;
    if (!four) return p[y * w + x];
    // Two pixels share a byte, the even x in the low four bits. x = 5 reads the high half of byte
    // 2 of its row.
    const std::uint8_t b = p[y * (w / 2) + x / 2];
    return (x & 1) ? b >> 4 : b & 15;
  }
  void set(int x, int y, int v) {
    if (!inside(x, y)) return;
    if (!four) {
      p[y * w + x] = static_cast<std::uint8_t>(v);
      return;
    }
    std::uint8_t& b = p[y * (w / 2) + x / 2];
    b = (x & 1) ? static_cast<std::uint8_t>((b & 0x0f) | (v & 15) << 4) : static_cast<std::uint8_t>((b & 0xf0) | (v & 15));
  }
};

// Copies glyph rect r of the sheet to (dx, dy) of the target, clipped.
void copy_glyph(Pixels& target, const Pixels& sheet, const GlyphRect& r, int dx, int dy) {
  // Zero pixels are copied too, so a glyph's whole box overwrites what was there. Clipping comes
  // from Pixels, which ignores coordinates outside the image.
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) target.set(dx + x, dy + y, sheet.get(r.x + x, r.y + y));
}

// A player's name text: at most 16 characters, upper case for the sheet.
void name_text(const char* name, char out[17]) {
  int n = 0;
  // A null name gives an empty string. Stopping at 16 characters leaves out[16] free for the
  // terminator.
  for (; name && n < kPlayerNameChars && name[n]; ++n) {
    char c = name[n];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out[n] = c;
  }
  out[n] = 0;
}

void model_part_set_texture_enabled(ModelInstance* inst, int part, int id, int on) {
  if (part < 0 || part >= static_cast<int>(inst->parts.size())) return;
  InstancePart& p = inst->parts[static_cast<std::size_t>(part)];
  // Only a part holding its own copy of the mesh data is changed; a part without one is left as it
  // is.
  if (p.copy) mesh_texture_enable(p.block, p.copy.get(), static_cast<std::uint16_t>(id), on);
}

}  // namespace

// A character without a glyph, such as a space or a digit, gets a 3-pixel-wide rect at the sheet's
// corner, so it still takes up room in the text.
GlyphRect name_glyph(char c) {
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c == '_') return {0, 0, 1, 30};
  if (c == '.') return {246, 33, 4, 30};
  return {0, 0, 3, 30};
}

GlyphRect number_glyph(char c) { return is_digit(c) ? kDigits[c - '0'] : GlyphRect{0, 0, 3, 30}; }

// Returns how far the cursor moves after a. "AT" moves 14 after the A instead of its full width of
// 18. Callers pass 0 as b for the last character, which matches no pair and gives the plain width.
int glyph_advance(char a, char b, bool digits) {
  for (const Kern& k : kKerning)
    if (k.a == a && k.b == b) return k.advance;
  return digits ? number_glyph(a).w : name_glyph(a).w;
}

// Needed when a glyph sheet changes while the texts stay the same. A slot of -1 never equals a kit
// record that the update functions accept, so their next call redraws.
void invalidate_glyph_caches(int slot, int name_sheet) {
  for (int i = 0; i < 23; ++i) {
    if (name_sheet && g_player_textures.names[i].slot == slot) g_player_textures.names[i].slot = -1;
    if (!name_sheet && g_player_textures.numbers[i].slot == slot) g_player_textures.numbers[i].slot = -1;
  }
}

void draw_number_text(ImageBuffer* target, const char* text, ImageBuffer* sheet) {
  Pixels t(target, 0);
  const Pixels s(sheet, 0);
  if (!t.p || !s.p || !text) return;
  const int n = static_cast<int>(strnlen(text, 3));
  // The total is measured first so the text can be centred. "10" is 20 + 32 = 52 wide, so on a
  // 64-wide target the 1 starts at 6 and the 0 at 26.
  int total = 0;
  for (int i = 0; i < n; ++i) total += glyph_advance(text[i], i + 1 < n ? text[i + 1] : 0, true);
  int cursor = 0;
  for (int i = 0; i < n; ++i) {
    copy_glyph(t, s, number_glyph(text[i]), (t.w - total) / 2 + cursor, 0);
    cursor += glyph_advance(text[i], i + 1 < n ? text[i + 1] : 0, true);
  }
  TexDirtyPixels(image_texture_number(target));
}

// Glyphs are summed into two integer pictures and turned into 4-bit indices at the end, so rotated
// and overlapping edges blend instead of overwriting each other. Every pixel of a level is
// written, so an empty text leaves it blank.
void draw_name_text(int levels, ImageBuffer* target, const char* text, ImageBuffer* sheet, int curvature,
                    int max_width) {
  if (!target || !sheet || !text) return;
  const int n = static_cast<int>(strnlen(text, kPlayerNameChars));
  for (int level = 0; level < levels; ++level) {
    Pixels t(target, level);
    const Pixels s(sheet, level);
    if (!t.p || !s.p) break;
    // 1. Width, and the spacing that fits the width.
    int width = 0, gaps = 0;
    // A gap follows each character except the last one and digits. The cursor step further down
    // uses the same test, which keeps the name centred.
    for (int i = 0; i < n; ++i) {
      width += glyph_advance(text[i], i + 1 < n ? text[i + 1] : 0, false);
      if (i < n - 1 && !is_digit(text[i])) ++gaps;
    }
    width >>= level;
    // Spacing shrinks from 4 to no less than 1 to meet max_width. A name still too wide keeps
    // spacing 1, and whatever leaves the target is clipped.
    int spacing = 4;
    while (spacing > 1 && width + gaps * spacing > max_width) --spacing;
    width += gaps * spacing;
    // 2. The accumulation picture (channels A and B).
    std::vector<int> acc_a(static_cast<std::size_t>(t.w * t.h)), acc_b(acc_a.size());
    // Short names bend more for the same curvature: the factor is 20 for a name as wide as the
    // target and 35 for one half as wide.
    const float bend = (1.0f - static_cast<float>(width) / static_cast<float>(t.w)) * 30.0f + 20.0f;
    const float height = level == 0 ? 16.0f : 8.0f;
    int cursor = 0;
    for (int i = 0; i < n; ++i) {
      GlyphRect r = name_glyph(text[i]);
      // The glyph rects are in level 0 pixels, so they shrink with the level to match the sheet's
      // smaller picture.
      if (level) r = {static_cast<std::int16_t>(r.x >> level), static_cast<std::int16_t>(r.y >> level),
                      static_cast<std::int16_t>(r.w >> level), static_cast<std::int16_t>(r.h >> level)};
      if (text[i] != ' ') {
        // 3. Place the glyph on the curve and splat its pixels.
        const float c = static_cast<float>(cursor + r.w / 2 - width / 2);
        // The tilt in degrees, growing with the distance from the middle. With curvature 1, c =
        // 40, a 256-wide target at level 0 and a bend of 35, it is 40 * 0.5 / 144 * 35, about 4.9.
        const float angle = static_cast<float>(curvature) * c * 0.5f / (height + static_cast<float>(t.w) / 2.0f) * bend;
        float px = c, py = 0.0f;
        if (c != 0.0f && angle != 0.0f) {
          // The position turns by a quarter of the glyph's own tilt. The angle has the sign of c
          // for a positive curvature, so c * sin(a) is positive on both sides and both ends of the
          // name move the same way.
          const float a = angle * 0.25f * kPi / 180.0f;
          px = c * std::cos(a);
          py = c * std::sin(a);
          if (curvature && std::fabs(px) > 10.0f) py += 1.0f;
        }
        const float gx0 = static_cast<float>(t.w - r.w) / 2.0f + px, gy0 = py;
        const float rad = angle * kPi / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
        for (int y = 0; y < r.h; ++y)
          for (int x = 0; x < r.w; ++x) {
            const int v = s.get(r.x + x, r.y + y);
            if (v == 0) continue;
            // x is halved before the rotation and doubled after it, so the turn treats a texture
            // column as half as wide as a row is high. A plain rotation would give a different
            // slant.
            const float rx = (static_cast<float>(x) - r.w / 2.0f) * 0.5f, ry = static_cast<float>(y) - r.h / 2.0f;
            const float tx = (rx * cs - ry * sn) * 2.0f + gx0 + r.w / 2.0f;
            const float ty = rx * sn + ry * cs + gy0 + r.h / 2.0f;
            // floor rather than a bare cast keeps fx and fy within 0 to 1 for negative positions,
            // where a cast would round towards zero.
            const int ix = static_cast<int>(std::floor(tx)), iy = static_cast<int>(std::floor(ty));
            const float fx = tx - static_cast<float>(ix), fy = ty - static_cast<float>(iy);
            int add_a = 0, add_b = 0;
            // Sheet values 1 to 11 are a ramp in channel A; 12 to 15 cross over from A to B. 11
            // gives A 255, 13 gives A 128 and B 127, and 15 gives B 255.
            if (v <= 11) {
              add_a = v * 255 / 11;
            } else {
              add_b = (v * 255 - 2805) / 4;
              add_a = 255 - add_b;
            }
            // Shares of the four neighbouring pixels, which add up to 1. The order matches k
            // below: bit 0 steps right, bit 1 steps down.
            const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            for (int k = 0; k < 4; ++k) {
              const int qx = ix + (k & 1), qy = iy + (k >> 1);
              // Glyphs that fall outside the target are clipped.
              if (!t.inside(qx, qy)) continue;
              const std::size_t at = static_cast<std::size_t>(qy * t.w + qx);
              acc_a[at] = std::min(255, acc_a[at] + static_cast<int>(static_cast<float>(add_a) * weights[k]));
              acc_b[at] = std::min(255, acc_b[at] + static_cast<int>(static_cast<float>(add_b) * weights[k]));
            }
          }
      }
      // 4. Advance.
      cursor += glyph_advance(text[i], i + 1 < n ? text[i + 1] : 0, false) >> level;
      if (i < n - 1 && !is_digit(text[i])) cursor += spacing;
    }
    // 5. To 4-bit indices.
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * t.w + x);
        const int a = acc_a[at], b = acc_b[at];
        // Turns the two channels back into the sheet's index ranges: A 255 alone gives 11, B 255
        // alone gives 15. The test for 32 keeps faint traces of B in the lower ramp and also rules
        // out a zero divisor.
        t.set(x, y, b >= 32 ? std::min(15, 11 + 4 * b / (a + b)) : a * 11 / 255);
      }
  }
  TexDirtyPixels(image_texture_number(target));
}

// Draws the number at 64 by 64, copies it to the player's own texture and puts a 32 by 32 version
// in the atlas.
void update_player_number_texture(CharacterModel* m) {
  if (!m || m->index >= 23) return;
  const int i = m->index, k = kit_record_of(i);
  if (k < 0) return;
  char text[4] = {};
  // A number of 100 or more leaves the text empty, which draws a blank number.
  if (m->look.shirt_number < 100) std::snprintf(text, sizeof text, "%d", m->look.shirt_number);
  NumberCache& cache = g_player_textures.numbers[i];
  if (cache.slot == k && std::strcmp(cache.text, text) == 0) return;
  ImageBuffer* own = TexGet(kNumberTexture + static_cast<std::uint32_t>(i));
  ImageBuffer* atlas = TexGet(kNameNumberAtlas);
  ImageBuffer* sheet = TexGet(kNumberSheetTexture + static_cast<std::uint32_t>(k));
  if (!own || !sheet) return;
  // The cache is written only once the player's texture and the sheet are known to exist, so a
  // call that came too early is tried again next time.
  cache.slot = static_cast<std::int16_t>(k);
  std::memcpy(cache.text, text, sizeof text);
  ++g_player_textures.redraws;
  // 64 bytes plus half a byte for each pixel; the picture lives on the stack and is gone when the
  // function returns.
  alignas(16) std::uint8_t room[64 + 64 * 64 / 2] = {};
  ImageBuffer* work = image_create_nopal(room, 0, kImageType4Bit, 64, 64);
  draw_number_text(work, text, sheet);
  if (image_format(own) == kPixelFormat4 && image_width(own) == 64 && image_height(own) == 64)
    image_copy_level(own, work, 0);
  if (!atlas || image_format(atlas) != kPixelFormat4) return;
  alignas(16) std::uint8_t small_room[64 + 32 * 32 / 2] = {};
  ImageBuffer* small = image_create_nopal(small_room, 0, kImageType4Bit, 32, 32);
  downscale_indexed_image(small, work);
  // Eight cells to a row: player 13 gets the cell at (160, 32). Players 0 to 22 fill three rows,
  // down to y 95.
  copy_indexed_rect(atlas, small, (i & 7) * 32, (i / 8) * 32, ImageRect{0, 0, 32, 32});
}

void update_player_name_texture(CharacterModel* m) {
  if (!m || m->index >= 23 || !m->kit_row) return;
  const int i = m->index, k = kit_record_of(i);
  if (k < 0) return;
  char text[17] = {};
  // With names switched off in the kit row the text stays empty, so the texture is redrawn blank
  // and an old name does not linger.
  if (m->kit_row[kit_row::kNameShown]) name_text(m->look.name, text);
  // A kNameShown value of 2 forces a straight name whatever the kit's curve. The style is part of
  // the cache key, so a change of curve alone also redraws.
  const std::uint8_t style = m->kit_row[kit_row::kNameShown] == 2 ? 0 : m->kit_row[kit_row::kNameCurve];
  NameCache& cache = g_player_textures.names[i];
  if (cache.slot == k && cache.style == style && std::strcmp(cache.text, text) == 0) return;
  ImageBuffer* own = TexGet(kNameTexture + static_cast<std::uint32_t>(i));
  ImageBuffer* sheet = TexGet(kNameSheetTexture + static_cast<std::uint32_t>(k));
  if (!own || !sheet) return;
  cache.slot = static_cast<std::int16_t>(k);
  cache.style = style;
  std::memcpy(cache.text, text, sizeof text);
  ++g_player_textures.redraws;
  image_clear_pixels(own);
  draw_name_text(1, own, text, sheet, style, kNameMaxWidth);
  ImageBuffer* atlas = TexGet(kNameNumberAtlas);
  if (!atlas || image_format(atlas) != kPixelFormat4 || image_format(own) != kPixelFormat4) return;
  alignas(16) std::uint8_t small_room[64 + 32 * 8 / 2] = {};
  ImageBuffer* small = image_create_nopal(small_room, 0, kImageType4Bit, 32, 8);
  downscale_indexed_image(small, own);
  // Name cells start at y 96, just below the three rows of number cells. Player 13 gets (160,
  // 104).
  copy_indexed_rect(atlas, small, (i & 7) * 32, (i / 8) * 8 + 96, ImageRect{0, 0, 32, 8});
}

void bind_number_textures(CharacterModel* m) {
  if (!m || !m->instance || m->index >= 23) return;
  const int i = m->index, k = kit_record_of(i);
  if (k < 0) return;
  ModelInstance* inst = m->instance;
  const auto ku = static_cast<std::uint32_t>(k);
  // The offsets step cell by cell as the atlas copy does. Player 13 gets 0.625 and 0.25, which is
  // pixel (160, 32) of a 256 by 128 atlas.
  const float u = static_cast<float>(i & 7) * 0.125f, v = static_cast<float>(i / 8) * 0.25f;
  for (int id : {106, 110}) {
    model_set_pixel_texture(inst, id, kNameNumberAtlas);
    model_set_palette_texture(inst, id, (id == 106 ? kNumberPaletteA : kNumberPaletteB) + ku);
    model_set_texture_enabled(inst, id, 1);
    model_set_texture_scale(inst, id, 8.0f, 4.0f);
    model_set_texture_offset(inst, id, u, v);
    // The near parts draw the player's own number texture.
    for (int part = 0; part < 2; ++part) {
      // These calls follow the model-wide ones, so parts 0 and 1 end up with their own settings.
      model_part_set_pixel_texture(inst, part, id, kNumberTexture + static_cast<std::uint32_t>(i));
      model_part_set_texture_enabled(inst, part, id, 0);
    }
  }
  model_set_palette_texture(inst, 129, kNumberPaletteA + ku);
  const int number = m->look.shirt_number;
  // Id 129 is shifted one way for 1 and 7, the other way for 10 and up, and switched off for the
  // rest: 17 gets 0.125, while 5 turns it off.
  if (number == 1 || number == 7) {
    model_set_texture_enabled(inst, 129, 1);
    model_set_texture_offset(inst, 129, 0.0f, -0.125f);
  } else if (number >= 10) {
    model_set_texture_enabled(inst, 129, 1);
    model_set_texture_offset(inst, 129, 0.0f, 0.125f);
  } else {
    model_set_texture_enabled(inst, 129, 0);
  }
}

void bind_name_textures(CharacterModel* m) {
  if (!m || !m->instance || m->index >= 23) return;
  const int i = m->index, k = kit_record_of(i);
  if (k < 0) return;
  ModelInstance* inst = m->instance;
  model_set_palette_texture(inst, 121, kNamePalette + static_cast<std::uint32_t>(k));
  model_set_pixel_texture(inst, 121, kNameNumberAtlas);
  model_set_texture_enabled(inst, 121, 1);
  model_set_texture_scale(inst, 121, 8.0f, 16.0f);
  model_set_texture_offset(inst, 121, static_cast<float>(i & 7) * 0.125f, static_cast<float>(i / 8) * 0.0625f + 0.703125f);
  for (int part = 0; part < 2; ++part) {
    model_part_set_pixel_texture(inst, part, 121, kNameTexture + static_cast<std::uint32_t>(i));
    model_part_set_texture_enabled(inst, part, 121, 0);
  }
}

// Changes the stored choice only; the sheets keep the old picture until draw_emblems runs. A slot
// or layer out of range is ignored.
void set_emblem_layer(int slot, int layer, int value) {
  if (slot >= 0 && slot < kEmblemSlots && layer >= 0 && layer < kEmblemLayers)
    g_player_textures.emblems[slot].layers[layer] = static_cast<std::uint8_t>(value);
}

int emblem_layer(int slot, int layer) {
  return slot >= 0 && slot < kEmblemSlots && layer >= 0 && layer < kEmblemLayers ? g_player_textures.emblems[slot].layers[layer]
                                                                                 : 0;
}

// Returns a pointer into the shared state, or null when out of range. A colour written through it
// reaches a player's palette at the next fill_emblem_palette.
std::uint16_t* emblem_colour(int slot, int set, int colour) {
  if (slot < 0 || slot >= kEmblemSlots || set < 0 || set >= 4 || colour < 0 || colour >= 9) return nullptr;
  return &g_player_textures.emblems[slot].colours[set][colour];
}

void reset_emblem_slots() {
  for (EmblemSlot& e : g_player_textures.emblems) {
    std::fill(std::begin(e.layers), std::end(e.layers), 0);
    e.layers[0] = 1;
    // Only bit 15 is set; the other bits keep the colour already stored.
    for (auto& set : e.colours)
      for (std::uint16_t& c : set) c |= 0x8000;
  }
}

namespace {

void on_emblem_pack(LoadCompletionRecord* r) {
  // A size of zero is handed on as a null block, so emblem_pack_arrived decides about failed loads
  // as well.
  const std::uint32_t size = r->words[kCompletionSizeWord];
  emblem_pack_arrived(size ? arena_ptr(r->words[kCompletionDataWord], size) : nullptr, size);
}

// The picture of a layer file from the pack (checked), or null.
ImageBuffer* layer_picture(FileId file) {
  void* pack = g_player_textures.emblem_pack;
  if (!pack || file < kEmblemLayerBase[0]) return nullptr;
  const std::uint32_t size = g_player_textures.emblem_pack_size;
  // The pack is indexed by distance from the first layer's base id, so the pictures of all layers
  // share one run of entries.
  const ArenaAddr e = fixed_entry_holding(pack, size, file - kEmblemLayerBase[0], kImageHeaderSize);
  const ArenaAddr end = arena_addr(pack) + size;
  if (!e) return nullptr;
  auto* image = static_cast<ImageBuffer*>(arena_ptr(e, kImageHeaderSize));
  // The check is given the bytes from the image to the end of the pack as its limit, and only
  // 8-bit pictures are accepted.
  return image_check(image, end - e) && image_format(image) == kPixelFormat8 ? image : nullptr;
}

void paste_cell(ImageBuffer* sheet, ImageBuffer* small_sheet, ImageBuffer* picture, int x, int offset) {
  if (!picture) return;
  if (sheet && image_format(sheet) == kPixelFormat8) {
    const ImageRect r{0, 0, static_cast<std::int16_t>(image_width(picture)), static_cast<std::int16_t>(image_height(picture))};
    blit_indexed_rect(sheet, picture, offset, x, 0, r);
  }
  if (small_sheet && image_format(small_sheet) == kPixelFormat8) {
    // The small sheet is a quarter of the size both ways, so the cell at x 340 lands at 85.
    const int w = image_width(picture) / 4, h = image_height(picture) / 4;
    std::vector<std::uint8_t> room(64 + static_cast<std::size_t>(w * h) + 16);
    ImageBuffer* small = image_create_nopal(room.data(), 0, kImageType8Bit, w, h);
    downscale_indexed_image(small, picture);
    blit_indexed_rect(small_sheet, small, offset, x / 4, 0, ImageRect{0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)});
  }
}

}  // namespace

// Takes over data: a refused block is released here and the previous pack stays in use. An
// accepted one replaces the old pack, and the slots are redrawn from it.
void emblem_pack_arrived(void* data, std::uint32_t size) {
  BlockError error = BlockError::None;
  if (!fix_up_character_block(data, size, &error)) {
    std::fprintf(stderr, "emblems: a broken emblem pack was refused\n");
    heap_free_if_managed(data);
    return;
  }
  heap_free_if_managed(g_player_textures.emblem_pack);
  g_player_textures.emblem_pack = data;
  g_player_textures.emblem_pack_size = size;
  draw_emblems();
}

// Draws at once when the pack is present; otherwise drawing waits for the load to complete. If the
// request is refused the pack stays null, so a later call asks again.
void load_emblems(int area) {
  g_player_textures.emblem_area = area;
  if (g_player_textures.emblem_pack) {
    draw_emblems();
    return;
  }
  LoadOptions options;
  options.data_area = static_cast<std::uint32_t>(area);
  if (!request_file_load(kEmblemPackFile, on_emblem_pack, nullptr, 0, &options))
    std::fprintf(stderr, "emblems: the load queue is full\n");
}

void draw_emblems() {
  for (int n = 0; n < kEmblemSlots; ++n) {
    const EmblemSlot& e = g_player_textures.emblems[n];
    ImageBuffer* sheet = TexGet(kEmblemSheet + static_cast<std::uint32_t>(n / 3));
    ImageBuffer* small = TexGet(kSmallEmblemSheet + static_cast<std::uint32_t>(n / 3));
    // Three slots share a sheet, 170 pixels apart: slot 4 is on sheet 1 at x 170.
    const int x = (n % 3) * 170;
    if (e.layers[0] == 0) {
      paste_cell(sheet, small, TexGet(kNoEmblemPicture), x, -1);
      continue;
    }
    // The value in layer 0 picks the kind of emblem: 0 is none, 1 or 2 is built from all layers,
    // and above 2 is a single picture, so the other layers are skipped.
    const int layers = e.layers[0] > 2 ? 1 : kEmblemLayers;
    for (int i = 0; i < layers; ++i) {
      const int v = e.layers[i];
      if (v == 0) continue;
      // Layer values count from 1 because 0 means empty. The offset of 32 * i keeps step with the
      // ranges in fill_emblem_palette, where range 1 starts at index 33.
      paste_cell(sheet, small, layer_picture(kEmblemLayerBase[i] + static_cast<FileId>(v - 1)), x, i == 0 ? -1 : 32 * i);
    }
  }
}

void fill_emblem_palette(CharacterModel* m) {
  if (!m || m->index >= 23 || m->look.team_slot >= kEmblemSlots) return;
  ImageBuffer* palette = TexGet(kEmblemPalette + m->index);
  ImageBuffer* base = TexGet(kBaseEmblemPalette);
  if (!palette || !base) return;
  const EmblemSlot& e = g_player_textures.emblems[m->look.team_slot];
  // The counts add up to 256, so the nine colours cover the whole palette without overlap. A
  // changed count moves every later range away from the layer offsets used in draw_emblems.
  const int counts[9] = {33, 32, 32, 32, 32, 32, 32, 16, 15};
  int first = 0;
  for (int j = 0; j < 9; ++j) {
    palette_modulate(palette, base, brightened_colour(e.colours[m->look.colour_set & 3][j]), first, counts[j]);
    first += counts[j];
  }
}

void bind_emblem_texture(CharacterModel* m) {
  if (!m || !m->instance || m->look.team_slot >= kEmblemSlots) return;
  ModelInstance* inst = m->instance;
  const int n = m->look.team_slot;
  const int number = g_player_textures.emblems[n].layers[0];
  // Slot positions as fractions of the sheet width: 170 / 512 and 340 / 512, matching the spacing
  // in draw_emblems.
  const float offsets[3] = {0.0f, 0.33203125f, 0.6640625f};
  model_set_texture_enabled(inst, 112, 1);
  model_set_texture_offset(inst, 112, offsets[n % 3], 0.0f);
  fill_emblem_palette(m);
  std::uint32_t palette = kEmblemPalette + m->index;
  // Only emblems built from layers use the player's own coloured palette; a single picture takes a
  // shared one, and an empty slot the palette of the no-emblem picture.
  if (number > 2) palette = kSingleEmblemPalette;
  if (number == 0) {
    palette = kNoEmblemPicture;
    paste_cell(TexGet(kEmblemSheet + static_cast<std::uint32_t>(n / 3)),
               TexGet(kSmallEmblemSheet + static_cast<std::uint32_t>(n / 3)), TexGet(kNoEmblemPicture), (n % 3) * 170, -1);
  }
  model_set_palette_texture(inst, 112, palette);
  model_set_pixel_texture(inst, 112, kEmblemSheet + static_cast<std::uint32_t>(n / 3));
  // Parts 3 and 4 read the small sheet, which has the same layout, so the offset set above serves
  // both.
  for (int part = 3; part < 5; ++part)
    model_part_set_pixel_texture(inst, part, 112, kSmallEmblemSheet + static_cast<std::uint32_t>(n / 3));
}
