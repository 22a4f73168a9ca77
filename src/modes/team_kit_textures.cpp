// Team kit textures.
//
// A build of one side and one part runs in four steps:
//   1. fill_kit_description   the kit words, kit slots and extra entries of
//                             the team, per layer its position and tints;
//   2. build_kit_layers       each present layer's palette and pixels (the
//                             emblems, the kit design records, the texts);
//   3. compose_kit_image      the palettes of the part's image and of its
//                             companion, each block tinted for the set;
//   4. finish_kit_image       the pixels of every drawn layer into the
//                             side's picture (a national team's picture
//                             carries a one-eighth copy of itself), then
//                             the images are registered as textures.
#include "modes/team_kit_textures.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "modes/emblems.h"
#include "modes/kit_clash.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"
#include "modes/text_codec.h"
#include "ui2d/fonts.h"
#include "ui2d/image_catalog.h"
#include "ui2d/text_reader.h"
#include "ui2d/texture_utils.h"
#include "ui2d/textures_2d.h"

// Turns a team's kit data into paletted pictures and registers them as the textures of the two
// match sides, and looks after the fonts and texture packs that go with them.
// build_match_kit_textures drives a match: it runs build_team_kit_textures once per side and part,
// and each run passes one temporary KitDescription through the four steps. What outlasts a run
// sits in g_team_kits, where both parts of a side add to the same pixels but fill separate
// palettes. The emblem lists and the build cursor are shared through file-level variables, so
// builds cannot overlap. A side is released with free_side_kit_textures, after which the next
// build starts from empty pixels.
TeamKitState g_team_kits;

