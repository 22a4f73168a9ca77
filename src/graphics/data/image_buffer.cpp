/*
 * Creates, checks, converts and edits images that each occupy one block: a little-endian header,
 * an optional palette, then the pixel levels one after another. Everything is located through the
 * header, so image_init has to write it, or image_check accept it, before other functions use the
 * image. The transfer and compositing functions write in place and then mark the pixels or palette
 * dirty in the texture registry under the image's number. Conversion and cloning look their source
 * up by number but return a new block without registering it.
 */
#include "graphics/data/image_buffer.h"

#include <algorithm>
#include <cstring>

#include "graphics/device/console_screen.h"
#include "graphics/device/graphics_device.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "platform/d3dx8_texture.h"
#include "core/memory_area.h"

namespace f = image_field;

namespace {

// Video-memory block table of one pixel format: rows of (width limit,
// height limit, blocks); beyond the last row whole pages of 32 blocks.
struct BlockRow {
  int w, h;
  std::uint32_t blocks;
};
// Rows run from small to large and both limits are inclusive, so the first row that fits is the
// smallest. The last row of each table is the size of one full page, which image_block_count uses
// for larger images.
constexpr BlockRow kBlocks32[6] = {{8, 8, 1}, {16, 8, 2}, {16, 16, 4}, {32, 16, 8}, {32, 32, 16}, {64, 32, 32}};
constexpr BlockRow kBlocks16[6] = {{16, 8, 1}, {16, 16, 2}, {32, 16, 4}, {32, 32, 8}, {64, 32, 16}, {64, 64, 32}};
constexpr BlockRow kBlocks8[6] = {{16, 16, 1}, {32, 16, 2}, {32, 32, 4}, {64, 32, 8}, {64, 64, 16}, {128, 64, 32}};
constexpr BlockRow kBlocks4[6] = {{32, 16, 1}, {32, 32, 2}, {64, 32, 4}, {64, 64, 8}, {128, 64, 16}, {128, 128, 32}};
constexpr std::uint32_t kBlocksPerPage = 32;
// Number of the intermediate 32-bit image in image_convert, which is freed before that function
// returns.
constexpr int kTemporaryNumber = -1;

// Counting in nibbles keeps the 4-bit type a whole number. The 0 for an unknown type makes its
// sizes zero and lets image_init refuse it.
int nibbles_of_type(int type) {
  switch (type) {
    case kImageType4Bit: return 1;
    case kImageType8Bit: return 2;
    case kImageType16Bit: return 4;
    case kImageType32Bit: return 8;
    default: return 0;
  }
}

std::uint32_t level_bytes(int type, int w, int h) {
  // An odd number of 4-bit pixels rounds down: 5 by 3 is 15 nibbles but 7 bytes. The 4-bit writers
  // therefore compare the byte index with the level size.
  return static_cast<std::uint32_t>(nibbles_of_type(type)) * static_cast<std::uint32_t>(w) *
         static_cast<std::uint32_t>(h) / 2;
}

std::uint32_t palette_bytes_of_type(int type) {
  if (type == kImageType8Bit) return kPalette8Bytes;
  if (type == kImageType4Bit) return kPalette4Bytes;
  return 0;
}

int exponent_of(int n) {
  // Gives the smallest exponent of at least 1 whose power of two holds n: 64 gives 6, 65 gives 7
  // and 1 gives 1.
  if (n == 0) return 0;
  int e = 1;
  while (((n - 1) >> e) != 0) ++e;
  return e;
}

// The block has to start out zeroed: the 8-bit to 4-bit conversion ORs its nibbles into it.
void* alloc_current(std::size_t bytes) { return heap_calloc_in(heap_current_area(), 1, bytes); }

std::uint8_t* pixels_of(ImageBuffer* image) { return image_bytes(image) + image_get_u16(image, f::kPixelOffset); }
const std::uint8_t* pixels_of(const ImageBuffer* image) {
  return image_bytes(image) + image_get_u16(image, f::kPixelOffset);
}

// Pixel bytes of all levels of an image (its own size rules).
std::uint32_t all_level_bytes(const ImageBuffer* image) {
  // Worked out from type, sides and level count rather than from the size field, which image_init
  // sets for level 0 alone.
  return image_size(image_type_of(image), image_width(image), image_height(image), image_mip_count(image), 0) -
         kImageHeaderSize;
}

// A palette offset of 0 marks an image without a palette block.
bool has_palette_block(const ImageBuffer* image) { return image_get_u16(image, f::kPaletteOffset) != 0; }

void mark_pixels(const ImageBuffer* image) { TexDirtyPixels(image_texture_number(image)); }
void mark_palette(const ImageBuffer* image) { TexDirtyPalette(image_texture_number(image)); }

bool is_indexed(const ImageBuffer* image) {
  int t = image_type_of(image);
  return t == kImageType4Bit || t == kImageType8Bit;
}

// One level of an indexed image: pixel access by its own layout. 4-bit
// levels pack pixels two a byte in image order, the even pixel low.
struct IndexedLevel {
  // Points into the image itself, so set() changes the image directly.
  std::uint8_t* bits;
  int w, h;
  bool four;
  std::uint32_t bytes;

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  int get(int x, int y) const {
    // Pixels are numbered through the whole level without row padding. In a 4-bit level 5 wide,
    // pixel (0, 1) is number 5 and sits in the high nibble of byte 2, so a row can begin in the
    // middle of a byte.
    std::uint32_t p = static_cast<std::uint32_t>(y) * w + x;
    if (!four) return bits[p];
    if ((p >> 1) >= bytes) return 0;
    std::uint8_t b = bits[p >> 1];
    return (p & 1) ? (b >> 4) : (b & 15);
  }
  // A 4-bit write keeps the neighbouring nibble and takes only the low four bits of v. The caller
  // tests the coordinates with inside() first.
  void set(int x, int y, int v) {
    std::uint32_t p = static_cast<std::uint32_t>(y) * w + x;
    if (!four) {
      bits[p] = static_cast<std::uint8_t>(v);
      return;
    }
    if ((p >> 1) >= bytes) return;
    std::uint8_t& b = bits[p >> 1];
    if (p & 1)
      b = static_cast<std::uint8_t>((b & 0x0f) | ((v & 15) << 4));
    else
      b = static_cast<std::uint8_t>((b & 0xf0) | (v & 15));
  }
  void next() {
    // The pointer has to move by the old level's size before the sides are halved. A side that
    // reaches 0 leaves a level of no bytes, for which inside() is false everywhere.
    bits += bytes;
    w /= 2;
    h /= 2;
    bytes = level_bytes(four ? kImageType4Bit : kImageType8Bit, w, h);
  }
};

IndexedLevel first_level(ImageBuffer* image) {
  IndexedLevel l;
  l.bits = pixels_of(image);
  l.w = image_width(image);
  l.h = image_height(image);
  l.four = image_format(image) == kPixelFormat4;
  l.bytes = level_bytes(image_type_of(image), l.w, l.h);
  return l;
}

}  // namespace

