/*
 * Checks the image buffer code from header to registry: header fields and sizes, palettes with
 * their swizzled order, colour arithmetic, format conversion, indexed blits and pastes,
 * downscaling, cloning and the refusal of damaged headers. Most tests build small images through
 * the fixture, write indices or colours straight into the pixel and palette bytes, run one
 * operation and compare single bytes with values worked out by hand. Conversion and cloning find
 * their source by texture number, so those tests call TexAdd on the source first. The later tests
 * damage header fields and expect both image_check and TexAdd to refuse, with no entry left in the
 * registry.
 */
#include "graphics/data/image_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"
#include "writers/image_writer.h"

namespace f = image_field;

namespace {

// The memory areas are set up before the texture registry, and the registry is closed after each
// test, so a texture number bound in one test does not stay bound for the next.
class ImageBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    TexInit();
  }
  void TearDown() override { TexTerm(); }

  // An indexed image whose pixels are given row by row (8-bit: one value a
  // pixel; 4-bit: packed two a byte by the caller).
  ImageBuffer* indexed(int type, int w, int h, std::uint32_t number = 0) {
    // A null first argument makes image_create find the memory itself; the guard-byte test passes
    // its own block to the mip variant instead. The default number 0 serves images that are never
    // registered.
    return image_create(nullptr, number, type, w, h);
  }
  static std::uint8_t* px(ImageBuffer* image) { return image_pixels(image); }
};

// Packs red into the lowest byte and alpha into the highest, the byte order of a palette entry on
// a little-endian machine: colour(200, 100, 50, 128) gives entry bytes 200, 100, 50, 128.
std::uint32_t colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16) |
         (static_cast<std::uint32_t>(a) << 24);
}

TEST_F(ImageBufferTest, HeaderFieldsFollowTheSizeRules) {
  // The palette flag picks the creating function, not whether a palette results: the direct-colour
  // rows set it and still have no palette bytes. Each size starts with the 64-byte header.
  struct Case {
    int type, w, h;
    bool palette;
    std::uint32_t size;
    int pixel_offset, palette_offset, buffer_width, format, wexp, hexp, bw64, pal_w, pal_h, indexed;
  };
  // The first row adds up as 64 header + 1024 palette = 1088 for the pixel offset, then 65536
  // pixels. The exponents round up to a power of two, so 100x20 gives 7 and 5, yet a side of 1
  // gives 1 and not 0. Without its palette an 8-bit image has palette offset 0 and pixels at 64,
  // but keeps its 16x16 palette block and its indexed mark.
  const Case cases[] = {
      {2, 256, 256, true, 64 + 1024 + 65536, 1088, 64, 4, 19, 8, 8, 4, 16, 16, 1},
      {1, 64, 64, true, 64 + 64 + 2048, 128, 64, 2, 20, 6, 6, 2, 8, 2, 1},
      {4, 100, 20, true, 64 + 8000, 64, 64, 2, 0, 7, 5, 3, 0, 0, 0},
      {3, 32, 16, true, 64 + 1024, 64, 64, 1, 2, 5, 4, 2, 0, 0, 0},
      {2, 16, 16, false, 64 + 256, 64, 0, 2, 19, 4, 4, 3, 16, 16, 1},
      {4, 1, 1, true, 68, 64, 64, 1, 0, 1, 1, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.w << "x" << c.h);
    ImageBuffer* image = c.palette ? image_create(nullptr, 77, c.type, c.w, c.h)
                                   : image_create_nopal(nullptr, 77, c.type, c.w, c.h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image_get_u32(image, f::kMagic), kImageMagic);
    EXPECT_EQ(image_get_u32(image, f::kVersion), 1u);
    EXPECT_EQ(image_size_field(image), c.size);
    EXPECT_EQ(image_texture_number(image), 77u);
    EXPECT_EQ(image_get_u16(image, f::kPixelOffset), c.pixel_offset);
    EXPECT_EQ(image_get_u16(image, f::kPaletteOffset), c.palette_offset);
    EXPECT_EQ(image_get_u8(image, f::kBufferWidth), c.buffer_width);
    EXPECT_EQ(image_format(image), c.format);
    EXPECT_EQ(image_width_exp(image), c.wexp);
    EXPECT_EQ(image_height_exp(image), c.hexp);
    EXPECT_EQ(image_get_u8(image, f::kBufferWidth64), c.bw64);
    EXPECT_EQ(image_get_u8(image, f::kPaletteBlockWidth), c.pal_w);
    EXPECT_EQ(image_get_u8(image, f::kPaletteBlockHeight), c.pal_h);
    EXPECT_EQ(image_get_u8(image, f::kIndexed), c.indexed);
    EXPECT_EQ(image_get_u8(image, f::kStorage), c.format);
    EXPECT_EQ(image_get_u16(image, f::kWidthCopy), c.w);
    EXPECT_EQ(image_get_u16(image, f::kHeightCopy), c.h);
    // Pixel data is counted in whole 16-byte units, rounded down: the 1x1 32-bit image has 4 pixel
    // bytes and therefore 0 units.
    EXPECT_EQ(image_get_u32(image, f::kPixelUnits) * 16, c.size - c.pixel_offset - (c.size - c.pixel_offset) % 16);
    // The palette fills the gap between the header and the pixels, so an offset of 1088 means 1024
    // bytes or 64 units, and an offset of 64 means none.
    EXPECT_EQ(image_get_u32(image, f::kPaletteUnits) * 16, static_cast<std::uint32_t>(c.pixel_offset - 64));
    EXPECT_TRUE(image_check(image, c.size));
    heap_free(image);
  }
}