namespace {

// Per side, the emblem list of the current build (room for four emblems).
struct KitEmblemLists {
  // Null until a build needs a registered emblem; the list then stays for later builds of the side
  // until it is freed.
  EmblemList* lists[2] = {};
};
KitEmblemLists g_kit_emblem_lists;

constexpr int kBlockFirst[kKitLayers] = {128, 128, 112, 96, 80, 64, 60, 56, 52, 48};
constexpr int kDefaultFont = 27;
constexpr std::size_t kExtraText = 6;
constexpr std::size_t kExtraTextChars = 12;
constexpr int kTextLayerFonts[] = {10, 11, 12, 15, 16, 21, 22, 26, 27, 28, 29, 30, 31};
constexpr std::uint8_t kType2Designs[] = {32, 34, 35, 36, 38, 39, 40, 41};
// Shirt pattern lists by pattern set: 0 and 1 as the menus use them; set 2
// the patterns that cover most of the shirt (those of set 0 that set 1
// leaves out), where the pattern colour is the one that shows.
constexpr std::uint8_t kPatternSet0[] = {67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 100, 101,
                                         103, 104, 105, 106, 108, 109, 110, 111, 113};
constexpr std::uint8_t kPatternSet1[] = {67, 68, 69, 70, 71, 72, 73, 74, 76, 77, 106, 108, 109, 111, 113};
constexpr std::uint8_t kPatternSet2[] = {75, 100, 101, 103, 104, 105, 110};

template <std::size_t N>
bool listed(const std::uint8_t (&list)[N], std::uint8_t v) {
  return std::find(list, list + N, v) != list + N;
}

// A variant outside 0..2 matches no pattern, so kit_colours then reports types 3 and 4 as not
// applying.
bool in_pattern_set(int variant, std::uint8_t v) {
  switch (variant) {
    case 0: return listed(kPatternSet0, v);
    case 1: return listed(kPatternSet1, v);
    case 2: return listed(kPatternSet2, v);
    default: return false;
  }
}

std::uint32_t tint_at(const std::uint8_t* p) { return plat::load_u32_le(p); }

// The side's texture numbers: 0 part-0 image, 1 its companion, 2 part-1
// image, 3 its companion.
std::uint32_t side_texture(int side, int n) { return kSideKitTexture + 4u * static_cast<std::uint32_t>(side) + static_cast<std::uint32_t>(n); }

// Multiplies each byte by the matching channel of the tint and divides by 255, alpha included. A
// tint of 0xffffffff leaves the palette as it is; a byte of 200 under a channel of 128 becomes 200
// * 128 / 255 = 100.
void copy_tinted(std::uint8_t* dst, const std::uint8_t* src, int entries, std::uint32_t tint) {
  for (int i = 0; i < 4 * entries; ++i)
    dst[i] = static_cast<std::uint8_t>(src[i] * rgba_channel(tint, i & 3) / 255);
}

// Numbers that are not registered are skipped, so this also works for a side that was never built
// or only partly registered.
void release_side_textures(int side) {
  for (int n = 0; n < 4; ++n)
    if (RegisteredTexture* t = find_texture(side_texture(side, n))) release_texture(t);
}

// Registers the four textures of a side from its picture and palettes.
void publish_side_textures(int side) {
  // The old textures go first because the new ones take the same four numbers. All four are made
  // again even when only one part was composed, since a new layer pixel shows in both images.
  SideKitImages& s = g_team_kits.sides[side];
  release_side_textures(side);
  std::uint8_t companion[kKitCompanionSide * kKitCompanionSide];
  // 128 / 8 gives a step of 16, so a companion pixel is the top left pixel of a 16 x 16 square:
  // companion (3, 2) takes picture pixel (48, 32). Indices are copied rather than blended, because
  // an average of two palette indices would name an unrelated colour.
  const int step = kKitImageSide / kKitCompanionSide;
  for (int y = 0; y < kKitCompanionSide; ++y)
    for (int x = 0; x < kKitCompanionSide; ++x)
      companion[y * kKitCompanionSide + x] = s.pixels[(y * step) * kKitImageSide + x * step];
  const std::int16_t full[4] = {0, 0, kKitImageSide, kKitImageSide};
  const std::int16_t top[4] = {0, 0, kKitImageSide, kKitImageTopRows};
  const std::int16_t small[4] = {0, 0, kKitCompanionSide, kKitCompanionSide};
  create_texture_from_pixels(side_texture(side, 0), 2, full, s.pixels, s.palettes[0]);
  create_texture_from_pixels(side_texture(side, 1), 2, small, companion, s.palettes[1]);
  create_texture_from_pixels(side_texture(side, 2), 2, top, s.pixels, s.palettes[2]);
  create_texture_from_pixels(side_texture(side, 3), 2, small, companion, s.palettes[3]);
}

// An emblem layer from a registered emblem texture: its pixels (clipped to
// 64 x 64) and the first `entries` palette entries.
bool emblem_layer_from_texture(KitLayer* l, const RegisteredTexture* t, int entries) {
  // Only format 2, one index byte per pixel, fits the layer's pixel array directly. On failure the
  // size stays unset and the caller drops the layer.
  if (!t || texture_format_code(t) != 2) return false;
  const int w = std::min(texture_width(t), 64), h = std::min(texture_height(t), 64);
  std::vector<std::uint8_t> palette(1024);
  const std::int16_t rect[4] = {0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
  if (!read_texture_rect(t, l->pixels, rect) || !read_texture_palette(t, palette.data())) return false;
  std::memcpy(l->palette, palette.data(), static_cast<std::size_t>(entries) * 4);
  l->palette_entries = entries;
  l->width = w;
  l->height = h;
  return true;
}

// Finds the team's emblem by one of two routes: user emblems are read straight from their stored
// pixels, other ids go through a registered texture in the side's emblem list.
void build_emblem_layer(KitLayer* l, TeamId team, int side) {
  const int id = team_emblem_id(team);
  if (id >= kFirstUserEmblemId && id <= kEditedEmblemIdB) {
    // A user emblem at half size.
    const std::uint8_t* pixels = emblem_pixels_at(id);
    const std::uint8_t* palette = emblem_palette_at(id);
    const int depth = emblem_depth_at(id);
    // Leaving here keeps the layer's width and height at 0 from the fresh description, so
    // finish_kit_image draws nothing for it.
    if (!pixels || !palette || (depth != 1 && depth != 2)) return;
    // Depth 1 is 4 bits a pixel with 16 colours, depth 2 a byte a pixel. 128 is the limit for the
    // latter because the emblem block runs from 128 to 255.
    const int entries = depth == 1 ? 16 : 128;
    std::memcpy(l->palette, palette, static_cast<std::size_t>(entries) * 4);
    l->palette_entries = entries;
    l->width = l->height = 32;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Every second pixel of every second row of the 64 x 64 source is taken. At depth 1 a
        // source row is 32 bytes: for x = 5, y = 3 the source pixel is (10, 6), byte 6 * 32 + 5 =
        // 197, low nibble.
        const int sx = 2 * x, sy = 2 * y;
        const std::uint8_t v =
            depth == 2 ? pixels[sy * 64 + sx] : static_cast<std::uint8_t>((pixels[sy * 32 + sx / 2] >> ((sx & 1) * 4)) & 15);
        l->pixels[y * 32 + x] = v;
      }
    return;
  }
  EmblemList*& list = g_kit_emblem_lists.lists[side & 1];
  if (!list) list = create_emblem_list(4);
  // The id is added only when the list lacks it, so the second emblem layer and the build of the
  // other part reuse the same texture.
  if (!get_emblem_texture(list, 0, id)) emblem_list_add_id(list, 0, id);
  if (!emblem_layer_from_texture(l, get_emblem_texture(list, 0, id), 128)) l->present = 0;
}

// Unpacks a design record to one index per byte. The number kNoKitDesign, or a design without a
// record, clears the present flag, so the later steps pass over the layer.
void build_design_layer(KitLayer* l, int design) {
  const std::uint8_t* record = design == kNoKitDesign ? nullptr : kit_design_record(design);
  if (!record) {
    l->present = 0;
    return;
  }
  std::memcpy(l->palette, record + kitdesign::kPalette, 64);
  l->palette_entries = 16;
  l->width = l->height = kitdesign::kSide;
  for (int i = 0; i < kitdesign::kSide * kitdesign::kSide; ++i) {
    // Two pixels share a byte: i = 5 reads byte 2 and takes its high nibble, i = 4 the low nibble
    // of the same byte.
    const std::uint8_t b = record[kitdesign::kPixels + static_cast<std::size_t>(i / 2)];
    l->pixels[i] = static_cast<std::uint8_t>((i & 1) ? b >> 4 : b & 15);
  }
}

// load_kit_number_fonts maps font numbers through this too, so the fonts it loads are the ones
// build_text_layer draws with. A number outside the list becomes 27.
int text_layer_font(int font) {
  return std::find(std::begin(kTextLayerFonts), std::end(kTextLayerFonts), font) != std::end(kTextLayerFonts)
             ? font
             : kDefaultFont;
}

// The side of the build in progress (its emblem list holds the emblems).
struct KitBuildCursor {
  int side = 0;
};
// Set by build_team_kit_textures before build_kit_layers, which has no side parameter and reads it
// from here.
KitBuildCursor g_kit_build;

// A text layer: the entry's text (a single space when empty) as a text
// texture in the entry's font, scaled by its scale byte, with the first four
// entries of the font's palette.
void build_text_layer(KitLayer* l, const std::uint8_t* extra) {
  // A 16-bit character takes at most three bytes in UTF-8, so twelve of them and the terminator
  // always fit.
  char text[3 * kExtraTextChars + 1];
  ucs2_to_utf8(extra + kExtraText, kExtraTextChars, text, sizeof text);
  if (text[0] == 0) std::strcpy(text, " ");
  l->palette_entries = 4;
  // The size stays 0 until the pixels have been read, so a text that cannot be made or read adds
  // nothing to the picture.
  l->width = l->height = 0;
  const int font = text_layer_font(extra[3]);
  TextTexture* t = text_to_texture(font, 0, 0, text);
  if (!t) return;
  const float scale[2] = {static_cast<float>(extra[4]) / 128.0f, static_cast<float>(extra[4]) / 128.0f};
  // The scale byte counts in 1/128: 64 halves the text, 128 is full size. Zero also means full
  // size, and both skip the scaling call. It has to happen before the texture is read back below.
  if (extra[4] && extra[4] != 128) scale_text_texture(t, scale, heap_current_area());
  RegisteredTexture* r = text_texture_registered(t);
  if (!r) r = register_text_texture(t);
  const int format = r ? texture_format_code(r) : 0;
  if (format == 1 || format == 2) {
    const int w = std::min(texture_width(r), 64), h = std::min(texture_height(r), 64);
    std::uint8_t palette[1024];
    // One byte per pixel is the larger of the two formats, so the same buffer also holds the
    // packed 4-bit rows.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const std::int16_t rect[4] = {0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
    if (read_texture_rect(r, rows.data(), rect) && read_texture_palette(r, palette)) {
      // The block holds four colours: a 16-colour glyph ramp is taken in
      // four steps (entries 0, 5, 10 and 15), its indices divided by 4.
      for (int e = 0; e < 4; ++e) std::memcpy(l->palette + 4 * e, palette + 4 * (format == 1 ? 5 * e : e), 4);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          std::uint8_t v;
          if (format == 1) {
            // Packed rows start on a whole byte, so a width of 9 takes (9 + 1) / 2 = 5 bytes a
            // row. The shift by 2 turns ramp index 15 into 3 and index 6 into 1.
            const std::uint8_t b = rows[static_cast<std::size_t>(y) * static_cast<std::size_t>((w + 1) / 2) + x / 2];
            v = static_cast<std::uint8_t>(((x & 1) ? b >> 4 : b & 15) >> 2);
          } else {
            // The index is taken unchanged; finish_kit_image later skips values of 4 and above
            // because palette_entries is 4.
            v = rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x];
          }
          l->pixels[y * w + x] = v;
        }
      l->width = w;
      l->height = h;
    }
  }
  // The layer owns copies of the pixels and colours by now, so the text texture can go whether or
  // not the reading succeeded.
  free_text_texture(t);
}

}  // namespace

