// Image buffers: the one-block pictures every texture is made from.
//
// An image is one contiguous block: a 64-byte header in the console's layout,
// then an optional palette (1024 bytes for 8-bit images, 64 for 4-bit), then
// the pixels of level 0 and of any further mip levels. The same layout is used
// in memory and in data files, so the header is read and written field by
// field (little-endian) through the accessors below; nothing is cast onto the
// bytes. 8-bit palettes are kept in the console's swizzled order (entries 8-15
// and 16-23 of every run of 32 trade places) and colours carry alpha 0..128.
//
// Every operation that edits a bound image marks its texture number changed in
// the texture registry, which re-makes the device texture before its next use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8.h"

// The start of an image block; the rest of the block follows the header.
struct ImageBuffer {
  std::uint8_t header[64];
};

// Creation types (the numbers the creating routines take).
enum ImageType : int {
  kImageTypeUnknown = 0,
  kImageType4Bit = 1,
  kImageType8Bit = 2,
  kImageType16Bit = 3,
  kImageType32Bit = 4,
};

// Console pixel formats (header byte 0x19).
enum PixelFormat : int {
  kPixelFormat32 = 0,
  kPixelFormat16 = 2,
  kPixelFormat8 = 19,
  kPixelFormat4 = 20,
};

// A source rectangle; a negative width mirrors the copy horizontally.
struct ImageRect {
  std::int16_t x, y, w, h;
};

constexpr std::uint32_t kImageMagic = 0x29857294;
constexpr std::uint32_t kImageVersion = 1;
constexpr std::uint32_t kImageHeaderSize = 64;
constexpr std::uint32_t kPalette8Bytes = 1024;
constexpr std::uint32_t kPalette4Bytes = 64;
constexpr int kImageMaxMips = 6;

// Header field offsets.
namespace image_field {
constexpr std::size_t kMagic = 0x00;
constexpr std::size_t kVersion = 0x04;
constexpr std::size_t kSize = 0x08;
constexpr std::size_t kNumber = 0x0c;
constexpr std::size_t kPixelOffset = 0x10;
constexpr std::size_t kPaletteOffset = 0x12;
constexpr std::size_t kWidth = 0x14;
constexpr std::size_t kHeight = 0x16;
constexpr std::size_t kBufferWidth = 0x18;
constexpr std::size_t kFormat = 0x19;
constexpr std::size_t kWidthExp = 0x1a;
constexpr std::size_t kHeightExp = 0x1b;
constexpr std::size_t kIndexed = 0x1c;
constexpr std::size_t kPaletteEntryFormat = 0x1d;
constexpr std::size_t kPaletteBlockWidth = 0x1e;
constexpr std::size_t kPaletteBlockHeight = 0x1f;
constexpr std::size_t kPixelUnits = 0x20;
constexpr std::size_t kPaletteUnits = 0x24;
constexpr std::size_t kWidthCopy = 0x28;
constexpr std::size_t kHeightCopy = 0x2a;
constexpr std::size_t kBufferWidth64 = 0x2c;
constexpr std::size_t kStorage = 0x2d;
constexpr std::size_t kMipWord = 0x2e;
constexpr std::size_t kMipBlocks = 0x30;
constexpr std::size_t kExtFormat = 0x3c;
constexpr std::size_t kFlags = 0x3d;
}  // namespace image_field

// Little-endian field access on an image block.
std::uint8_t image_get_u8(const ImageBuffer* image, std::size_t offset);
std::uint16_t image_get_u16(const ImageBuffer* image, std::size_t offset);
std::uint32_t image_get_u32(const ImageBuffer* image, std::size_t offset);
void image_put_u8(ImageBuffer* image, std::size_t offset, std::uint8_t value);
void image_put_u16(ImageBuffer* image, std::size_t offset, std::uint16_t value);
void image_put_u32(ImageBuffer* image, std::size_t offset, std::uint32_t value);
inline std::uint8_t* image_bytes(ImageBuffer* image) { return image->header; }
inline const std::uint8_t* image_bytes(const ImageBuffer* image) { return image->header; }

// Header fields used across the graphics code.
std::uint32_t image_size_field(const ImageBuffer* image);
int image_mip_count(const ImageBuffer* image);  // levels after the first

// Checks an image header against the bytes that hold it (block_bytes from
// the image start; 0 means "only check the header against itself"): a known
// format, the pixel offset inside the recorded size and any palette between
// the header and the pixels (for every format, extended ones included),
// level 0 inside the size, a mip count of at most 6 whose levels exist, and
// every level inside block_bytes.
bool image_check(const ImageBuffer* image, std::size_t block_bytes);
// Bytes an image's levels 0..mips occupy after the pixel offset, by the
// console layout (the rule the device-texture maker reads them by).
std::size_t image_total_level_bytes(const ImageBuffer* image);