TEST_F(ImageBufferTest, MipLevelsKeepTheirBlockBookkeeping) {
  // The count 2 is for levels beyond level 0, so the image holds 64x64, 32x32 and 16x16.
  ImageBuffer* image = image_create_mips(nullptr, 5, kImageType8Bit, 64, 64, 2);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image_mip_count(image), 2);
  EXPECT_EQ(image_get_u16(image, f::kMipBlocks), 16);      // level 0: 64x64 is 16 blocks
  EXPECT_EQ(image_get_u16(image, f::kMipBlocks + 2), 20);  // + 32x32, 4 blocks
  // The top nibble holds the mip count and the low bits the pages: 16 + 4 + 1 = 21 blocks fit in
  // one page of 32.
  EXPECT_EQ(image_get_u16(image, f::kMipWord), 0x2001);    // 21 blocks in one page
  // The last argument adds the 1024 palette bytes; the three levels add 4096, 1024 and 256.
  EXPECT_EQ(image_size(kImageType8Bit, 64, 64, 2, 1), 64u + 1024 + 4096 + 1024 + 256);
  // Past the table whole pages of 32 blocks.
  EXPECT_EQ(image_block_count(kPixelFormat32, 128, 64), 128u);
  EXPECT_EQ(image_block_count(kPixelFormat4, 32, 16), 1u);
  EXPECT_EQ(image_block_count(kPixelFormat16, 17, 8), 4u);
  heap_free(image);
}

TEST_F(ImageBufferTest, TypeLookupAndUnknownTypes) {
  EXPECT_EQ(image_type_of_format(kPixelFormat4), 1);
  EXPECT_EQ(image_type_of_format(kPixelFormat8), 2);
  EXPECT_EQ(image_type_of_format(kPixelFormat16), 3);
  EXPECT_EQ(image_type_of_format(kPixelFormat32), 4);
  // Format 1 belongs to none of the four types, whose formats are 20, 19, 2 and 0, and the lookup
  // answers 0. An unknown type makes image_create return null instead of a partly filled header.
  EXPECT_EQ(image_type_of_format(1), 0);
  EXPECT_EQ(image_create(nullptr, 1, 5, 8, 8), nullptr);
}

TEST_F(ImageBufferTest, PaletteSwizzleMapsEntriesAndRoundTrips) {
  // Within each run of 32 entries the second and third groups of eight change places: 8 goes to
  // 16, 20 to 12, and 40, which is 32 + 8, to 48. The first and last groups stay, as 31 shows.
  EXPECT_EQ(palette_swizzle_slot(8), 16);
  EXPECT_EQ(palette_swizzle_slot(20), 12);
  EXPECT_EQ(palette_swizzle_slot(40), 48);
  EXPECT_EQ(palette_swizzle_slot(31), 31);
  // A swap is its own inverse, so one function serves both for storing a palette and for finding
  // an entry in it.
  for (int n = 0; n < 256; ++n) EXPECT_EQ(palette_swizzle_slot(palette_swizzle_slot(n)), n);

  ImageBuffer* image = indexed(kImageType8Bit, 16, 16);
  std::vector<std::uint8_t> plain(1024);
  for (int n = 0; n < 256; ++n) {
    plain[4 * n] = static_cast<std::uint8_t>(n);
    plain[4 * n + 3] = 128;
  }
  // The copy hands back its source pointer on success. Null means nothing was copied, as for the
  // image's own palette given as source further down, or for an image without a palette.
  EXPECT_EQ(palette_swizzle_copy(image, plain.data()), plain.data());
  // palette_entry takes the plain index and applies the swizzle itself, so callers see the entries
  // in order although the stored bytes are not.
  for (int n = 0; n < 256; ++n) EXPECT_EQ(palette_entry(image, n)[0], n);
  EXPECT_EQ(image_palette(image)[4 * 16], 8);  // stored slot 16 holds entry 8
  EXPECT_EQ(palette_swizzle_copy(image, image_palette(image)), nullptr);

  // A palette written in plain order is put into swizzled order in place.
  std::memcpy(image_palette(image), plain.data(), 1024);
  palette_reswizzle(image);
  for (int n = 0; n < 256; ++n) EXPECT_EQ(palette_entry(image, n)[0], n);

  // 4-bit palettes are plain.
  ImageBuffer* four = indexed(kImageType4Bit, 8, 8);
  // Only 16 entries of 4 bytes belong to a 4-bit image, although the source holds 256. Entry 9
  // lies at byte 9 x 4 = 36, and index 16 is past the end and gives null.
  palette_swizzle_copy(four, plain.data());
  EXPECT_EQ(palette_entry(four, 9), image_palette(four) + 36);
  EXPECT_EQ(palette_entry(four, 9)[0], 9);
  EXPECT_EQ(palette_entry(four, 16), nullptr);
  EXPECT_EQ(palette_bytes(four), 64u);
  EXPECT_EQ(palette_entry_count(image), 256);
  ImageBuffer* direct = image_create(nullptr, 0, kImageType32Bit, 4, 4);
  EXPECT_EQ(palette_entry(direct, 0), nullptr);
  EXPECT_EQ(palette_swizzle_copy(direct, plain.data()), nullptr);
}