// Five-bit channels are shifted up without filling the low bits, so full intensity is 248, not
// 255: 0x7c1f gives red 248, green 0, blue 248.
std::uint32_t colour15_to_rgba(std::uint16_t c) {
  return rgba((c & 31) << 3, ((c >> 5) & 31) << 3, ((c >> 10) & 31) << 3);
}

// Decides first whether the colour type applies to this kit, then reads the 16-bit colour of the
// slot. For a kit that is not premade, types 2, 3 and 4 depend on the design number stored for
// their shirt part; the other types need only a valid slot.
int kit_colours(std::uint32_t* out, TeamId team, int kit, int type, int variant) {
  const std::uint8_t* entry = team_kit_entry(team, kit);
  if (!entry || !out) return 0;
  int slot = type;
  // A premade kit answers only types 0, 3 and 5, with 0 and 3 exchanged: asking for type 0 reads
  // slot 3.
  if (entry[kitentry::kPremade] == 1) {
    if (type == 0) slot = 3;
    else if (type == 3) slot = 0;
    else if (type != 5) return 0;
  } else if (type == 2) {
    if (!listed(kType2Designs, entry[kitentry::kShirtPart1])) return 0;
  } else if (type == 3) {
    if (!in_pattern_set(variant, entry[kitentry::kShirtPart2])) return 0;
  } else if (type == 4) {
    if (!in_pattern_set(variant, entry[kitentry::kShirtPart3])) return 0;
  }
  // Catches negative and too large types before the read; 21 slots of two bytes end exactly where
  // the pattern bytes begin, at 42.
  if (slot < 0 || slot >= kitentry::kColourSlots) return 0;
  *out = colour15_to_rgba(plat::load_u16_le(entry + 2 * slot));
  return 1;
}