// ---------------------------------------------------------------------------
// Field access

std::uint8_t image_get_u8(const ImageBuffer* image, std::size_t offset) { return image->header[offset]; }
std::uint16_t image_get_u16(const ImageBuffer* image, std::size_t offset) {
  return plat::load_u16_le(image->header + offset);
}
std::uint32_t image_get_u32(const ImageBuffer* image, std::size_t offset) {
  return plat::load_u32_le(image->header + offset);
}
void image_put_u8(ImageBuffer* image, std::size_t offset, std::uint8_t value) { image->header[offset] = value; }
void image_put_u16(ImageBuffer* image, std::size_t offset, std::uint16_t value) {
  plat::store_u16_le(image->header + offset, value);
}
void image_put_u32(ImageBuffer* image, std::size_t offset, std::uint32_t value) {
  plat::store_u32_le(image->header + offset, value);
}

std::uint32_t image_size_field(const ImageBuffer* image) { return image_get_u32(image, f::kSize); }
// The top four bits hold the number of levels beyond level 0; the low twelve hold a page count
// written by image_init.
int image_mip_count(const ImageBuffer* image) { return image_get_u16(image, f::kMipWord) >> 12; }

int image_type_of_format(int format) {
  // The type returned is the position in this table, so its order has to follow the image type
  // constants. Position 0 is a placeholder that the loop skips.
  static constexpr int kFormats[5] = {0x7fffffff, kPixelFormat4, kPixelFormat8, kPixelFormat16, kPixelFormat32};
  for (int i = 1; i < 5; ++i)
    if (kFormats[i] == format) return i;
  return kImageTypeUnknown;
}

int image_type_of(const ImageBuffer* image) { return image_type_of_format(image_format(image)); }

// ---------------------------------------------------------------------------
// Checking images from data

std::size_t image_total_level_bytes(const ImageBuffer* image) {
  // Level 0 by the header's own count; each further level a quarter of the
  // one before in 16-byte units, rounded up.
  std::size_t units = image_get_u32(image, f::kPixelUnits);
  std::size_t total = 0;
  for (int i = 0; i <= image_mip_count(image); ++i) {
    total += units * 16;
    // Rounds up, so a level of 5 units is followed by one of 2, and a level that is not empty
    // never shrinks to nothing.
    units = (units + 3) / 4;
  }
  return total;
}

