// Writer for ImageBuffer images: the 64-byte header, the palette (8-bit
// palettes in the console's swizzled order) and the pixel levels, with the
// console memory arrangements the device-texture maker puts back into rows.
#pragma once

#include <cstdint>
#include <vector>

namespace writers {

// How the pixels of level 0 are stored.
enum class ImageLayout {
  kRows,          // plain rows
  kPages8,        // 8-bit texels in 32-bit pages (storage byte 0)
  kPages4Of32,    // 4-bit texels in 32-bit pages (storage byte 0)
  kPages4Of16,    // 4-bit texels in 16-bit pages (storage byte 2)
  kMorton,        // interleaved-bit order (flag bit 0)
};

struct ImageSpec {
  int type = 4;  // ImageType 1..4; ignored when ext_format is set
  int width = 0;
  int height = 0;
  std::uint32_t number = 0;
  int mips = 0;
  bool with_palette = true;
  // Logical-order RGBA entries (256 for 8-bit, 16 for 4-bit); empty: zeros.
  std::vector<std::uint8_t> palette;
  // Pixels of each level as plain rows (4-bit: two a byte, even pixel in the
  // low nibble). Missing levels are zero.
  std::vector<std::vector<std::uint8_t>> levels;
  ImageLayout layout = ImageLayout::kRows;
  // Extended format code (1 DXT1, 3 DXT3, 5 DXT5, 6 A8R8G8B8, 8 A1R5G5B5,
  // 9 A4R4G4B4, 10 R5G6B5): the levels then hold device data as it is.
  int ext_format = 0;
  std::uint8_t flags = 0;
};

// The image's bytes, all levels included.
std::vector<std::uint8_t> write_image(const ImageSpec& spec);

// Console arrangements of one plain level (w x h texels).
std::vector<std::uint8_t> swizzle_8bit_pages(const std::vector<std::uint8_t>& rows, int w, int h);
std::vector<std::uint8_t> swizzle_4bit_pages32(const std::vector<std::uint8_t>& rows, int w, int h);
std::vector<std::uint8_t> swizzle_4bit_pages16(const std::vector<std::uint8_t>& rows, int w, int h);
std::vector<std::uint8_t> swizzle_morton(const std::vector<std::uint8_t>& rows, int w, int h, int texel_bytes);

}  // namespace writers