void reset_team_kits() {
  for (int side = 0; side < 2; ++side) {
    free_emblem_list(g_kit_emblem_lists.lists[side]);
    g_kit_emblem_lists.lists[side] = nullptr;
  }
  g_team_kits = TeamKitState{};
}

int kit_layer_block_first(int layer) { return layer >= 0 && layer < kKitLayers ? kBlockFirst[layer] : 0; }

// The size of the block, not of the layer's own palette. Emblems take 16 or 128 entries according
// to their depth, kit slots 16 and texts 4, which matches the gaps between the block starts.
int kit_layer_block_entries(int layer, const KitLayer& l) {
  if (layer < 2) return l.palette_entries <= 16 ? 16 : 128;
  return layer < 6 ? 16 : 4;
}

// For kit and part of 0 or 1 this gives 0..3, the index into a layer's tints: kit 1, part 0 is set
// 2.
int kit_texture_set(int kit, int part) { return 2 * kit + part; }

// Starts from an empty description, so a layer whose team data is missing stays absent. Positions
// are signed bytes: 0xf8 puts a layer at -8, partly outside the picture. All four tints are read
// here, which leaves the description independent of kit and part.
void fill_kit_description(KitDescription* d, TeamId team) {
  *d = KitDescription{};
  d->team = team;
  for (int n = 0; n < 2; ++n) {
    KitLayer& l = d->layers[n];
    if (const std::uint8_t* word = team_kit_word(team, n)) {
      l.present = word[2];
      l.x = static_cast<std::int8_t>(word[0]);
      l.y = static_cast<std::int8_t>(word[1]);
    }
    // Kit words carry no tints, so emblems get white, which keeps their colours unchanged when the
    // palette is copied.
    for (std::uint32_t& t : l.tints) t = 0xffffffffu;
  }
  for (int n = 0; n < 4; ++n) {
    KitLayer& l = d->layers[2 + n];
    if (const std::uint8_t* slot = team_kit_slot(team, n)) {
      l.present = slot[2];
      l.x = static_cast<std::int8_t>(slot[0]);
      l.y = static_cast<std::int8_t>(slot[1]);
      for (int k = 0; k < 4; ++k) l.tints[k] = tint_at(slot + 8 + 4 * k);
    }
    KitLayer& t = d->layers[6 + n];
    if (const std::uint8_t* extra = club_kit_extra(team, n)) {
      t.present = extra[2];
      t.x = static_cast<std::int8_t>(extra[0]);
      t.y = static_cast<std::int8_t>(extra[1]);
      for (int k = 0; k < 4; ++k) t.tints[k] = tint_at(extra + 32 + 4 * k);
    }
  }
}