// Decides whether the header's offsets and sizes agree with each other and with the block. A
// block_bytes of 0 means the real size is unknown, and then only the recorded size serves as the
// limit.
bool image_check(const ImageBuffer* image, std::size_t block_bytes) {
  if (!image) return false;
  // Has to precede the field reads, because a shorter block does not even hold the header.
  if (block_bytes != 0 && block_bytes < kImageHeaderSize) return false;
  const std::uint32_t size = image_size_field(image);
  const std::uint32_t pixel_offset = image_get_u16(image, f::kPixelOffset);
  const std::uint32_t palette_offset = image_get_u16(image, f::kPaletteOffset);
  const int w = image_width(image), h = image_height(image);
  const int ext = image_get_u8(image, f::kExtFormat);
  const int mips = image_mip_count(image);
  // Also guarantees that the subtraction from size further down cannot wrap.
  if (pixel_offset < kImageHeaderSize || pixel_offset > size) return false;
  if (block_bytes != 0 && size > block_bytes) return false;
  if (mips > kImageMaxMips) return false;
  std::size_t level0 = static_cast<std::size_t>(image_get_u32(image, f::kPixelUnits)) * 16;
  // The palette lies between the header and the pixels in every format: the
  // palette copies read it by the pixel format's palette size whatever the
  // extended format says.
  if (palette_offset != 0) {
    if (palette_offset < kImageHeaderSize || palette_offset + palette_bytes(image) > pixel_offset) return false;
  }
  // Tests the header's own unit count; the size that follows from format and sides is tested
  // separately below for images with extended format 0.
  if (level0 > size - pixel_offset) return false;
  if (ext == 0) {
    const int type = image_type_of(image);
    if (type == kImageTypeUnknown) return false;
    // The console layout's own level size must fit inside the recorded size.
    if (pixel_offset + static_cast<std::size_t>(level_bytes(type, w, h)) > size) return false;
  } else {
    if (ext != 1 && ext != 3 && ext != 5 && ext != 6 && ext != 8 && ext != 9 && ext != 10) return false;
  }
  // Refuses levels for which both sides have shrunk to zero. An 8 by 8 image may have 3 further
  // levels but not 4; a 16 by 2 image may have 3, since one side is still 2.
  if (mips > 0 && (w >> mips) == 0 && (h >> mips) == 0) return false;
  // The recorded size may cover level 0 alone, so the full chain is held against the real block
  // when its size is known.
  if (block_bytes != 0 && pixel_offset + image_total_level_bytes(image) > block_bytes) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Sizes

std::uint32_t image_block_count(int format, int w, int h) {
  // An unlisted format counts as 0 blocks, which makes image_init record no blocks for it.
  const BlockRow* rows;
  switch (format) {
    case 0:
    case 1: rows = kBlocks32; break;
    case 2:
    case 10: rows = kBlocks16; break;
    case kPixelFormat8: rows = kBlocks8; break;
    case kPixelFormat4: rows = kBlocks4; break;
    default: return 0;
  }
  for (int i = 0; i < 6; ++i)
    if (w <= rows[i].w && h <= rows[i].h) return rows[i].blocks;
  // Both sides round up to whole pages. A 32-bit image of 100 by 40 takes 2 pages across and 2
  // down, so 4 * 32 = 128 blocks.
  const int pw = rows[5].w, ph = rows[5].h;
  return static_cast<std::uint32_t>((h + ph - 1) / ph) * static_cast<std::uint32_t>((w + pw - 1) / pw) *
         kBlocksPerPage;
}

// Bytes needed for header, levels and optional palette. An 8-bit image of 64 by 64 with 2 further
// levels has 4096 + 1024 + 256 pixel bytes; the palette is counted once for all levels.
std::uint32_t image_size(int type, int width, int height, int mips, int with_palette) {
  std::uint32_t total = kImageHeaderSize;
  for (int i = 0; i <= mips; ++i) total += level_bytes(type, width >> i, height >> i);
  if (with_palette) total += palette_bytes_of_type(type);
  return total;
}

std::uint32_t image_size_nopal(int type, int w, int h) { return image_size(type, w, h, 0, 0); }
std::uint32_t image_size_mips(int type, int w, int h, int mips) { return image_size(type, w, h, mips, 1); }
std::uint32_t image_size_pal(int type, int w, int h) { return image_size(type, w, h, 0, 1); }

ImageBuffer* image_alloc(int type, int w, int h, int area) {
  // Returns a zeroed block with room for level 0 and the palette. Its header is blank until
  // image_create runs on it, so it cannot be used as an image before that.
  return static_cast<ImageBuffer*>(heap_calloc_in(area, 1, image_size_pal(type, w, h)));
}

// ---------------------------------------------------------------------------
// Creation

ImageBuffer* image_init(int width, void* buffer, int type, std::uint32_t number, int height, int mips,
                        int with_palette) {
  // The sides go into 16-bit header fields and the level count into four bits, so larger values
  // are refused before anything is written.
  if (nibbles_of_type(type) == 0 || width < 0 || height < 0 || width > 0xffff || height > 0xffff || mips < 0 ||
      mips > kImageMaxMips)
    return nullptr;
  // A buffer passed in has to hold image_size bytes for the same arguments. Its pixels and palette
  // are left as they are; only a block allocated here starts zeroed.
  if (!buffer) buffer = alloc_current(image_size(type, width, height, mips, with_palette));
  if (!buffer) return nullptr;
  auto* image = static_cast<ImageBuffer*>(buffer);
  image_put_u8(image, f::kExtFormat, 0);
  image_put_u8(image, f::kFlags, 0);

  std::uint32_t pixel_bytes = level_bytes(type, width, height);
  std::uint32_t pal_bytes = 0;
  int buffer_width = 0, format = 0;
  switch (type) {
    case kImageType32Bit:
      // The width in units of 64 pixels, rounded up: 100 gives 2.
      buffer_width = (width + 63) / 64;
      format = kPixelFormat32;
      image_put_u8(image, f::kIndexed, 0);
      break;
    case kImageType16Bit:
      buffer_width = (width + 63) / 64;
      format = kPixelFormat16;
      image_put_u8(image, f::kIndexed, 0);
      break;
    case kImageType8Bit:
      // Rounds up to 128 pixels and counts in units of 64, so the result is always even: 100 gives
      // 2 and 200 gives 4.
      buffer_width = 2 * ((width + 127) / 128);
      format = kPixelFormat8;
      image_put_u8(image, f::kIndexed, 1);
      image_put_u8(image, f::kPaletteEntryFormat, 0);
      image_put_u8(image, f::kPaletteBlockWidth, 16);
      image_put_u8(image, f::kPaletteBlockHeight, 16);
      pal_bytes = kPalette8Bytes;
      break;
    default:
      buffer_width = 2 * ((width + 127) / 128);
      format = kPixelFormat4;
      image_put_u8(image, f::kIndexed, 1);
      image_put_u8(image, f::kPaletteEntryFormat, 0);
      image_put_u8(image, f::kPaletteBlockWidth, 8);
      image_put_u8(image, f::kPaletteBlockHeight, 2);
      pal_bytes = kPalette4Bytes;
      break;
  }
  if (!with_palette) pal_bytes = 0;
  // For 16-bit and 32-bit types the offset is set too, but their palette size is 0, so
  // palette_entry finds no entry in them.
  image_put_u16(image, f::kPaletteOffset, with_palette ? kImageHeaderSize : 0);

  image_put_u32(image, f::kMagic, kImageMagic);
  image_put_u32(image, f::kVersion, kImageVersion);
  // Counts level 0 only, even when further levels follow. clone_texture copies by this field and
  // for that reason clears the level count.
  image_put_u32(image, f::kSize, kImageHeaderSize + pal_bytes + pixel_bytes);
  image_put_u32(image, f::kNumber, number);
  image_put_u16(image, f::kPixelOffset, static_cast<std::uint16_t>(kImageHeaderSize + pal_bytes));
  image_put_u16(image, f::kWidth, static_cast<std::uint16_t>(width));
  image_put_u16(image, f::kHeight, static_cast<std::uint16_t>(height));
  image_put_u8(image, f::kBufferWidth, static_cast<std::uint8_t>(buffer_width));
  image_put_u8(image, f::kFormat, static_cast<std::uint8_t>(format));
  image_put_u8(image, f::kWidthExp, static_cast<std::uint8_t>(exponent_of(width)));
  image_put_u8(image, f::kHeightExp, static_cast<std::uint8_t>(exponent_of(height)));
  image_put_u32(image, f::kPixelUnits, pixel_bytes / 16);
  image_put_u32(image, f::kPaletteUnits, pal_bytes / 16);
  image_put_u16(image, f::kWidthCopy, static_cast<std::uint16_t>(width));
  image_put_u16(image, f::kHeightCopy, static_cast<std::uint16_t>(height));
  image_put_u8(image, f::kBufferWidth64, static_cast<std::uint8_t>(buffer_width + ((width % 64) != 0 ? 1 : 0)));
  image_put_u8(image, f::kStorage, static_cast<std::uint8_t>(format));

  std::uint32_t total = 0;
  int lw = width, lh = height;
  for (int i = 0; i <= mips; ++i) {
    if (i > 0) {
      // The running total before level i is added is that level's first block, so it has to be
      // stored ahead of the addition below. A 32-bit image of 64 by 32 uses 32 blocks, so its
      // first smaller level starts at block 32.
      image_put_u16(image, f::kMipBlocks + 2 * (i - 1), static_cast<std::uint16_t>(total));
      lw = (lw + 1) / 2;
      lh = (lh + 1) / 2;
    }
    total += image_block_count(format, lw, lh);
  }
  // Blocks are rounded up to pages of 32. With one further level the 64 by 32 image has 32 + 8 =
  // 40 blocks, so the word holds 1 in its top bits and 2 pages below.
  image_put_u16(image, f::kMipWord, static_cast<std::uint16_t>((mips << 12) | (((total + 31) / 32) & 0xfff)));
  return image;
}

ImageBuffer* image_create(void* buffer, std::uint32_t number, int type, int width, int height) {
  return image_init(width, buffer, type, number, height, 0, 1);
}

ImageBuffer* image_create_mips(void* buffer, std::uint32_t number, int type, int width, int height, int mips) {
  return image_init(width, buffer, type, number, height, mips, 1);
}

ImageBuffer* image_create_nopal(void* buffer, std::uint32_t number, int type, int width, int height) {
  // Without a palette the pixels follow the header directly and the palette offset is 0, so the
  // palette functions leave such an image alone.
  return image_init(width, buffer, type, number, height, 0, 0);
}

// Builds a fresh header under the new number and copies level 0 and the palette; further levels
// and the flags are not carried over. An unknown pixel format gives null, because image_create
// refuses it. The caller owns the result.
ImageBuffer* image_duplicate(const ImageBuffer* image, std::uint32_t number) {
  if (!image) return nullptr;
  ImageBuffer* copy = image_create(nullptr, number, image_type_of(image), image_width(image), image_height(image));
  if (!copy) return nullptr;
  std::memcpy(pixels_of(copy), pixels_of(image), image_level0_bytes(copy));
  // The copy has the same format, so the palette can move in its stored order. Without a source
  // palette the copy's entries stay zero.
  if (has_palette_block(image))
    std::memcpy(image_bytes(copy) + image_get_u16(copy, f::kPaletteOffset),
                image_bytes(image) + image_get_u16(image, f::kPaletteOffset), palette_bytes(copy));
  return copy;
}

// Copies a registered image byte for byte and renumbers it. Null when both numbers are equal, the
// source is not registered, or the new number is already taken.
ImageBuffer* clone_texture(std::uint32_t a, std::uint32_t b) {
  if (a == b) return nullptr;
  ImageBuffer* source = TexGet(a);
  if (!source || TexGet(b)) return nullptr;
  const std::uint32_t size = image_size_field(source);
  // The header fields of the copy are rewritten below, so the block has to hold at least a whole
  // header.
  if (size < kImageHeaderSize) return nullptr;
  void* block = heap_memalign_in(heap_current_area(), 16, size);
  if (!block) return nullptr;
  std::memcpy(block, source, size);
  auto* copy = static_cast<ImageBuffer*>(block);
  image_put_u32(copy, f::kNumber, b);
  image_put_u8(copy, f::kExtFormat, 0);
  image_put_u8(copy, f::kFlags, 0);
  // Only level 0 is copied, so the copy must not claim further levels.
  image_put_u16(copy, f::kMipWord, image_get_u16(copy, f::kMipWord) & 0x0fff);
  return copy;
}

// ---------------------------------------------------------------------------
// Colour forms

std::uint16_t colour_to_16(const std::uint8_t rgba[4]) {
  // Keeps the top five bits of each colour, red lowest, and reduces alpha to one bit that is set
  // for any value but 0. The colour (255, 128, 8, 1) packs to 31 + (16 << 5) + (1 << 10) + 0x8000
  // = 0x861f.
  return static_cast<std::uint16_t>((rgba[0] >> 3) | ((rgba[1] >> 3) << 5) | ((rgba[2] >> 3) << 10) |
                                    ((rgba[3] != 0 ? 1 : 0) << 15));
}

// The three low bits lost in packing come back as zero, so 255 returns as 248. Alpha becomes 128
// or 0, so a round trip keeps only whether it was zero.
void colour_from_16(std::uint16_t pixel, std::uint8_t rgba[4]) {
  rgba[0] = static_cast<std::uint8_t>((pixel & 31) << 3);
  rgba[1] = static_cast<std::uint8_t>(((pixel >> 5) & 31) << 3);
  rgba[2] = static_cast<std::uint8_t>(((pixel >> 10) & 31) << 3);
  rgba[3] = (pixel & 0x8000) ? 128 : 0;
}

// ---------------------------------------------------------------------------
// Conversion

namespace {

// The 32-bit colour of pixel p of a one-level image of any format.
void pixel_colour(ImageBuffer* image, std::uint32_t p, std::uint8_t out[4]) {
  const std::uint8_t* bits = pixels_of(image);
  switch (image_type_of(image)) {
    case kImageType32Bit: std::memcpy(out, bits + 4 * p, 4); return;
    case kImageType16Bit: colour_from_16(static_cast<std::uint16_t>(bits[2 * p] | (bits[2 * p + 1] << 8)), out); return;
    case kImageType8Bit:
    case kImageType4Bit: {
      // A 4-bit image holds the even pixel in the low nibble. The index is the logical one;
      // palette_entry maps it to the stored position.
      int index = image_format(image) == kPixelFormat8 ? bits[p] : ((p & 1) ? bits[p >> 1] >> 4 : bits[p >> 1] & 15);
      const std::uint8_t* e = palette_entry(image, index);
      if (e)
        std::memcpy(out, e, 4);
      else
        std::memset(out, 0, 4);
      return;
    }
    default: std::memset(out, 0, 4);
  }
}

// Colour quantisation into a new indexed image: first-come palette, null
// when the colours do not fit.
ImageBuffer* quantise(ImageBuffer* source, std::uint32_t number, int type) {
  const int w = image_width(source), h = image_height(source);
  ImageBuffer* target = image_create(nullptr, number, type, w, h);
  if (!target) return nullptr;
  const int limit = type == kImageType8Bit ? 256 : 16;
  // Collected in logical order and put into the stored order only at the end, by
  // palette_swizzle_copy. Unused entries stay zero.
  std::uint8_t plain[kPalette8Bytes] = {};
  int used = 0;
  std::uint8_t* bits = pixels_of(target);
  const std::uint32_t count = static_cast<std::uint32_t>(w) * h;
  const std::uint32_t target_bytes = image_level0_bytes(target);
  for (std::uint32_t p = 0; p < count; ++p) {
    std::uint8_t c[4];
    pixel_colour(source, p, c);
    // All four bytes are compared, so two colours that differ only in alpha take two entries. The
    // index ends equal to `used` when the colour is new.
    int index = 0;
    while (index < used && std::memcmp(plain + 4 * index, c, 4) != 0) ++index;
    if (index == used) {
      // One colour more than the limit ends the attempt, for example a 17th in a 4-bit target. The
      // unfinished target is freed here because nobody else holds it.
      if (used == limit) {
        heap_free(target);
        return nullptr;
      }
      std::memcpy(plain + 4 * used, c, 4);
      ++used;
    }
    if (type == kImageType8Bit) {
      bits[p] = static_cast<std::uint8_t>(index);
    } else if ((p >> 1) < target_bytes) {
      // Replaces one nibble and keeps the other, which belongs to the neighbouring pixel.
      bits[p >> 1] = (p & 1) ? static_cast<std::uint8_t>((bits[p >> 1] & 15) | (index << 4))
                             : static_cast<std::uint8_t>((bits[p >> 1] & 0xf0) | index);
    }
  }
  palette_swizzle_copy(target, plain);
  return target;
}

// Expands each pixel to 32 bits and stores it in the target form. Any type other than 32-bit is
// written as 16-bit, so callers pass one of these two.
ImageBuffer* convert_direct(ImageBuffer* source, std::uint32_t number, int type) {
  const int w = image_width(source), h = image_height(source);
  ImageBuffer* target = image_create(nullptr, number, type, w, h);
  if (!target) return nullptr;
  std::uint8_t* bits = pixels_of(target);
  const std::uint32_t count = static_cast<std::uint32_t>(w) * h;
  for (std::uint32_t p = 0; p < count; ++p) {
    std::uint8_t c[4];
    pixel_colour(source, p, c);
    if (type == kImageType32Bit) {
      std::memcpy(bits + 4 * p, c, 4);
    } else {
      std::uint16_t v = colour_to_16(c);
      bits[2 * p] = static_cast<std::uint8_t>(v);
      bits[2 * p + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  }
  return target;
}

}  // namespace

// Converts level 0 of a registered image into a new image that the caller owns. Null when the
// source is missing, the target number is taken, the type is unknown, or the colours do not fit
// the target palette.
ImageBuffer* image_convert(std::uint32_t source_number, std::uint32_t target_number, int target_type) {
  ImageBuffer* source = TexGet(source_number);
  if (!source || TexGet(target_number)) return nullptr;
  const int from = image_type_of(source);
  // Comes before the extended format test, so an image asked for in its own type is duplicated
  // without that test.
  if (from == target_type) return image_duplicate(source, target_number);
  if (from == kImageTypeUnknown || image_get_u8(source, f::kExtFormat) != 0) return nullptr;
  const int w = image_width(source), h = image_height(source);
  const std::uint32_t count = static_cast<std::uint32_t>(w) * h;
  switch (target_type) {
    case kImageType16Bit:
    case kImageType32Bit: return convert_direct(source, target_number, target_type);
    case kImageType8Bit:
      if (from == kImageType4Bit) {
        ImageBuffer* target = image_create(nullptr, target_number, kImageType8Bit, w, h);
        if (!target) return nullptr;
        const std::uint8_t* src = pixels_of(source);
        std::uint8_t* dst = pixels_of(target);
        const std::uint32_t src_bytes = image_level0_bytes(source);
        // The indices keep their values, so the 16 colours have to land in logical entries 0 to 15
        // of the wider palette.
        for (std::uint32_t p = 0; p < count && (p >> 1) < src_bytes; ++p)
          dst[p] = (p & 1) ? src[p >> 1] >> 4 : src[p >> 1] & 15;
        std::uint8_t plain[kPalette8Bytes] = {};
        // A 4-bit palette is stored in logical order and can be copied as it is;
        // palette_swizzle_copy then arranges it for the 8-bit target.
        if (has_palette_block(source)) std::memcpy(plain, image_palette(source), kPalette4Bytes);
        palette_swizzle_copy(target, plain);
        return target;
      }
      return quantise(source, target_number, kImageType8Bit);
    case kImageType4Bit:
      if (from == kImageType8Bit) {
        const std::uint8_t* src = pixels_of(source);
        // When each index is below 16, the indices and the first 16 colours can be kept. Otherwise
        // the image goes through 32-bit colour and is indexed afresh, which still works if it uses
        // no more than 16 different colours.
        bool small = true;
        for (std::uint32_t p = 0; p < count; ++p)
          if (src[p] >= 16) small = false;
        if (!small) {
          ImageBuffer* wide = convert_direct(source, static_cast<std::uint32_t>(kTemporaryNumber), kImageType32Bit);
          if (!wide) return nullptr;
          ImageBuffer* target = quantise(wide, target_number, kImageType4Bit);
          // The intermediate image is freed whether or not the quantisation succeeded.
          heap_free(wide);
          return target;
        }
        ImageBuffer* target = image_create(nullptr, target_number, kImageType4Bit, w, h);
        if (!target) return nullptr;
        // The target comes zeroed from image_create, so the loop below can OR each nibble in
        // without clearing it first.
        std::uint8_t* dst = pixels_of(target);
        const std::uint32_t dst_bytes = image_level0_bytes(target);
        for (std::uint32_t p = 0; p < count && (p >> 1) < dst_bytes; ++p)
          dst[p >> 1] = (p & 1) ? static_cast<std::uint8_t>(dst[p >> 1] | (src[p] << 4))
                                : static_cast<std::uint8_t>(dst[p >> 1] | src[p]);
        for (int n = 0; n < 16; ++n) {
          // palette_entry resolves the 8-bit source's stored order, so logical entry n reaches the
          // same entry of the target.
          const std::uint8_t* e = palette_entry(source, n);
          if (e) std::memcpy(palette_entry(target, n), e, 4);
        }
        return target;
      }
      return quantise(source, target_number, kImageType4Bit);
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Lists

namespace {
template <typename Fn>
void for_each_listed_image(const void* list, Fn fn) {
  if (!list) return;
  const auto* b = static_cast<const std::uint8_t*>(list);
  // The list begins with a count, followed by the arena address of an array of image addresses.
  const std::uint32_t count = plat::load_u32_le(b);
  const std::uint32_t array = plat::load_u32_le(b + 4);
  // The whole address array has to resolve in the arena before any element is read.
  if (count == 0 || !arena_ptr(array, static_cast<std::size_t>(count) * 4)) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Null and unresolvable addresses are passed over, so a list may contain gaps.
    const ArenaAddr addr = arena_read_u32(array + 4 * i);
    if (addr == kNullAddr) continue;
    auto* image = static_cast<ImageBuffer*>(arena_ptr(addr, kImageHeaderSize));
    if (image) fn(image);
  }
}
}  // namespace

void TexAddList(const void* list) {
  for_each_listed_image(list, [](ImageBuffer* image) { TexAdd(image); });
}

void TexReleaseList(const void* list) {
  for_each_listed_image(list, [](ImageBuffer* image) { TexRelease(image); });
}

// ---------------------------------------------------------------------------
// Palette access

int palette_swizzle_slot(int n) {
  // In each run of 32 entries the second and third groups of eight change places: 10 goes to 18
  // and 18 goes to 10. The mapping is its own inverse, so the same function serves for reading and
  // writing.
  static constexpr int kShift[4] = {0, 8, -8, 0};
  return n + kShift[(n >> 3) & 3];
}

// Returns a pointer into the image for logical entry n, or null when the image, its palette or the
// entry does not exist. Other palette functions rely on that null as their range check.
std::uint8_t* palette_entry(ImageBuffer* image, int n) {
  if (!image || !has_palette_block(image) || n < 0 || n >= palette_entry_count(image)) return nullptr;
  std::uint8_t* palette = image_bytes(image) + image_get_u16(image, f::kPaletteOffset);
  if (image_format(image) == kPixelFormat8) return palette + 4 * palette_swizzle_slot(n);
  return palette + 4 * n;
}

std::uint32_t palette_bytes(const ImageBuffer* image) {
  if (!image) return 0;
  return palette_bytes_of_type(image_type_of(image));
}

// An entry is 4 bytes, and an image without an indexed format has a count of 0.
int palette_entry_count(const ImageBuffer* image) { return static_cast<int>(palette_bytes(image) / 4); }

std::uint8_t* image_palette_or_null(ImageBuffer* image) { return image_palette(image); }

// ---------------------------------------------------------------------------
// Pixel and palette transfer

void image_clear_pixels(ImageBuffer* image) {
  // Clears the smaller levels as well and leaves the palette alone.
  std::memset(pixels_of(image), 0, all_level_bytes(image));
  mark_pixels(image);
}

void image_set_pixels(ImageBuffer* image, const void* source) {
  // The source has to supply all levels back to back, in this image's own format.
  std::memcpy(pixels_of(image), source, all_level_bytes(image));
  mark_pixels(image);
}

void image_load_pixels(ImageBuffer* image, const void* source) { image_set_pixels(image, source); }

void image_copy_pixels(ImageBuffer* dst, const ImageBuffer* src) {
  // The source must hold as many bytes as the destination's levels.
  const std::uint32_t need = all_level_bytes(dst);
  const std::uint32_t have = all_level_bytes(src);
  // Bytes are copied without conversion, so both images need the same format for a meaningful
  // result. With a shorter source the rest of the destination keeps its old pixels.
  std::memcpy(pixels_of(dst), pixels_of(src), std::min(need, have));
  mark_pixels(dst);
}

void image_copy_pixels_palette(ImageBuffer* dst, const ImageBuffer* src) {
  image_copy_pixels(dst, src);
  copy_palette(dst, src);
}

void image_copy_level(ImageBuffer* dst, const ImageBuffer* src, int level) {
  const int type = image_type_of(src);
  if (level < 0 || level > image_mip_count(src)) return;
  const std::uint8_t* from = pixels_of(src);
  // Counts the source bytes left from the current position, so the copy stops at the end of its
  // last level.
  std::uint32_t have = all_level_bytes(src);
  int w = image_width(src), h = image_height(src);
  if (type == kImageType4Bit || type == kImageType8Bit) {
    for (int i = 0; i < level; ++i) {
      // Measured before the sides are halved. In an 8-bit image of 64 by 64, level 2 begins after
      // 4096 + 1024 = 5120 bytes.
      const std::uint32_t skip = level_bytes(type, w, h);
      from += skip;
      have -= skip;
      w /= 2;
      h /= 2;
    }
  }
  // A destination with room for more than the chosen level also receives the source levels that
  // follow it.
  std::memcpy(pixels_of(dst), from, std::min(all_level_bytes(dst), have));
  mark_pixels(dst);
  if (has_palette_block(dst) && palette_bytes(dst) != 0) {
    if (has_palette_block(src))
      std::memcpy(image_bytes(dst) + image_get_u16(dst, f::kPaletteOffset),
                  image_bytes(src) + image_get_u16(src, f::kPaletteOffset),
                  std::min(palette_bytes(dst), palette_bytes(src)));
    mark_palette(dst);
  }
}

void image_set_palette(ImageBuffer* image, const void* source) {
  if (!has_palette_block(image)) return;
  // The source has to be in stored order, since nothing is rearranged here; palette_swizzle_copy
  // is the variant for logical order.
  std::memcpy(image_bytes(image) + image_get_u16(image, f::kPaletteOffset), source, palette_bytes(image));
  mark_palette(image);
}

void copy_palette(ImageBuffer* dst, const ImageBuffer* src) {
  if (!has_palette_block(dst) || !has_palette_block(src)) return;
  // Moves stored bytes without mapping entries, limited by the smaller of the two palettes.
  std::memcpy(image_bytes(dst) + image_get_u16(dst, f::kPaletteOffset),
              image_bytes(src) + image_get_u16(src, f::kPaletteOffset), std::min(palette_bytes(dst), palette_bytes(src)));
  mark_palette(dst);
}

std::uint32_t image_level0_bytes(const ImageBuffer* image) {
  return level_bytes(image_type_of(image), image_width(image), image_height(image));
}

// Copies level 0 into the buffer, or into a new heap block that the caller has to free when no
// buffer is given.
void* image_read_pixels(const ImageBuffer* image, void* buffer) {
  if (!image) return nullptr;
  const std::uint32_t bytes = image_level0_bytes(image);
  // Asks for at least one byte, so that an empty image is not mistaken for a failed allocation.
  if (!buffer) buffer = heap_malloc(bytes ? bytes : 1);
  if (!buffer) return nullptr;
  std::memcpy(buffer, pixels_of(image), bytes);
  return buffer;
}

// ---------------------------------------------------------------------------
// Palette colour operations

namespace {
// Runs fn(dst entry, i) over logical entries start..start+count-1 that exist.
template <typename Fn>
void each_entry(ImageBuffer* dst, int start, int count, Fn fn) {
  if (!dst) return;
  for (int i = 0; i < count; ++i) {
    // Entries outside the palette come back null and are skipped, so a range may reach past the
    // end. The callback gets the logical index, which it uses to find the matching source entry.
    std::uint8_t* d = palette_entry(dst, start + i);
    if (d) fn(d, start + i);
  }
  mark_palette(dst);
}
}  // namespace

void copy_palette_entries(ImageBuffer* dst, int a, ImageBuffer* src, int b, int count) {
  if (!dst || !src) return;
  for (int i = 0; i < count; ++i) {
    std::uint8_t* d = palette_entry(dst, a + i);
    const std::uint8_t* s = palette_entry(src, b + i);
    // Entries are copied upwards one at a time. Within one image, a target range that starts
    // inside the source range reads entries already overwritten: a = 1, b = 0 repeats entry 0.
    if (d && s) std::memcpy(d, s, 4);
  }
  mark_palette(dst);
}

void palette_lerp(ImageBuffer* dst, ImageBuffer* src_a, ImageBuffer* src_b, int a, int b, int start, int count) {
  // The blend is a / b of the way from src_a to src_b, and b = 0 would divide by zero.
  if (b == 0 || !src_a || !src_b) return;
  each_entry(dst, start, count, [&](std::uint8_t* d, int n) {
    const std::uint8_t* pa = palette_entry(src_a, n);
    const std::uint8_t* pb = palette_entry(src_b, n);
    if (!pa || !pb) return;
    // Integer arithmetic that rounds towards zero: with a = 1 and b = 4, 100 and 200 give (300 +
    // 200) / 4 = 125. Each byte is read before it is written, so dst may be one of the sources.
    for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint8_t>((pa[k] * (b - a) + pb[k] * a) / b);
  });
}

void palette_modulate(ImageBuffer* dst, ImageBuffer* src, std::uint32_t colour, int start, int count) {
  if (!src) return;
  each_entry(dst, start, count, [&](std::uint8_t* d, int n) {
    const std::uint8_t* s = palette_entry(src, n);
    if (!s) return;
    // The lowest byte of the colour scales the first channel. A factor of 255 keeps the value, and
    // 200 with 128 gives 25600 / 255 = 100.
    for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint8_t>(s[k] * ((colour >> (8 * k)) & 255) / 255);
  });
}

void palette_subtract(ImageBuffer* dst, ImageBuffer* src, std::uint32_t colour, int start, int count) {
  if (!src) return;
  each_entry(dst, start, count, [&](std::uint8_t* d, int n) {
    const std::uint8_t* s = palette_entry(src, n);
    if (!s) return;
    // The colour byte is cast to int so that the difference can go negative and be clamped: 50 -
    // 80 gives 0 instead of wrapping.
    for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint8_t>(std::max(0, s[k] - static_cast<int>((colour >> (8 * k)) & 255)));
  });
}

void palette_fill(ImageBuffer* dst, std::uint32_t colour, int start, int count) {
  each_entry(dst, start, count, [&](std::uint8_t* d, int) {
    // Sets all four bytes, alpha included, with the lowest byte of the colour going to the first
    // channel.
    for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint8_t>(colour >> (8 * k));
  });
}

void palette_copy_alpha(ImageBuffer* dst, ImageBuffer* src, int start, int count) {
  if (!src) return;
  each_entry(dst, start, count, [&](std::uint8_t* d, int n) {
    const std::uint8_t* s = palette_entry(src, n);
    if (s) d[3] = s[3];
  });
}

// ---------------------------------------------------------------------------
// Raw entry arrays

void scale_entry_alpha(std::uint8_t* entries, int count, int f) {
  // The factor counts in 256ths and only its low eight bits are used, so 255 is the largest and
  // still lowers the value slightly: 128 becomes 127. Inside this function f is the parameter and
  // hides the namespace alias.
  for (int i = 0; i < count; ++i) entries[4 * i + 3] = static_cast<std::uint8_t>((entries[4 * i + 3] * (f & 255)) >> 8);
}

void copy_scaled_alpha(const std::uint8_t* src, std::uint8_t* dst, int first, int count, int f) {
  // The same index applies to both arrays, so `first` moves the source and the destination
  // together. The colour bytes of dst are not touched.
  for (int i = first; i < first + count; ++i) dst[4 * i + 3] = static_cast<std::uint8_t>((src[4 * i + 3] * (f & 255)) >> 8);
}

void scale_entry_rgb(std::uint8_t* entries, int count, int r, int g, int b) {
  const int factor[3] = {r & 255, g & 255, b & 255};
  // Here 128 is the neutral factor: the shift by 7 leaves the value unchanged at 128 and halves it
  // at 64. Alpha is skipped.
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) entries[4 * i + k] = static_cast<std::uint8_t>((entries[4 * i + k] * factor[k]) >> 7);
}

void add_entry_rgb(std::uint8_t* entries, int count, int dr, int dg, int db) {
  const int delta[3] = {dr, dg, db};
  // The deltas may be negative, and sums are held to 0 to 255: 250 + 10 gives 255. Alpha is not
  // changed.
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) entries[4 * i + k] = static_cast<std::uint8_t>(std::clamp(entries[4 * i + k] + delta[k], 0, 255));
}

// Writes a palette given in logical order into the image's stored order. Returns the source when
// it was copied and null when nothing was done. It does not mark the palette dirty, unlike
// image_set_palette.
const void* palette_swizzle_copy(ImageBuffer* image, const void* source) {
  if (!image || !source || !has_palette_block(image)) return nullptr;
  std::uint8_t* palette = image_bytes(image) + image_get_u16(image, f::kPaletteOffset);
  // Rearranging a palette onto itself would overwrite entries before they are read;
  // palette_reswizzle goes through a temporary copy instead.
  if (source == palette) return nullptr;
  const auto* s = static_cast<const std::uint8_t*>(source);
  if (image_format(image) == kPixelFormat8) {
    for (int k = 0; k < 256; ++k) std::memcpy(palette + 4 * k, s + 4 * palette_swizzle_slot(k), 4);
  } else if (image_format(image) == kPixelFormat4) {
    std::memcpy(palette, s, kPalette4Bytes);
  } else {
    return nullptr;
  }
  return source;
}

// Switches an 8-bit palette between logical and stored order. The mapping is its own inverse, so a
// second call restores the first state.
void palette_reswizzle(ImageBuffer* image) {
  if (!image || image_format(image) != kPixelFormat8 || !has_palette_block(image)) return;
  std::uint8_t temp[kPalette8Bytes];
  std::memcpy(temp, image_bytes(image) + image_get_u16(image, f::kPaletteOffset), kPalette8Bytes);
  palette_swizzle_copy(image, temp);
}

// ---------------------------------------------------------------------------
// Screen capture

namespace {
// The same alpha that colour_from_16 gives to a pixel whose alpha bit is set.
constexpr std::uint8_t kOpaqueAlpha = 128;
}  // namespace

void copy_surface_to_rgba(std::uint32_t* pixels, const float rect[4], const plat::D3DLOCKED_RECT& locked) {
  const int w = static_cast<int>(rect[2]), h = static_cast<int>(rect[3]);
  const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
  for (int r = 0; r < h; ++r) {
    // Locked rows are Pitch bytes apart, which can be more than 4 * w, while the output rows are
    // packed without gaps.
    const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(r) * locked.Pitch;
    for (int i = 0; i < w; ++i) {
      const std::uint8_t* t = row + 4 * i;
      // The surface stores blue first, so bytes 2 and 0 change places to put red lowest. The
      // surface's own alpha is ignored.
      pixels[static_cast<std::size_t>(r) * w + i] = static_cast<std::uint32_t>(t[2]) |
                                                    (static_cast<std::uint32_t>(t[1]) << 8) |
                                                    (static_cast<std::uint32_t>(t[0]) << 16) |
                                                    (static_cast<std::uint32_t>(kOpaqueAlpha) << 24);
    }
  }
}

// Copies a rectangle given in console screen units from the back buffer into w * h pixels. On any
// failure it returns with the pixels untouched.
void capture_screen_rect(std::uint32_t* pixels, const float rect[4]) {
  plat::Direct3DDevice8* device = get_d3d_device();
  const int w = static_cast<int>(rect[2]), h = static_cast<int>(rect[3]);
  if (!device || !pixels || w <= 0 || h <= 0) return;
  plat::Direct3DSurface8* surface = nullptr;
  // The surface has the size of the rectangle in console units, so the load below also scales the
  // back buffer down or up to it.
  if (plat::FAILED(device->CreateImageSurface(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                              plat::D3DFMT_A8R8G8B8, &surface)))
    return;
  plat::Direct3DSurface8* back = nullptr;
  if (plat::FAILED(device->GetBackBuffer(0, 0, &back))) {
    // From here on each way out has to release this surface, or it would leak.
    surface->Release();
    return;
  }
  const float sx = static_cast<float>(backbuffer_width()) / kConsoleScreenWidth;
  const float sy = static_cast<float>(backbuffer_height()) / kConsoleScreenHeight;
  plat::RECT source;
  // Maps the rectangle to back buffer pixels. With a back buffer twice as wide as the console
  // screen, x = 10 and width 20 give left = 21 and right = 61 after truncation.
  source.left = static_cast<std::int32_t>((rect[0] + 0.5f) * sx + 0.5f);
  source.top = static_cast<std::int32_t>((rect[1] + 0.5f) * sy + 0.5f);
  source.right = static_cast<std::int32_t>((rect[0] + rect[2] + 0.5f) * sx);
  source.bottom = static_cast<std::int32_t>((rect[1] + rect[3] + 0.5f) * sy);
  if (plat::SUCCEEDED(plat::D3DXLoadSurfaceFromSurface(surface, nullptr, nullptr, back, nullptr, &source,
                                                       plat::D3DX_DEFAULT, 0))) {
    plat::D3DLOCKED_RECT locked;
    if (plat::SUCCEEDED(surface->LockRect(&locked, nullptr, plat::D3DLOCK_READONLY))) {
      // The bits are valid only while the surface is locked, so the copy has to finish before
      // UnlockRect.
      copy_surface_to_rgba(pixels, rect, locked);
      surface->UnlockRect();
    }
  }
  // GetBackBuffer added a reference to the surface, which is given back here.
  back->Release();
  surface->Release();
}

// ---------------------------------------------------------------------------
// Compositing

namespace {
int apply_rule(int src_index, int dst_index, int offset) {
  // A negative offset copies each index, 0 included. Otherwise index 0 is transparent and keeps
  // the destination, and other indices are shifted: with offset 16, index 3 becomes 19.
  if (offset < 0) return src_index;
  if (src_index == 0) return dst_index;
  return src_index + offset;
}
}  // namespace

// Copies a rectangle between two indexed images of the same format, level by level, as far as both
// have levels. Parts outside either image are left out.
void blit_indexed_rect(ImageBuffer* dst, const ImageBuffer* src, int offset, int dx, int dy, const ImageRect& rect) {
  if (!dst || !src || !is_indexed(src) || image_format(dst) != image_format(src)) return;
  const bool four = image_format(src) == kPixelFormat4;
  const int levels = std::min(image_mip_count(src), image_mip_count(dst)) + 1;
  int x = rect.x, y = rect.y, rw = rect.w, rh = rect.h;
  int sw = image_width(src), sh = image_height(src);
  int tw = image_width(dst), th = image_height(dst);
  // 4-bit images are handled a byte, or two pixels, at a time, so horizontal positions and widths
  // round to even pixels. Rows are not affected.
  if (four) {
    x /= 2;
    rw /= 2;
    dx /= 2;
  }
  const std::uint8_t* sp = pixels_of(src);
  std::uint8_t* tp = pixels_of(dst);
  const int type = image_type_of(src);
  for (int level = 0; level < levels; ++level) {
    const int s_row = four ? sw / 2 : sw;
    const int t_row = four ? tw / 2 : tw;
    // A negative width walks the destination backwards from dx - 1. With dx = 10 and width -4 in
    // an 8-bit image, the four source columns land in 9, 8, 7 and 6.
    const int count = rw < 0 ? -rw : rw;
    for (int i = 0; i < rh; ++i) {
      const int srow = y + i, trow = dy + i;
      // Clips row by row against both images, so a rectangle that hangs over an edge still copies
      // its inner part.
      if (srow < 0 || srow >= sh || trow < 0 || trow >= th) continue;
      for (int j = 0; j < count; ++j) {
        const int scol = x + j;
        const int tcol = rw < 0 ? dx - 1 - j : dx + j;
        if (scol < 0 || scol >= s_row || tcol < 0 || tcol >= t_row) continue;
        const int s = sp[srow * s_row + scol];
        std::uint8_t& t = tp[trow * t_row + tcol];
        if (!four) {
          t = static_cast<std::uint8_t>(apply_rule(s, t, offset));
        } else {
          const int lo = apply_rule(s & 15, t & 15, offset);
          const int hi = apply_rule(s >> 4, t >> 4, offset);
          // Each nibble is masked, so a shifted index above 15 cannot spill into its neighbour.
          t = static_cast<std::uint8_t>((lo & 15) | ((hi & 15) << 4));
        }
      }
    }
    // Both pointers move by the size of the level just finished, so this has to come before the
    // sides are halved.
    sp += level_bytes(type, sw, sh);
    tp += level_bytes(type, tw, th);
    x /= 2;
    y /= 2;
    rw /= 2;
    rh /= 2;
    dx /= 2;
    dy /= 2;
    sw /= 2;
    sh /= 2;
    tw /= 2;
    th /= 2;
  }
  mark_pixels(dst);
}

void copy_indexed_rect(ImageBuffer* dst, const ImageBuffer* src, int dx, int dy, const ImageRect& rect) {
  // Offset -1 selects the plain copy, in which index 0 overwrites the destination too.
  blit_indexed_rect(dst, src, -1, dx, dy, rect);
}

namespace {
void paste(ImageBuffer* dst, ImageBuffer* src, int dx, int dy, int offset, bool alpha_test) {
  // The formats may differ, because IndexedLevel reads and writes each image in its own layout.
  if (!dst || !src || !is_indexed(dst) || !is_indexed(src)) return;
  const int levels = std::min(image_mip_count(src), image_mip_count(dst)) + 1;
  IndexedLevel s = first_level(src);
  IndexedLevel t = first_level(dst);
  for (int level = 0; level < levels; ++level) {
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        if (!t.inside(dx + x, dy + y)) continue;
        const int index = s.get(x, y);
        if (offset >= 0) {
          // Transparency goes either by the alpha of the source colour or by index 0. An index
          // without a palette entry counts as transparent, and a negative offset copies everything
          // regardless of the alpha test.
          if (alpha_test) {
            const std::uint8_t* e = palette_entry(src, index);
            if (!e || e[3] == 0) continue;
          } else if (index == 0) {
            continue;
          }
          t.set(dx + x, dy + y, index + offset);
        } else {
          t.set(dx + x, dy + y, index);
        }
      }
    }
    // Both images step to the next level together, and the target position is halved to match.
    s.next();
    t.next();
    dx /= 2;
    dy /= 2;
  }
  mark_pixels(dst);
}
}  // namespace

