/*
 * Packs pixel levels and an optional palette into one byte vector laid out as an ImageBuffer.
 * write_image works out the level sizes, lets image_init build the header inside the allocated
 * buffer, patches header fields, then copies in the palette and the levels. Level 0 may first pass
 * through a swizzle function, which uses the device-texture maker's address functions backwards: a
 * texel from the plain rows is stored where those functions say it will be read from. Level
 * placement follows the unit count in the header, so the header must be complete before the level
 * loop starts.
 */
#include "writers/image_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/device_textures.h"

namespace writers {

namespace {

// Codes 1, 3 and 5 are stored in 4x4 blocks of 8 or 16 bytes, and a partial block counts in full:
// 10x6 in code 1 takes 3 * 2 * 8 = 48 bytes. An unlisted code throws, which ends write_image
// before it allocates its output.
std::size_t ext_level_bytes(int ext, int w, int h) {
  switch (ext) {
    case 1: return static_cast<std::size_t>((w + 3) / 4) * ((h + 3) / 4) * 8;
    case 3:
    case 5: return static_cast<std::size_t>((w + 3) / 4) * ((h + 3) / 4) * 16;
    case 6: return static_cast<std::size_t>(w) * h * 4;
    case 8:
    case 9:
    case 10: return static_cast<std::size_t>(w) * h * 2;
    default: throw std::invalid_argument("unknown extended image format");
  }
}

std::uint8_t nibble_at(const std::vector<std::uint8_t>& bytes, std::size_t n) {
  return static_cast<std::uint8_t>((bytes[n >> 1] >> (4 * (n & 1))) & 15);
}

void set_nibble(std::vector<std::uint8_t>& bytes, std::size_t n, std::uint8_t v) {
  bytes[n >> 1] = static_cast<std::uint8_t>((bytes[n >> 1] & ~(15 << (4 * (n & 1)))) | (v << (4 * (n & 1))));
}

// position returns a nibble index, not a byte index, for texel (x, y). Targets outside the output
// are skipped, and output nibbles that no texel maps to stay zero.
std::vector<std::uint8_t> swizzle_4bit(const std::vector<std::uint8_t>& rows, int w, int h,
                                       std::size_t (*position)(int, int, int)) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h / 2, 0);
  // Plain rows start on a whole byte, so width 5 has a pitch of 3 bytes and its row 1 starts at
  // nibble 6.
  const std::size_t pitch = (static_cast<std::size_t>(w) + 1) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t to = position(x, y, w);
      if ((to >> 1) >= out.size()) continue;
      set_nibble(out, to, nibble_at(rows, y * pitch * 2 + x));
    }
  return out;
}

}  // namespace

// Only the target index is checked, so rows must hold at least w * h bytes.
std::vector<std::uint8_t> swizzle_8bit_pages(const std::vector<std::uint8_t>& rows, int w, int h) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t to = page8_source_byte(x, y, w);
      if (to < out.size()) out[to] = rows[static_cast<std::size_t>(y) * w + x];
    }
  return out;
}

std::vector<std::uint8_t> swizzle_4bit_pages32(const std::vector<std::uint8_t>& rows, int w, int h) {
  return swizzle_4bit(rows, w, h, page4_32_source_nibble);
}

std::vector<std::uint8_t> swizzle_4bit_pages16(const std::vector<std::uint8_t>& rows, int w, int h) {
  return swizzle_4bit(rows, w, h, page4_16_source_nibble);
}

std::vector<std::uint8_t> swizzle_morton(const std::vector<std::uint8_t>& rows, int w, int h, int texel_bytes) {
  std::vector<std::uint8_t> out(rows.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t to = morton_source_index(x, y, w, h);
      // The index counts texels, so the test is on the last byte the texel would fill.
      if ((to + 1) * texel_bytes > out.size()) continue;
      std::memcpy(out.data() + to * texel_bytes, rows.data() + (static_cast<std::size_t>(y) * w + x) * texel_bytes,
                  texel_bytes);
    }
  return out;
}