// Fills in palette and pixels, and may clear the present flag again when a layer has no usable
// source. With force set, absent emblem and design layers are built as well, but a text still
// needs its entry's own present byte.
void build_kit_layers(KitDescription* d, int texture_set, int force) {
  (void)texture_set;
  const int side = g_kit_build.side;
  for (int n = 0; n < kKitLayers; ++n) {
    KitLayer& l = d->layers[n];
    if (!l.present && !force) continue;
    l.present = 1;
    if (n < 2) {
      build_emblem_layer(&l, d->team, side);
    } else if (n < 6) {
      const std::uint8_t* slot = team_kit_slot(d->team, n - 2);
      build_design_layer(&l, slot ? slot[3] : kNoKitDesign);
    } else {
      const std::uint8_t* extra = club_kit_extra(d->team, n - 6);
      if (!extra || !extra[2]) {
        l.present = 0;
        continue;
      }
      build_text_layer(&l, extra);
    }
  }
}

// Writes palettes only. The block of an absent layer is left as it was, and the part's two
// palettes get the same blocks except for layer 3.
void compose_kit_image(const KitDescription& d, int kit, int part, int side) {
  SideKitImages& s = g_team_kits.sides[side & 1];
  const int set = kit_texture_set(kit, part) & 3;
  std::uint8_t* image = s.palettes[2 * (part & 1)];
  std::uint8_t* companion = s.palettes[2 * (part & 1) + 1];
  for (int n = 0; n < kKitLayers; ++n) {
    const KitLayer& l = d.layers[n];
    if (!l.present) continue;
    const int first = kBlockFirst[n];
    const int entries = std::min(kit_layer_block_entries(n, l), 256 - first);
    copy_tinted(image + 4 * first, l.palette, entries, l.tints[set]);
    // In the companion, layer 3's block holds its plain colours, or the tinted colours of layer 5
    // when that layer is present. Pixels drawn by layer 3 therefore show layer 5's colours there;
    // this is how layer 5 is seen although its pixels are skipped.
    if (n == 3) {
      std::memcpy(companion + 4 * first, l.palette, static_cast<std::size_t>(entries) * 4);
      const KitLayer& over = d.layers[5];
      if (over.present) copy_tinted(companion + 4 * first, over.palette, 16, over.tints[set]);
    } else {
      copy_tinted(companion + 4 * first, l.palette, entries, l.tints[set]);
    }
  }
  // Bit 0 stands for part 0 and bit 1 for part 1; side_kit_textures_built waits for the value 3.
  s.built_parts |= static_cast<std::uint8_t>(1u << (part & 1));
}