// Sizes.
std::uint32_t image_block_count(int format, int w, int h);
std::uint32_t image_size(int type, int width, int height, int mips, int with_palette);
std::uint32_t image_size_nopal(int type, int w, int h);
std::uint32_t image_size_mips(int type, int w, int h, int mips);
std::uint32_t image_size_pal(int type, int w, int h);
ImageBuffer* image_alloc(int type, int w, int h, int area);

// Creation.
ImageBuffer* image_init(int width, void* buffer, int type, std::uint32_t number, int height, int mips,
                        int with_palette);
ImageBuffer* image_create(void* buffer, std::uint32_t number, int type, int width, int height);
ImageBuffer* image_create_mips(void* buffer, std::uint32_t number, int type, int width, int height,
                               int mips);
ImageBuffer* image_create_nopal(void* buffer, std::uint32_t number, int type, int width, int height);
ImageBuffer* image_duplicate(const ImageBuffer* image, std::uint32_t number);
ImageBuffer* clone_texture(std::uint32_t a, std::uint32_t b);
ImageBuffer* image_convert(std::uint32_t source_number, std::uint32_t target_number, int target_type);

// Lists of images inside loaded blocks: a u32 count, then the arena offset
// of an array of that many image offsets (0 entries allowed).
void TexAddList(const void* list);
void TexReleaseList(const void* list);

// Palette access.
std::uint8_t* palette_entry(ImageBuffer* image, int n);
std::uint32_t palette_bytes(const ImageBuffer* image);
int palette_entry_count(const ImageBuffer* image);
std::uint8_t* image_palette_or_null(ImageBuffer* image);
int image_type_of(const ImageBuffer* image);
int image_type_of_format(int format);
int palette_swizzle_slot(int n);

// Pixel and palette transfer.
void image_clear_pixels(ImageBuffer* image);
void image_set_pixels(ImageBuffer* image, const void* source);
void image_load_pixels(ImageBuffer* image, const void* source);
void image_copy_pixels(ImageBuffer* dst, const ImageBuffer* src);
void image_copy_pixels_palette(ImageBuffer* dst, const ImageBuffer* src);
void image_copy_level(ImageBuffer* dst, const ImageBuffer* src, int level);
void image_set_palette(ImageBuffer* image, const void* source);
void copy_palette(ImageBuffer* dst, const ImageBuffer* src);
std::uint32_t image_level0_bytes(const ImageBuffer* image);
void* image_read_pixels(const ImageBuffer* image, void* buffer);

// Palette colour operations (logical entries).
void copy_palette_entries(ImageBuffer* dst, int a, ImageBuffer* src, int b, int count);
void palette_lerp(ImageBuffer* dst, ImageBuffer* src_a, ImageBuffer* src_b, int a, int b, int start,
                  int count);
void palette_modulate(ImageBuffer* dst, ImageBuffer* src, std::uint32_t colour, int start, int count);
void palette_subtract(ImageBuffer* dst, ImageBuffer* src, std::uint32_t colour, int start, int count);
void palette_fill(ImageBuffer* dst, std::uint32_t colour, int start, int count);
void palette_copy_alpha(ImageBuffer* dst, ImageBuffer* src, int start, int count);

// Raw 4-byte entry arrays (no swizzling, nothing marked).
void scale_entry_alpha(std::uint8_t* entries, int count, int f);
void copy_scaled_alpha(const std::uint8_t* src, std::uint8_t* dst, int first, int count, int f);
void scale_entry_rgb(std::uint8_t* entries, int count, int r, int g, int b);
void add_entry_rgb(std::uint8_t* entries, int count, int dr, int dg, int db);
const void* palette_swizzle_copy(ImageBuffer* image, const void* source);
void palette_reswizzle(ImageBuffer* image);

// Screen capture.
// rect: x, y, width, height in console screen units (512 x 448). Pixels are
// bytes R, G, B, A with alpha 128.
void capture_screen_rect(std::uint32_t* pixels, const float rect[4]);
void copy_surface_to_rgba(std::uint32_t* pixels, const float rect[4], const plat::D3DLOCKED_RECT& locked);

// Compositing of indexed images.
void blit_indexed_rect(ImageBuffer* dst, const ImageBuffer* src, int offset, int dx, int dy,
                       const ImageRect& rect);
void copy_indexed_rect(ImageBuffer* dst, const ImageBuffer* src, int dx, int dy, const ImageRect& rect);
void paste_indexed_image(ImageBuffer* dst, ImageBuffer* src, int dx, int dy, int offset);
void paste_indexed_image_alpha(ImageBuffer* dst, ImageBuffer* src, int dx, int dy, int offset);
void downscale_indexed_image(ImageBuffer* dst, const ImageBuffer* src);

// Colour forms.
std::uint16_t colour_to_16(const std::uint8_t rgba[4]);
void colour_from_16(std::uint16_t pixel, std::uint8_t rgba[4]);