TEST_F(ImageBufferTest, PaletteColourOperations) {
  ImageBuffer* a = indexed(kImageType8Bit, 16, 16);
  ImageBuffer* b = indexed(kImageType8Bit, 16, 16);
  ImageBuffer* d = indexed(kImageType8Bit, 16, 16);
  palette_fill(a, colour(200, 100, 50, 128), 0, 256);
  palette_fill(b, colour(0, 50, 250, 0), 0, 256);
  EXPECT_EQ(palette_entry(a, 255)[2], 50);

  // The arguments after the images are numerator, denominator, first entry and count. Green comes
  // to (100 x 3 + 50) / 4 = 87.5, cut to 87, and alpha to 384 / 4 = 96; entry 12 lies past the
  // count and stays 0.
  palette_lerp(d, a, b, 1, 4, 10, 2);  // (a x 3 + b x 1) / 4
  EXPECT_EQ(palette_entry(d, 10)[0], 150);
  EXPECT_EQ(palette_entry(d, 11)[1], 87);
  EXPECT_EQ(palette_entry(d, 11)[2], 100);
  EXPECT_EQ(palette_entry(d, 11)[3], 96);
  EXPECT_EQ(palette_entry(d, 12)[0], 0);

  // A factor of 255 leaves a channel as it was, alpha included: 200 stays 200 and 128 stays 128,
  // while green becomes 100 x 128 / 255, cut to 50.
  palette_modulate(d, a, colour(255, 128, 0, 255), 20, 1);
  EXPECT_EQ(palette_entry(d, 20)[0], 200);
  EXPECT_EQ(palette_entry(d, 20)[1], 50);
  EXPECT_EQ(palette_entry(d, 20)[2], 0);
  EXPECT_EQ(palette_entry(d, 20)[3], 128);

  // Each channel stops at 0 instead of wrapping: 200 - 250 and the alpha 128 - 200 both give 0,
  // while 100 - 50 and 50 - 10 pass through as 50 and 40.
  palette_subtract(d, a, colour(250, 50, 10, 200), 30, 1);
  EXPECT_EQ(palette_entry(d, 30)[0], 0);
  EXPECT_EQ(palette_entry(d, 30)[1], 50);
  EXPECT_EQ(palette_entry(d, 30)[2], 40);
  EXPECT_EQ(palette_entry(d, 30)[3], 0);

  // Only the alpha byte moves; the red of entry 40 was never written and must still be 0.
  palette_copy_alpha(d, a, 40, 1);
  EXPECT_EQ(palette_entry(d, 40)[3], 128);
  EXPECT_EQ(palette_entry(d, 40)[0], 0);

  // The destination and its first entry come before the source and its first entry. Three entries
  // fill 100 to 102, so 103 shows that the count is not overrun.
  copy_palette_entries(d, 100, a, 0, 3);
  EXPECT_EQ(palette_entry(d, 102)[0], 200);
  EXPECT_EQ(palette_entry(d, 103)[0], 0);

  // Counts past the palette stop at its end; a zero divisor does nothing.
  palette_fill(d, colour(1, 1, 1, 1), 250, 100);
  EXPECT_EQ(palette_entry(d, 255)[0], 1);
  // Entry 0 of d has not been written so far, so the 0 read back proves that the call left the
  // palette alone; blending from a would have put a red value there.
  palette_lerp(d, a, b, 1, 0, 0, 256);
  EXPECT_EQ(palette_entry(d, 0)[0], 0);
}