// Draws in layer order, so texts land on top of designs and designs on top of emblems.
void finish_kit_image(const KitDescription& d, TeamId team, int side) {
  SideKitImages& s = g_team_kits.sides[side & 1];
  for (int n = 0; n < kKitLayers; ++n) {
    const KitLayer& l = d.layers[n];
    if (!l.present || n == 5) continue;
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x) {
        const int px = l.x + x, py = l.y + y;
        if (px < 0 || py < 0 || px >= kKitImageSide || py >= kKitImageSide) continue;
        const std::uint8_t v = l.pixels[y * l.width + x];
        // A value beyond the layer's palette would spill into another layer's block, and a colour
        // with alpha 0 lets the layers below show through. The test uses the untinted palette, so
        // tints cannot change the shape that is drawn.
        if (v >= l.palette_entries || l.palette[4 * v + 3] == 0) continue;
        // The index moves into the layer's block: value 5 of layer 2 is stored as 117. The largest
        // emblem value, 127, becomes 255 and still fits a byte.
        s.pixels[py * kKitImageSide + px] = static_cast<std::uint8_t>(v + kBlockFirst[n]);
      }
  }
  // Comes after all layers so that the copy contains them. Each eighth pixel of each eighth row
  // forms a 16 x 16 picture: pixel (24, 16) goes to (3, 36). The copy fills rows 34..49, within
  // the 64 rows the part-1 image uses, so both images have it.
  if (team_kind(team) == 0) {
    constexpr int kSmall = kKitImageSide / 8;
    std::uint8_t reduced[kSmall * kSmall];
    for (int y = 0; y < kSmall; ++y)
      for (int x = 0; x < kSmall; ++x) reduced[y * kSmall + x] = s.pixels[(8 * y) * kKitImageSide + 8 * x];
    for (int y = 0; y < kSmall; ++y)
      std::memcpy(&s.pixels[(kReducedCopyY + y) * kKitImageSide + kReducedCopyX], &reduced[y * kSmall], kSmall);
  }
  // Kit slot 1's two position bytes are also kept as signed fractions of 128, so 64 gives 0.5.
  // Without the slot the former scale stays.
  if (const std::uint8_t* slot = team_kit_slot(team, 1)) {
    s.kit_scale[0] = static_cast<float>(static_cast<std::int8_t>(slot[0])) / 128.0f;
    s.kit_scale[1] = static_cast<float>(static_cast<std::int8_t>(slot[1])) / 128.0f;
  }
}

void build_team_kit_textures(TeamId team, int kit, int part, int side) {
  // Ten layers with their palettes and pixels come to about 50 KB, so the description lives on the
  // heap for the length of the build.
  auto d = std::make_unique<KitDescription>();
  SideKitImages& s = g_team_kits.sides[side & 1];
  // Layer pixels and positions depend on the team alone; kit and part only choose tints. The
  // second part of the same team can therefore draw over the existing pixels, while another team
  // must start from zero or the old picture would show through.
  if (s.team != team) {
    std::memset(s.pixels, 0, sizeof s.pixels);
    s.built_parts = 0;
  }
  g_kit_build.side = side & 1;
  fill_kit_description(d.get(), team);
  build_kit_layers(d.get(), kit_texture_set(kit, part), 0);
  compose_kit_image(*d, kit, part, side);
  finish_kit_image(*d, team, side);
  publish_side_textures(side & 1);
  // Set last, because the comparison at the top needs the team of the previous build.
  s.team = team;
}

// Returns 0 without work when both sides are complete, and otherwise builds both. The test
// compares teams, not kit choices, so a new choice for the same teams takes effect only after the
// side has been freed.
int build_match_kit_textures() {
  const TeamId* ids = g_match_teams.ids;
  if (side_kit_textures_built(ids[0], 0) && side_kit_textures_built(ids[1], 1)) return 0;
  const std::uint8_t* choice = g_kit_choice.choice;
  // Bit 3 of a side's choice picks the kit of part 0 and bit 0 that of part 1: a choice of 8 means
  // kit 1 for part 0 and kit 0 for part 1.
  build_team_kit_textures(ids[0], (choice[0] >> 3) & 1, 0, 0);
  build_team_kit_textures(ids[1], (choice[1] >> 3) & 1, 0, 1);
  build_team_kit_textures(ids[0], choice[0] & 1, 1, 0);
  build_team_kit_textures(ids[1], choice[1] & 1, 1, 1);
  return 1;
}