void paste_indexed_image(ImageBuffer* dst, ImageBuffer* src, int dx, int dy, int offset) {
  paste(dst, src, dx, dy, offset, false);
}

void paste_indexed_image_alpha(ImageBuffer* dst, ImageBuffer* src, int dx, int dy, int offset) {
  paste(dst, src, dx, dy, offset, true);
}

// Shrinks by taking single samples, without averaging, since palette indices cannot be blended.
// Only level 0 of the destination is filled.
void downscale_indexed_image(ImageBuffer* dst, const ImageBuffer* src) {
  if (!dst || !src || !is_indexed(src) || image_format(dst) != image_format(src)) return;
  const int dw = image_width(dst), dh = image_height(dst);
  const int sw = image_width(src), sh = image_height(src);
  if (dw == 0) return;
  // The ratio of the widths serves both directions. From 128 to 64 the step is 2, so pixel (k, r)
  // takes source column 2k + 1 and row 2r.
  const int step = sw / dw;
  const bool four = image_format(src) == kPixelFormat4;
  const std::uint8_t* sp = pixels_of(src);
  IndexedLevel t = first_level(dst);
  for (int r = 0; r < dh; ++r) {
    const int sy = r * step;
    // A source that is too low for the step ends the loop and leaves the remaining destination
    // rows unchanged.
    if (sy >= sh) break;
    for (int k = 0; k < dw; ++k) {
      const int sx = k * step + step / 2;
      if (sx >= sw) continue;
      if (!four) {
        t.set(k, r, sp[sy * sw + sx]);
      } else {
        // The byte holding the column gives the nibble on the destination
        // pixel's own side.
        const std::uint8_t b = sp[sy * (sw / 2) + sx / 2];
        t.set(k, r, (k & 1) ? b >> 4 : b & 15);
      }
    }
  }
  mark_pixels(dst);
}