std::vector<std::uint8_t> write_image(const ImageSpec& spec) {
  namespace f = image_field;
  const int type = spec.ext_format ? kImageType32Bit : spec.type;
  std::vector<std::size_t> level_sizes;
  for (int i = 0; i <= spec.mips; ++i) {
    const int w = spec.width >> i, h = spec.height >> i;
    level_sizes.push_back(spec.ext_format ? ext_level_bytes(spec.ext_format, std::max(w, 1), std::max(h, 1))
                                          : image_size_nopal(type, w, h) - kImageHeaderSize);
  }
  // Taking the pixel bytes of level 0 off the full size leaves the header plus the palette; the
  // real level sizes are added afterwards.
  const std::size_t header_and_palette =
      image_size(type, spec.width, spec.height, 0, spec.with_palette ? 1 : 0) -
      (image_size_nopal(type, spec.width, spec.height) - kImageHeaderSize);
  std::size_t total = header_and_palette;
  for (std::size_t s : level_sizes) total += s;
  // The spare 16 bytes per level leave room for rounding levels up to whole units.
  std::vector<std::uint8_t> bytes(total + 16 * (spec.mips + 1), 0);
  ImageBuffer* image = image_init(spec.width, bytes.data(), type, spec.number, spec.height, spec.mips,
                                  spec.with_palette ? 1 : 0);
  if (!image) throw std::invalid_argument("bad image spec");

  // image_init saw the plain 32-bit type, so its size and unit count are replaced by those of the
  // extended level 0. A 64x64 image in code 1 has 2048 bytes, or 128 units.
  if (spec.ext_format) {
    image_put_u32(image, f::kSize, static_cast<std::uint32_t>(kImageHeaderSize + level_sizes[0]));
    image_put_u32(image, f::kPixelUnits, static_cast<std::uint32_t>((level_sizes[0] + 15) / 16));
    image_put_u8(image, f::kExtFormat, static_cast<std::uint8_t>(spec.ext_format));
  }
  image_put_u8(image, f::kFlags, spec.flags);

  if (spec.with_palette && !spec.palette.empty() && !spec.ext_format) {
    // A short palette is filled up with zero entries and a long one is cut.
    std::vector<std::uint8_t> plain(kPalette8Bytes, 0);
    std::memcpy(plain.data(), spec.palette.data(), std::min<std::size_t>(spec.palette.size(), plain.size()));
    palette_swizzle_copy(image, plain.data());
  }

  std::size_t offset = image_get_u16(image, f::kPixelOffset);
  // Levels are placed by the header's level rule (16-byte units, each a
  // quarter of the one before, rounded up).
  std::size_t units = image_get_u32(image, f::kPixelUnits);
  // Starting from 256 units, the levels take 256, 64 and 16 units, so they start 0, 4096 and 5120
  // bytes after the pixel offset. Only level 0 is rearranged; the smaller ones stay in rows.
  for (int i = 0; i <= spec.mips; ++i) {
    std::vector<std::uint8_t> level(level_sizes[i], 0);
    if (static_cast<std::size_t>(i) < spec.levels.size())
      std::memcpy(level.data(), spec.levels[i].data(), std::min(level.size(), spec.levels[i].size()));
    if (i == 0) {
      const int w = spec.width, h = spec.height;
      switch (spec.layout) {
        case ImageLayout::kRows: break;
        case ImageLayout::kPages8:
          level = swizzle_8bit_pages(level, w, h);
          image_put_u8(image, f::kStorage, 0);
          break;
        case ImageLayout::kPages4Of32:
          level = swizzle_4bit_pages32(level, w, h);
          image_put_u8(image, f::kStorage, 0);
          break;
        case ImageLayout::kPages4Of16:
          level = swizzle_4bit_pages16(level, w, h);
          image_put_u8(image, f::kStorage, 2);
          break;
        case ImageLayout::kMorton: {
          const int texel = type == kImageType32Bit ? 4 : type == kImageType16Bit ? 2 : 1;
          const int ext_texel = spec.ext_format == 6 ? 4 : 2;
          level = swizzle_morton(level, w, h, spec.ext_format ? ext_texel : texel);
          // This rewrites the flags stored earlier, keeping the caller's other bits.
          image_put_u8(image, f::kFlags, static_cast<std::uint8_t>(spec.flags | 1));
          break;
        }
      }
    }
    // Growing the vector can move its storage, so the image pointer is taken again before its next
    // use.
    if (offset + level.size() > bytes.size()) bytes.resize(offset + level.size());
    image = reinterpret_cast<ImageBuffer*>(bytes.data());
    std::memcpy(bytes.data() + offset, level.data(), level.size());
    offset += units * 16;
    units = (units + 3) / 4;
  }
  // The offset now lies past the last level's padded space, so the file ends on the unit grid
  // unless the header's size field asks for more.
  bytes.resize(std::max(offset, static_cast<std::size_t>(image_size_field(image))));
  return bytes;
}

}  // namespace writers