void free_side_kit_textures(int side) {
  side &= 1;
  release_side_textures(side);
  // The fresh state has team -1 and no built parts, so side_kit_textures_built reports the side as
  // missing.
  g_team_kits.sides[side] = SideKitImages{};
  free_emblem_list(g_kit_emblem_lists.lists[side]);
  g_kit_emblem_lists.lists[side] = nullptr;
}

// Checks the records and the texture registry together, so a side counts as missing if either main
// image was released elsewhere. The companions are not looked up.
int side_kit_textures_built(TeamId team, int side) {
  const SideKitImages& s = g_team_kits.sides[side & 1];
  return s.team == static_cast<std::int32_t>(team) && team != kNoTeam && s.built_parts == 3 &&
                 find_texture(side_texture(side & 1, 0)) && find_texture(side_texture(side & 1, 2))
             ? 1
             : 0;
}

void load_kit_number_fonts() {
  TeamKitState& k = g_team_kits;
  if (!k.number_fonts_loaded) {
    k.number_font_count = 0;
    for (int side = 0; side < 2; ++side)
      for (int n = 0; n < 4; ++n) {
        const std::uint8_t* extra = club_kit_extra(g_match_teams.ids[side], n);
        if (!extra) continue;
        const std::uint8_t font = static_cast<std::uint8_t>(text_layer_font(extra[3]));
        // Each font is loaded and listed once, so that free_kit_number_fonts frees it once. Two
        // sides with four entries give at most eight fonts, the size of the array.
        if (std::find(k.number_fonts, k.number_fonts + k.number_font_count, font) != k.number_fonts + k.number_font_count)
          continue;
        k.number_fonts[k.number_font_count++] = font;
        load_font(font, nullptr);
      }
    k.number_fonts_loaded = 1;
  }
  const int area2[2] = {15, 15};
  const int area1 = g_match_settings.play_mode == 7 ? 12 : 11;
  const int pair1[2] = {area1, area1};
  // Outside the font flag and checked one by one, so a catalog that was unloaded comes back on the
  // next call even if the fonts are still there.
  if (!image_catalog_loaded(2)) load_image_catalog(2, area2);
  if (!image_catalog_loaded(1)) load_image_catalog(1, pair1);
}

// Frees just the fonts recorded by the load and returns 0 if there was none. The image catalogs
// are left loaded.
int free_kit_number_fonts() {
  TeamKitState& k = g_team_kits;
  if (!k.number_fonts_loaded) return 0;
  for (int i = 0; i < k.number_font_count; ++i) free_font(k.number_fonts[i]);
  k.number_font_count = 0;
  k.number_fonts_loaded = 0;
  return 1;
}

// The id is resolved before the range check, and the file number is built from the resolved id: 5
// gives 0x12805. Loading and freeing both go through here, so they agree on the file as long as
// the team's premade state has not changed in between.
FileId team_texture_pack_file(TeamId team) {
  const TeamId base = resolve_team_id(team);
  if (base >= kTexturePackTeams || !team_kit_premade(base)) return 0;
  return kTeamTexturePackBase + base;
}

int load_team_texture_pack(TeamId team, int area) {
  const FileId file = team_texture_pack_file(team);
  if (!file) return 0;
  // The same memory area is passed for all three places the pack loader asks for.
  const int triple[3] = {area, area, area};
  return load_texture_pack(file, triple);
}

void free_team_texture_pack(TeamId team) {
  if (const FileId file = team_texture_pack_file(team)) free_texture_pack(file);
}

// Unlike reset_team_kits it does not touch g_team_kits.
void reset_kit_build_records() {
  g_kit_emblem_lists = KitEmblemLists{};
  g_kit_build = KitBuildCursor{};
}