TEST_F(ImageBufferTest, RawEntryOperations) {
  std::uint8_t e[8] = {100, 200, 255, 128, 10, 20, 30, 255};
  // Alpha is scaled by factor / 256, so 128 gives 64 and 255 gives 127.
  scale_entry_alpha(e, 2, 0x180);  // f AND 255 = 128: half
  EXPECT_EQ(e[3], 64);
  EXPECT_EQ(e[7], 127);
  // The colour channels are scaled by factor / 128, so 128 leaves 100 unchanged and 64 halves 200.
  // The third factor is cut to 255, and 255 x 255 >> 7 = 508 wraps to 252 because this operation
  // does not clamp.
  scale_entry_rgb(e, 1, 128, 64, 256 + 255);
  EXPECT_EQ(e[0], 100);
  EXPECT_EQ(e[1], 100);
  EXPECT_EQ(e[2], 252);  // 255 x 255 >> 7 kept in 8 bits
  // Unlike the scaling above, adding clamps at both ends: 100 + 200 stops at 255 and 100 - 150 at
  // 0. The second entry shows a plain sum, 10 + 200.
  add_entry_rgb(e, 2, 200, -150, 0);
  EXPECT_EQ(e[0], 255);
  EXPECT_EQ(e[1], 0);
  EXPECT_EQ(e[4], 210);
  std::uint8_t d[8] = {};
  // The source comes first here, then first entry 1 and count 1, so entry 0 of d stays clear. The
  // alpha left at 127 above becomes 127 x 255 >> 8 = 126.
  copy_scaled_alpha(e, d, 1, 1, 255);
  EXPECT_EQ(d[3], 0);
  EXPECT_EQ(d[7], 126);
}

TEST_F(ImageBufferTest, ColourFormsBetween16And32Bit) {
  std::uint8_t c[4];
  // Red sits in the low five bits and is widened by 8, so 31 becomes 248 and not 255. The top bit
  // alone decides the alpha: 128 when set, 0 when clear.
  colour_from_16(0x801f, c);
  EXPECT_EQ(c[0], 248);
  EXPECT_EQ(c[1], 0);
  EXPECT_EQ(c[3], 128);
  colour_from_16(0x7fff, c);
  EXPECT_EQ(c[3], 0);
  // An alpha of 1 is already enough to set the top bit. Each colour loses its low three bits: 255,
  // 8 and 16 become 31, 1 and 2.
  const std::uint8_t faint[4] = {255, 8, 16, 1};
  EXPECT_EQ(colour_to_16(faint), 0x8000 | 31 | (1 << 5) | (2 << 10));
}

// Adds a source for conversions, which look their input up by texture number; the image must
// therefore be in the registry before image_convert is called.
class ImageConvertTest : public ImageBufferTest {
 protected:
  // A registered 32-bit image of `count` distinct colours (then repeats).
  ImageBuffer* colours32(std::uint32_t number, int w, int h, int count) {
    ImageBuffer* image = image_create(nullptr, number, kImageType32Bit, w, h);
    std::uint8_t* p = px(image);
    for (int i = 0; i < w * h; ++i) {
      // The low byte of the colour number goes to red and the rest to green, so more than 256
      // colours stay distinct: number 256 is red 0, green 1.
      const int c = i % count;
      p[4 * i] = static_cast<std::uint8_t>(c);
      p[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
      p[4 * i + 2] = 7;
      p[4 * i + 3] = 128;
    }
    TexAdd(image);
    return image;
  }
};

TEST_F(ImageConvertTest, QuantisationFitsOrFails) {
  // The 16x17 image has 272 pixels, enough to show all 257 colours, one more than an 8-bit palette
  // holds. The conversion then fails as a whole instead of merging colours.
  colours32(10, 16, 17, 257);
  EXPECT_EQ(image_convert(10, 11, kImageType8Bit), nullptr);
  ImageBuffer* src = colours32(12, 16, 16, 256);
  ImageBuffer* out = image_convert(12, 13, kImageType8Bit);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(image_texture_number(out), 13u);
  EXPECT_EQ(TexGet(13), nullptr);  // not registered
  for (int i = 0; i < 256; ++i) {
    // Colours get their palette index in the order they are first met, so pixel i, which carries
    // colour i, must come out as index i.
    ASSERT_EQ(px(out)[i], i);
    EXPECT_EQ(std::memcmp(palette_entry(out, i), px(src) + 4 * i, 4), 0);
  }
  // A bound target number refuses.
  EXPECT_EQ(image_convert(12, 10, kImageType8Bit), nullptr);
  // Number 99 was never registered, so there is no source to convert.
  EXPECT_EQ(image_convert(99, 14, kImageType8Bit), nullptr);

  colours32(20, 4, 4, 3);
  ImageBuffer* four = image_convert(20, 21, kImageType4Bit);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(px(four)[0], 0x10);  // pixels 0, 1: indices 0 and 1, even pixel low
  EXPECT_EQ(px(four)[1], 0x02);  // pixels 2, 3: indices 2 and 0
}

TEST_F(ImageConvertTest, IndexedConversions) {
  ImageBuffer* eight = indexed(kImageType8Bit, 4, 2, 30);
  for (int n = 0; n < 256; ++n) {
    std::uint8_t* e = palette_entry(eight, n);
    e[0] = static_cast<std::uint8_t>(n);
    e[1] = static_cast<std::uint8_t>(255 - n);
    e[3] = 128;
  }
  // Every index is below 16, so the conversion to 4 bits keeps the indices and their palette
  // entries instead of renumbering: pixels 2 and 3 hold 2 and 15 and pack to 0xf2. Numbering by
  // first use would have made the 15 a 3.
  const std::uint8_t small[8] = {0, 1, 2, 15, 9, 8, 7, 3};
  std::memcpy(px(eight), small, 8);
  TexAdd(eight);
  ImageBuffer* four = image_convert(30, 31, kImageType4Bit);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(px(four)[0], 0x10);
  EXPECT_EQ(px(four)[1], 0xf2);
  EXPECT_EQ(palette_entry(four, 15)[0], 15);
  EXPECT_EQ(palette_entry(four, 9)[1], 246);

  // One index of 16 or more goes through the colour quantisation.
  px(eight)[3] = 200;
  // The registered image is the same object, so the index just changed to 200 is seen. The first
  // four pixels are now 0, 1, 2 and 200, and the last becomes index 3 with entry 200's colour.
  ImageBuffer* requant = image_convert(30, 32, kImageType4Bit);
  ASSERT_NE(requant, nullptr);
  EXPECT_EQ(px(requant)[1] >> 4, 3);  // the fourth colour met
  EXPECT_EQ(palette_entry(requant, 3)[0], 200);

  ImageBuffer* wide = image_convert(30, 33, kImageType32Bit);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(px(wide)[4 * 3], 200);
  EXPECT_EQ(px(wide)[4 * 3 + 1], 55);
  ImageBuffer* sixteen = image_convert(30, 34, kImageType16Bit);
  ASSERT_NE(sixteen, nullptr);
  // Pixel 2 has entry 2 with red 2, green 253 and alpha 128: red falls to 0, green to 31 in bits 5
  // to 9, and the alpha sets the top bit, which gives 0x83e0.
  EXPECT_EQ(px(sixteen)[2] | (px(sixteen)[3] << 8), 0x8000 | (2 >> 3) | ((253 >> 3) << 5));

  // 4-bit to 8-bit widens the indices and swizzles the 16 entries.
  TexAdd(four);
  ImageBuffer* back = image_convert(31, 35, kImageType8Bit);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(px(back)[3], 15);
  EXPECT_EQ(palette_entry(back, 9)[1], 246);
  EXPECT_EQ(image_palette(back)[4 * 17 + 1], 246);  // entry 9 at slot 17
  // The same type is a duplicate.
  ImageBuffer* same = image_convert(30, 36, kImageType8Bit);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(std::memcmp(px(same), px(eight), 8), 0);
  EXPECT_EQ(image_convert(30, 37, 7), nullptr);
}

TEST_F(ImageBufferTest, BlitRuleTransparencyOffsetAndMirror) {
  ImageBuffer* dst = indexed(kImageType8Bit, 4, 4);
  ImageBuffer* src = indexed(kImageType8Bit, 4, 4);
  std::memset(px(dst), 9, 16);
  for (int i = 0; i < 16; ++i) px(src)[i] = static_cast<std::uint8_t>(i % 2);
  // The offset 16 is added to each index copied, so 1 becomes 17, while source index 0 is
  // transparent and leaves the 9 in place. copy_indexed_rect below has no such rule and writes the
  // zeros too.
  blit_indexed_rect(dst, src, 16, 0, 0, ImageRect{0, 0, 4, 1});
  EXPECT_EQ(px(dst)[0], 9);
  EXPECT_EQ(px(dst)[1], 17);
  copy_indexed_rect(dst, src, 0, 1, ImageRect{0, 0, 4, 1});
  EXPECT_EQ(px(dst)[4], 0);
  EXPECT_EQ(px(dst)[5], 1);
  // Mirrored, and clipped against the destination's right edge.
  for (int i = 0; i < 4; ++i) px(src)[i] = static_cast<std::uint8_t>(i + 1);
  // A negative width mirrors the row, and the x given is then the end just past the right edge:
  // the source 1, 2, 3, 4 fills columns 3 down to 0.
  copy_indexed_rect(dst, src, 4, 2, ImageRect{0, 0, -4, 1});
  EXPECT_EQ(px(dst)[8], 4);
  EXPECT_EQ(px(dst)[11], 1);
  // Starting at column 3, only the first source pixel fits; the other three are dropped and do not
  // run on into other bytes of the image.
  copy_indexed_rect(dst, src, 3, 3, ImageRect{0, 0, 4, 1});
  EXPECT_EQ(px(dst)[15], 1);
  EXPECT_EQ(px(dst)[12], 9);

  // 4-bit: each nibble follows the rule by itself.
  ImageBuffer* d4 = indexed(kImageType4Bit, 4, 2);
  ImageBuffer* s4 = indexed(kImageType4Bit, 4, 2);
  px(d4)[0] = 0x77;
  px(s4)[0] = 0x20;
  // The low nibble of 0x20 is 0 and leaves the 7, while the high nibble 2 gets the offset 3 and
  // becomes 5, together 0x57.
  blit_indexed_rect(d4, s4, 3, 0, 0, ImageRect{0, 0, 2, 1});
  EXPECT_EQ(px(d4)[0], 0x57);
}

TEST_F(ImageBufferTest, BlitCoversTheLevelsBothImagesHave) {
  // The destination sits in a block with guard bytes after its last level.
  const std::uint32_t guard = image_size_mips(kImageType8Bit, 8, 8, 1);
  // The block must start zeroed, because the check after the copy takes any other value in the 16
  // extra bytes as an overrun.
  auto* block = static_cast<std::uint8_t*>(heap_calloc(1, guard + 16));
  ImageBuffer* dst = image_create_mips(block, 0, kImageType8Bit, 8, 8, 1);
  ImageBuffer* src = image_create_mips(nullptr, 0, kImageType8Bit, 8, 8, 2);
  ImageBuffer* small = image_create(nullptr, 0, kImageType8Bit, 8, 8);
  // Subtracting the header from a size without palette leaves the pixel bytes of the three levels,
  // 64 + 16 + 4 = 84, so level 2 also holds 3 and would show if it were copied.
  std::memset(px(src), 3, image_size(kImageType8Bit, 8, 8, 2, 0) - 64);
  copy_indexed_rect(dst, src, 0, 0, ImageRect{0, 0, 8, 8});
  EXPECT_EQ(px(dst)[64], 3);       // level 1 written
  EXPECT_EQ(px(dst)[64 + 15], 3);
  for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(block[guard + i], 0) << "guard byte " << i;  // no level 2
  // A one-level destination under a three-level source takes level 0 only.
  copy_indexed_rect(small, src, 0, 0, ImageRect{0, 0, 8, 8});
  EXPECT_EQ(px(small)[63], 3);
}

TEST_F(ImageBufferTest, PasteAcrossFormatsAndAlphaTest) {
  ImageBuffer* dst = indexed(kImageType8Bit, 4, 4);
  ImageBuffer* src = indexed(kImageType4Bit, 2, 2);
  px(src)[0] = 0x21;  // (0,0) = 1, (1,0) = 2
  px(src)[1] = 0x30;  // (0,1) = 0, (1,1) = 3
  std::memset(px(dst), 7, 16);
  // Offset 10 turns the indices 1, 2 and 3 into 11, 12 and 13. The source pixel (0,1) has index 0
  // and leaves the 7 at byte 14.
  paste_indexed_image(dst, src, 2, 2, 10);
  EXPECT_EQ(px(dst)[10], 11);
  EXPECT_EQ(px(dst)[11], 12);
  EXPECT_EQ(px(dst)[14], 7);
  EXPECT_EQ(px(dst)[15], 13);
  // An offset of -1 is not added: index 1 lands as 1, not as 0.
  paste_indexed_image(dst, src, 3, 3, -1);  // clipped: only (0,0) lands
  EXPECT_EQ(px(dst)[15], 1);

  // With the alpha test the palette decides, not index 0.
  palette_fill(src, colour(1, 1, 1, 128), 0, 16);
  palette_entry(src, 2)[3] = 0;
  std::memset(px(dst), 7, 16);
  // Index 2 now has alpha 0 and is skipped, so byte 1 keeps its 7, while index 0 has alpha 128 and
  // is written as 0 at byte 4.
  paste_indexed_image_alpha(dst, src, 0, 0, 0);
  EXPECT_EQ(px(dst)[0], 1);
  EXPECT_EQ(px(dst)[1], 7);
  EXPECT_EQ(px(dst)[4], 0);
  EXPECT_EQ(px(dst)[5], 3);
}

TEST_F(ImageBufferTest, DownscaleSamplesRowsAndMidColumns) {
  ImageBuffer* src = indexed(kImageType8Bit, 8, 4);
  for (int i = 0; i < 32; ++i) px(src)[i] = static_cast<std::uint8_t>(i);
  ImageBuffer* dst = indexed(kImageType8Bit, 4, 2);
  // Both sides shrink by two. Rows 0 and 2 are read, and in each row the columns 1, 3, 5 and 7, so
  // the second output row starts with 16 + 1 = 17.
  downscale_indexed_image(dst, src);
  const std::uint8_t want[8] = {1, 3, 5, 7, 17, 19, 21, 23};
  EXPECT_EQ(std::memcmp(px(dst), want, 8), 0);

  // 4-bit: the source byte holding the column gives the nibble on the
  // destination pixel's side.
  ImageBuffer* s4 = indexed(kImageType4Bit, 8, 2);
  const std::uint8_t row[4] = {0x21, 0x43, 0x65, 0x87};
  std::memcpy(px(s4), row, 4);
  ImageBuffer* d4 = indexed(kImageType4Bit, 4, 1);
  // Destination pixel 0 takes the low nibble 1 of byte 0x21 and pixel 1 the high nibble 4 of 0x43,
  // which pack to 0x41.
  downscale_indexed_image(d4, s4);
  // Columns 1, 3, 5, 7: bytes 0..3; even k takes low nibbles, odd k high.
  EXPECT_EQ(px(d4)[0], 0x41);
  EXPECT_EQ(px(d4)[1], 0x85);
}

TEST_F(ImageBufferTest, PixelAndPaletteTransfers) {
  ImageBuffer* a = image_create_mips(nullptr, 0, kImageType8Bit, 8, 8, 1);
  std::vector<std::uint8_t> source(80);
  for (int i = 0; i < 80; ++i) source[i] = static_cast<std::uint8_t>(i);
  // The source holds both levels in one run, 64 bytes for 8x8 and 16 for 4x4, so byte 79 is the
  // last of level 1.
  image_set_pixels(a, source.data());
  EXPECT_EQ(px(a)[79], 79);
  EXPECT_EQ(image_level0_bytes(a), 64u);
  ImageBuffer* b = image_create(nullptr, 0, kImageType8Bit, 4, 4);
  image_copy_level(b, a, 1);
  EXPECT_EQ(px(b)[0], 64);
  EXPECT_EQ(px(b)[15], 79);
  palette_fill(a, colour(4, 5, 6, 7), 0, 256);
  // Copying a level brings the palette along with the pixels, which is why b shows the colours
  // filled into a just before.
  image_copy_level(b, a, 1);
  EXPECT_EQ(palette_entry(b, 200)[2], 6);
  image_clear_pixels(a);
  EXPECT_EQ(px(a)[79], 0);
  void* read = image_read_pixels(b, nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(static_cast<std::uint8_t*>(read)[15], 79);
  EXPECT_EQ(image_read_pixels(nullptr, nullptr), nullptr);
  ImageBuffer* dup = image_duplicate(b, 60);
  EXPECT_EQ(px(dup)[15], 79);
  EXPECT_EQ(palette_entry(dup, 9)[0], 4);
  EXPECT_EQ(image_texture_number(dup), 60u);
}

TEST_F(ImageBufferTest, CloneCopiesOneLevelAndClaimsNoOthers) {
  ImageBuffer* a = image_create_mips(nullptr, 40, kImageType8Bit, 16, 16, 2);
  image_put_u8(a, f::kExtFormat, 0);
  image_put_u8(a, f::kFlags, 1);
  px(a)[5] = 42;
  TexAdd(a);
  // The clone gets level 0 only, with its flags cleared and its mip count at 0. Its size field
  // must match that single level, or the check against its own size would fail.
  ImageBuffer* copy = clone_texture(40, 41);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(image_texture_number(copy), 41u);
  EXPECT_EQ(image_get_u8(copy, f::kFlags), 0);
  EXPECT_EQ(image_mip_count(copy), 0);
  EXPECT_EQ(image_pixels(copy)[5], 42);
  EXPECT_TRUE(image_check(copy, image_size_field(copy)));
  EXPECT_EQ(clone_texture(40, 40), nullptr);
  EXPECT_EQ(clone_texture(50, 51), nullptr);
  TexAdd(copy);
  EXPECT_EQ(clone_texture(40, 41), nullptr);
}

TEST_F(ImageBufferTest, BadHeadersAreRefused) {
  writers::ImageSpec spec;
  spec.type = kImageType8Bit;
  spec.width = spec.height = 16;
  spec.number = 90;
  spec.mips = 1;
  std::vector<std::uint8_t> good = writers::write_image(spec);
  auto* image = reinterpret_cast<ImageBuffer*>(good.data());
  ASSERT_TRUE(image_check(image, good.size()));
  EXPECT_FALSE(image_check(image, good.size() - 1));  // level 1 outside the block

  // Width is the size of the damaged field in bytes and selects the matching setter.
  struct Damage {
    const char* what;
    std::size_t offset;
    int width;
    std::uint32_t value;
  };
  // Each value breaks one rule of a 1408-byte image with pixels at 1088. A palette at 100 would
  // end at 1124, inside the pixels; 1000 units are 16000 bytes; 300 x 16 pixels need 4800 bytes
  // where level 0 has 256.
  const Damage damages[] = {
      {"pixel offset past size", f::kPixelOffset, 2, 0xffff},
      {"pixel offset inside header", f::kPixelOffset, 2, 16},
      {"palette overlapping pixels", f::kPaletteOffset, 2, 100},
      {"seven mips", f::kMipWord, 2, 0x7000},
      {"unknown format", f::kFormat, 1, 7},
      {"size too small for the pixels", f::kSize, 4, 64 + 1024 + 100},
      {"width larger than the pixels", f::kWidth, 2, 300},
      {"level-0 units past size", f::kPixelUnits, 4, 1000},
      {"unknown extended format", f::kExtFormat, 1, 2},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // A fresh copy for each case keeps the damages apart, so a refusal can only come from the one
    // named.
    std::vector<std::uint8_t> bad = good;
    auto* b = reinterpret_cast<ImageBuffer*>(bad.data());
    if (d.width == 1) image_put_u8(b, d.offset, static_cast<std::uint8_t>(d.value));
    if (d.width == 2) image_put_u16(b, d.offset, static_cast<std::uint16_t>(d.value));
    if (d.width == 4) image_put_u32(b, d.offset, d.value);
    EXPECT_FALSE(image_check(b, bad.size()));
    EXPECT_EQ(TexAdd(b), 1);
    EXPECT_FALSE(texture_entry_exists(90));
  }
}

TEST_F(ImageBufferTest, EveryFormatKeepsItsPaletteBetweenHeaderAndPixels) {
  // The extended formats carry device data, but the palette copies still read
  // the palette the pixel format names.
  for (int ext : {0, 1, 6, 10}) {
    SCOPED_TRACE(ext);
    writers::ImageSpec spec;
    spec.type = kImageType8Bit;
    spec.width = spec.height = 16;
    // Without a palette the pixels start at 64, right behind the header, so no palette offset
    // leaves room for 1024 bytes: 520 lies in the pixels, 64 runs into them and 1 lies in the
    // header.
    spec.with_palette = false;
    std::vector<std::uint8_t> bytes = writers::write_image(spec);
    auto* image = reinterpret_cast<ImageBuffer*>(bytes.data());
    image_put_u8(image, f::kExtFormat, static_cast<std::uint8_t>(ext));
    ASSERT_TRUE(image_check(image, bytes.size()));
    for (std::uint16_t palette : {520, 64, 1}) {
      image_put_u16(image, f::kPaletteOffset, palette);
      EXPECT_FALSE(image_check(image, bytes.size())) << palette;
      // A block size of 0 sets no outer limit, so the refusal here has to come from the header
      // fields alone.
      EXPECT_FALSE(image_check(image, 0)) << palette;
    }
  }
}

TEST_F(ImageBufferTest, ImagesInTheArenaMustHoldTheirLevels) {
  // An image in emulated memory whose header claims levels past the arena.
  ImageBuffer* image = image_create(nullptr, 91, kImageType8Bit, 16, 16);
  ASSERT_TRUE(in_arena(image, 64));
  image_put_u32(image, f::kSize, 0x7fff0000);
  image_put_u32(image, f::kPixelUnits, 0x07ff0000);
  // The header agrees with itself, since 0x07ff0000 units of 16 bytes stay below the claimed size,
  // and without a block size it passes. Only TexAdd, which holds the image against the end of the
  // arena, turns it down.
  ASSERT_TRUE(image_check(image, 0));
  EXPECT_EQ(TexAdd(image), 1);
  EXPECT_FALSE(texture_entry_exists(91));
}

TEST_F(ImageBufferTest, ImageListsRegisterEveryImage) {
  ImageBuffer* a = image_create(nullptr, 70, kImageType8Bit, 8, 8);
  ImageBuffer* b = image_create(nullptr, 71, kImageType4Bit, 8, 8);
  auto* words = static_cast<std::uint8_t*>(heap_calloc(1, 12));
  auto* list = static_cast<std::uint8_t*>(heap_calloc(1, 8));
  const ArenaAddr addrs[3] = {arena_addr(a), 0, arena_addr(b)};
  // The list is a count followed by the arena address of an array of image addresses. The address
  // 0 in the middle must be passed over without ending the walk, or the second image would not be
  // registered.
  for (int i = 0; i < 3; ++i) arena_write_u32(arena_addr(words) + 4 * i, addrs[i]);
  const std::uint32_t count = 3, array = arena_addr(words);
  std::memcpy(list, &count, 4);
  std::memcpy(list + 4, &array, 4);
  TexAddList(list);
  EXPECT_EQ(TexGet(70), a);
  EXPECT_EQ(TexGet(71), b);
  TexReleaseList(list);
  EXPECT_EQ(TexGet(70), nullptr);
  EXPECT_FALSE(texture_entry_exists(71));
}

}  // namespace
