/*
 * Builds a managed Direct3D 8 texture from a console image. The image header is mapped to a Source
 * kind, which drives row sizes, the blending test, the device formats to try and the texel
 * conversion. Pixel data goes from the image to a padded copy if a side is not a power of two,
 * then to a rearranged copy if it is swizzled, and last into the texture levels. Each copy
 * replaces the data pointer and level count for the steps after it, so their order matters. The
 * position functions are plain index arithmetic that the unswizzle functions call texel by texel.
 */
#include "graphics/renderer/device_textures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/data/image_buffer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3dx8_texture.h"
#include "ui2d/debug_print.h"

using plat::D3DFORMAT;

namespace {

// The console and index kinds need convert_level before the device can use them; the DXT and
// device kinds already hold device data and are handed to D3DX as stored.
enum class Source {
  kConsole32,
  kConsole16,
  kIndex8,
  kIndex4,
  kDxt1,
  kDxt3,
  kDxt5,
  kDeviceA8R8G8B8,
  kDeviceA1R5G5B5,
  kDeviceA4R4G4B4,
  kDeviceR5G6B5,
  kUnsupported,
};

// Bits of the image's flags byte, followed by two values of its storage byte. The storage byte is
// compared whole, not tested bit by bit.
constexpr std::uint8_t kFlagMorton = 1;
constexpr std::uint8_t kFlagDxtBlend = 4;
constexpr int kStoragePages32 = 0;
constexpr int kStoragePages16 = 2;

// When direct is set, convert_level may write straight into the locked texture level, provided the
// texture got the size of the image. Otherwise the level passes through D3DXLoadSurfaceFromMemory.
struct Candidate {
  D3DFORMAT format;
  bool direct;
};

// Items are in order of preference, and make_texture takes the first one the device accepts
// unchanged. A count of 0 means no device format exists for the source.
struct CandidateList {
  Candidate items[4];
  int count;
};

CandidateList candidates_of(Source s) {
  using namespace plat;
  switch (s) {
    case Source::kConsole32:
    case Source::kIndex8:
    case Source::kIndex4:
      return {{{D3DFMT_A8R8G8B8, true}, {D3DFMT_A4R4G4B4, false}, {D3DFMT_A1R5G5B5, true}}, 3};
    // These are the only two formats convert_level can produce from 16-bit console texels; a third
    // entry here would need a conversion there as well.
    case Source::kConsole16: return {{{D3DFMT_A1R5G5B5, true}, {D3DFMT_A8R8G8B8, true}}, 2};
    case Source::kDxt1:
      return {{{D3DFMT_DXT1, false}, {D3DFMT_A8R8G8B8, false}, {D3DFMT_A4R4G4B4, false}, {D3DFMT_A1R5G5B5, false}}, 4};
    case Source::kDxt3:
      return {{{D3DFMT_DXT3, false}, {D3DFMT_A8R8G8B8, false}, {D3DFMT_A4R4G4B4, false}, {D3DFMT_A1R5G5B5, false}}, 4};
    case Source::kDxt5:
      return {{{D3DFMT_DXT5, false}, {D3DFMT_A8R8G8B8, false}, {D3DFMT_A4R4G4B4, false}, {D3DFMT_A1R5G5B5, false}}, 4};
    case Source::kDeviceA8R8G8B8:
      return {{{D3DFMT_A8R8G8B8, false}, {D3DFMT_A4R4G4B4, false}, {D3DFMT_A1R5G5B5, false}}, 3};
    case Source::kDeviceA1R5G5B5: return {{{D3DFMT_A1R5G5B5, false}, {D3DFMT_A8R8G8B8, false}}, 2};
    case Source::kDeviceA4R4G4B4: return {{{D3DFMT_A4R4G4B4, false}, {D3DFMT_A8R8G8B8, false}}, 2};
    case Source::kDeviceR5G6B5: return {{{D3DFMT_R5G6B5, false}, {D3DFMT_A8R8G8B8, false}}, 2};
    default: return {{}, 0};
  }
}

Source source_of(const ImageBuffer* image) {
  // The extended code wins over the console pixel format, which is looked at only when the code is
  // 0. Codes outside this list make the image unsupported, and make_texture then returns null.
  switch (image_get_u8(image, image_field::kExtFormat)) {
    case 0:
      switch (image_format(image)) {
        case kPixelFormat32: return Source::kConsole32;
        case kPixelFormat16: return Source::kConsole16;
        case kPixelFormat8: return Source::kIndex8;
        case kPixelFormat4: return Source::kIndex4;
        default: return Source::kUnsupported;
      }
    case 1: return Source::kDxt1;
    case 3: return Source::kDxt3;
    case 5: return Source::kDxt5;
    case 6: return Source::kDeviceA8R8G8B8;
    case 8: return Source::kDeviceA1R5G5B5;
    case 9: return Source::kDeviceA4R4G4B4;
    case 10: return Source::kDeviceR5G6B5;
    default: return Source::kUnsupported;
  }
}

// D3DFMT_UNKNOWN is the signal to make_texture that the texels must first go through
// convert_level.
D3DFORMAT stored_device_format(Source s) {
  switch (s) {
    case Source::kDxt1: return plat::D3DFMT_DXT1;
    case Source::kDxt3: return plat::D3DFMT_DXT3;
    case Source::kDxt5: return plat::D3DFMT_DXT5;
    case Source::kDeviceA8R8G8B8: return plat::D3DFMT_A8R8G8B8;
    case Source::kDeviceA1R5G5B5: return plat::D3DFMT_A1R5G5B5;
    case Source::kDeviceA4R4G4B4: return plat::D3DFMT_A4R4G4B4;
    case Source::kDeviceR5G6B5: return plat::D3DFMT_R5G6B5;
    default: return plat::D3DFMT_UNKNOWN;
  }
}

bool is_dxt(Source s) { return s == Source::kDxt1 || s == Source::kDxt3 || s == Source::kDxt5; }

// Source bytes of one row of texels (0 for block-compressed data).
std::size_t row_bytes_of(Source s, int w) {
  switch (s) {
    case Source::kConsole32:
    case Source::kDeviceA8R8G8B8: return 4 * static_cast<std::size_t>(w);
    case Source::kConsole16:
    case Source::kDeviceA1R5G5B5:
    case Source::kDeviceA4R4G4B4:
    case Source::kDeviceR5G6B5: return 2 * static_cast<std::size_t>(w);
    case Source::kIndex8: return static_cast<std::size_t>(w);
    // Two texels share a byte and an odd width rounds up: 5 texels take 3 bytes.
    case Source::kIndex4: return (static_cast<std::size_t>(w) + 1) / 2;
    default: return 0;
  }
}

// Bytes a w x h level of the source occupies when read.
std::size_t level_read_bytes(Source s, int w, int h) {
  if (is_dxt(s)) {
    const std::size_t block = s == Source::kDxt1 ? 8 : 16;
    // Block-compressed data counts whole 4 x 4 blocks, so partial ones round up: a 10 x 6 DXT1
    // level is 3 x 2 blocks of 8 bytes, 48 in all.
    return static_cast<std::size_t>((w + 3) / 4) * static_cast<std::size_t>((h + 3) / 4) * block;
  }
  return row_bytes_of(s, w) * static_cast<std::size_t>(h);
}

// Console alpha 0 is fully clear and 0x80 is fully opaque; both have the low seven bits clear and
// need no blending. An alpha of 0x40 does.
bool semi_transparent(std::uint8_t console_alpha) { return (console_alpha & 0x7f) != 0; }

// Looks at level 0 alone and asks whether some alpha value needs blending. The order of texels has
// no effect on the answer, so it can run on data still in the console arrangement. The caller must
// have checked that level 0 is complete and that indexed images have a palette.
std::uint8_t needs_blending_of(Source s, const ImageBuffer* image, const std::uint8_t* pixels, int w, int h,
                               const std::uint8_t* palette) {
  switch (s) {
    case Source::kConsole32:
      for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
        if (semi_transparent(pixels[4 * i + 3])) return 1;
      return 0;
    case Source::kIndex8:
    case Source::kIndex4: {
      // The whole palette is scanned, so a semi-transparent entry turns blending on even if no
      // texel uses it.
      const int entries = s == Source::kIndex8 ? 256 : 16;
      for (int i = 0; i < entries; ++i)
        if (semi_transparent(palette[4 * i + 3])) return 1;
      return 0;
    }
    case Source::kDeviceA4R4G4B4: return 1;
    case Source::kDxt3:
    // The compressed blocks are not decoded to look at their alpha; the image's own flag decides.
    case Source::kDxt5: return (image_get_u8(image, image_field::kFlags) & kFlagDxtBlend) ? 1 : 0;
    case Source::kDeviceA8R8G8B8:
      // Semi-transparent: some texel's alpha is neither 0 nor 255.
      for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
        if (pixels[4 * i + 3] != 0 && pixels[4 * i + 3] != 255) return 1;
      return 0;
    default: return 0;
  }
}

// Smallest power of two not below n: 5 gives 8, 8 stays 8, and 0 gives 1.
std::uint32_t next_pow2(std::uint32_t n) {
  std::uint32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Counts the halvings down to 1, so 10 gives 3; both 0 and 1 give 0.
int floor_log2(std::uint32_t n) {
  int e = 0;
  while (n > 1) {
    n >>= 1;
    ++e;
  }
  return e;
}

// A 32-bit console colour in the device format (A8R8G8B8, A1R5G5B5 or
// A4R4G4B4).
std::uint32_t console32_to_device(const std::uint8_t rgba[4], D3DFORMAT format) {
  if (format == plat::D3DFMT_A8R8G8B8) return console32_to_a8r8g8b8(rgba);
  if (format == plat::D3DFMT_A1R5G5B5) return console32_to_a1r5g5b5(rgba);
  // A4R4G4B4 is what remains: the candidate lists of the 32-bit and indexed sources hold only
  // these three formats.
  return console32_to_a4r4g4b4(rgba);
}

// Device-format colours of a palette (plain logical order out).
void convert_palette(Source s, const std::uint8_t* palette, D3DFORMAT format, std::uint32_t out[256]) {
  // A 4-bit palette fills just the first 16 entries of out. The rest keep the caller's values,
  // which no 4-bit index can reach.
  const int entries = s == Source::kIndex8 ? 256 : 16;
  for (int k = 0; k < entries; ++k) {
    // 8-bit palettes are read through the swizzle: bits 3 and 4 exchanged.
    const int slot = s == Source::kIndex8 ? palette_swizzle_slot(k) : k;
    out[k] = console32_to_device(palette + 4 * slot, format);
  }
}

// Stores the low byte first, as Direct3D lays texels out in memory. x counts texels, and formats
// other than A8R8G8B8 are taken as two bytes wide.
void put_texel(std::uint8_t* dst, int x, D3DFORMAT format, std::uint32_t v) {
  if (format == plat::D3DFMT_A8R8G8B8) {
    for (int i = 0; i < 4; ++i) dst[4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
  } else {
    dst[2 * x] = static_cast<std::uint8_t>(v);
    dst[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
  }
}

// Converts w x h console texels (source pitch src_pitch) into device format
// rows (pitch dst_pitch).
void convert_level(Source s, const std::uint8_t* src, std::size_t src_pitch, std::uint8_t* dst,
                   std::size_t dst_pitch, int w, int h, D3DFORMAT format, const std::uint32_t* colours) {
  // The two pitches are independent because a locked level may have longer rows than the image.
  // Bytes past the last texel of a destination row are left untouched. colours is read only for
  // indexed sources and must already be in the destination format.
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = src + static_cast<std::size_t>(y) * src_pitch;
    std::uint8_t* out = dst + static_cast<std::size_t>(y) * dst_pitch;
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = 0;
      switch (s) {
        case Source::kConsole32: v = console32_to_device(row + 4 * x, format); break;
        case Source::kConsole16: {
          const std::uint16_t p = static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
          v = format == plat::D3DFMT_A8R8G8B8 ? console16_to_a8r8g8b8(p) : console16_to_a1r5g5b5(p);
          break;
        }
        case Source::kIndex8: v = colours[row[x]]; break;
        // The even texel sits in the low nibble: x = 4 reads the low half of byte 2, x = 5 its
        // high half.
        case Source::kIndex4: v = colours[(x & 1) ? row[x >> 1] >> 4 : row[x >> 1] & 15]; break;
        default: break;
      }
      put_texel(out, x, format, v);
    }
  }
}

// Meant for formats convert_level writes; block-compressed ones have no whole number of bytes per
// texel to return.
std::size_t device_bytes(D3DFORMAT format) { return format == plat::D3DFMT_A8R8G8B8 ? 4 : 2; }

// Deposits the bits of v into the set bits of mask.
std::size_t deposit(std::size_t v, std::size_t mask) {
  // Bit n of v goes to the n-th lowest set bit of mask: v = 3 with mask 0101 gives 0101, and v = 2
  // with mask 1010 gives 1000. Bits of v beyond the number of set mask bits are dropped.
  std::size_t out = 0;
  for (std::size_t bit = 1; mask; bit <<= 1) {
    // Isolates the lowest set bit, 1010 giving 0010; the last step of the loop clears that same
    // bit, so the loop ends once the mask is used up.
    const std::size_t low = mask & (~mask + 1);
    if (v & bit) out |= low;
    mask &= mask - 1;
  }
  return out;
}

// Strip position rule shared by the page layouts: destination row R and
// column C inside a strip k give the strip position s.
int strip_position(int R, int C, int k, int r_bits) {
  // r = s & (2^r_bits - 1); R = (q >> 3) + 2 (r & 1); C = ((q & 7) ^ 4((r + k) & 1)) + 8 (r >> 1).
  const int r = 2 * (C >> 3) + (R >> 1);
  // With r_bits = 2 and k = 0, row 2 column 0 has r = 1, so the odd sum flips q from 0 to 4 and s
  // = 4 * 4 + 1 = 17. In the next strip, k = 1, the flip falls on the even values of r instead.
  const int q = 8 * (R & 1) + ((C & 7) ^ (4 * ((r + k) & 1)));
  return (q << r_bits) | r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Texel rules

std::uint32_t console32_to_a8r8g8b8(const std::uint8_t c[4]) {
  // Console alpha runs to 128 for opaque, so it is doubled and capped: 64 becomes 128 and 128
  // becomes 255. Without the cap, 128 would become 256 and spill out of the byte.
  const std::uint32_t a = std::min(2u * c[3], 255u);
  return (a << 24) | (static_cast<std::uint32_t>(c[0]) << 16) | (static_cast<std::uint32_t>(c[1]) << 8) | c[2];
}

// The single alpha bit is set from half of console opacity upwards, that is from 64. Colours lose
// their low three bits: (255, 128, 0) with alpha 128 gives 0xfe00.
std::uint16_t console32_to_a1r5g5b5(const std::uint8_t c[4]) {
  return static_cast<std::uint16_t>(((c[3] >= 64 ? 1 : 0) << 15) | ((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) |
                                    (c[2] >> 3));
}

// Alpha is doubled before it is cut to four bits, so 128 reaches 15 and 64 gives 8.
std::uint16_t console32_to_a4r4g4b4(const std::uint8_t c[4]) {
  const int a = std::min(2 * c[3], 255);
  return static_cast<std::uint16_t>(((a >> 4) << 12) | ((c[0] >> 4) << 8) | ((c[1] >> 4) << 4) | (c[2] >> 4));
}

// The console keeps red in the low five bits and the device keeps blue there, so the two ends
// trade places while mask 0x83e0 leaves alpha and green where they are. Pure red 0x001f becomes
// 0x7c00.
std::uint16_t console16_to_a1r5g5b5(std::uint16_t p) {
  return static_cast<std::uint16_t>(((p & 31) << 10) | (p & 0x83e0) | ((p >> 10) & 31));
}

std::uint32_t console16_to_a8r8g8b8(std::uint16_t p) {
  // Repeating the top bits in the low ones stretches five bits over the full range: 31 becomes 255
  // and 16 becomes 132. A plain shift would stop at 248.
  auto widen = [](std::uint32_t c) { return (c << 3) | (c >> 2); };
  const std::uint32_t r = widen(p & 31), g = widen((p >> 5) & 31), b = widen((p >> 10) & 31);
  return ((p & 0x8000) ? 0xff000000u : 0u) | (r << 16) | (g << 8) | b;
}

// ---------------------------------------------------------------------------
// Console layouts

std::size_t page8_source_byte(int x, int y, int w) {
  // The data is addressed as rows of 2w bytes, eight of them for 16 rows of texels. Here i and j
  // pick the 16 x 16 block and k its strip of four texel rows. A strip holds 64 texels and so
  // fills 32 bytes in each of two source rows, which bit 5 of s selects. For w = 64, texel (0, 4)
  // has k = 1 and s = 16, hence row 2 and byte 2 * 128 + 16 = 272.
  const int i = y / 16, j = x / 16, k = (y % 16) / 4;
  const int s = strip_position(y % 4, x % 16, k, 2);
  const std::size_t row = static_cast<std::size_t>(i) * 8 + k * 2 + (s >> 5);
  return row * (2 * static_cast<std::size_t>(w)) + 32 * static_cast<std::size_t>(j) + (s & 31);
}

std::size_t page4_32_source_nibble(int x, int y, int w) {
  // Same scheme as the 8-bit pages but counted in nibbles, with blocks 32 texels wide and 64
  // nibbles of a strip in each source row. For w = 64, texel (0, 1) has s = 64, which moves it to
  // source row 1 and nibble 128.
  const int i = y / 16, j = x / 32, k = (y % 16) / 4;
  const int s = strip_position(y % 4, x % 32, k, 3);
  const std::size_t row = static_cast<std::size_t>(i) * 8 + k * 2 + (s >> 6);
  return row * (2 * static_cast<std::size_t>(w)) + 64 * static_cast<std::size_t>(j) + (s & 63);
}

std::size_t page4_16_source_nibble(int x, int y, int w) {
  // 16-bit words of four texels; within a 32 x 4 strip the word position
  // runs along the row in groups of 8 columns, each group a nibble field,
  // and odd strips swap the two halves of each row of words.
  const int i = y / 16, j = x / 32, k = (y % 16) / 4;
  const int R = y % 4, C = x % 32;
  // For texel (9, 5) with w = 64, k is 1, R is 1 and C is 9, so p = 9 ^ 4 = 13 and the field is 1.
  // The source row is 2, the word 2 * 32 + 13 = 77 and the nibble 77 * 4 + 1 = 309.
  const int p = ((C & 7) + 8 * R) ^ ((k & 1) ? 4 : 0);
  const int field = C >> 3;
  const std::size_t row = static_cast<std::size_t>(i) * 8 + k * 2 + (p >> 4);
  const std::size_t word = row * (static_cast<std::size_t>(w) / 2) + 16 * static_cast<std::size_t>(j) + (p & 15);
  return word * 4 + field;
}

std::size_t morton_source_index(int x, int y, int w, int h) {
  // Index bits are dealt out alternately, x first, until a side has enough; the longer side takes
  // the rest. For 8 x 2 the masks are 1101 for x and 0010 for y, so texel (5, 1) lies at 9 + 2 =
  // 11. Both sides must be powers of two for the indices to fill w * h exactly.
  std::size_t xmask = 0, ymask = 0, bit = 1;
  std::size_t xs = 1, ys = 1;
  while (xs < static_cast<std::size_t>(w) || ys < static_cast<std::size_t>(h)) {
    if (xs < static_cast<std::size_t>(w)) {
      xmask |= bit;
      bit <<= 1;
      xs <<= 1;
    }
    if (ys < static_cast<std::size_t>(h)) {
      ymask |= bit;
      bit <<= 1;
      ys <<= 1;
    }
  }
  return deposit(static_cast<std::size_t>(x), xmask) | deposit(static_cast<std::size_t>(y), ymask);
}

void unswizzle_8bit_pages(const std::uint8_t* src, std::uint8_t* dst, int w, int h) {
  // src must hold w * h bytes and must not overlap dst, since texels move in no order that would
  // allow working in place. A position past the end, possible when the size is not a multiple of
  // the 16 x 16 block, reads as zero.
  const std::size_t total = static_cast<std::size_t>(w) * h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t from = page8_source_byte(x, y, w);
      dst[static_cast<std::size_t>(y) * w + x] = from < total ? src[from] : 0;
    }
}

namespace {
void unswizzle_4bit(const std::uint8_t* src, std::uint8_t* dst, int w, int h,
                    std::size_t (*position)(int, int, int)) {
  const std::size_t pitch = (static_cast<std::size_t>(w) + 1) / 2;
  const std::size_t nibbles = static_cast<std::size_t>(w) * h;
  // The nibbles are merged in with OR below, so the destination has to start at zero.
  std::memset(dst, 0, pitch * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t from = position(x, y, w);
      // position returns a nibble index: half of it is the byte, and its low bit picks the high or
      // low half.
      const int v = from < nibbles ? (src[from >> 1] >> (4 * (from & 1))) & 15 : 0;
      dst[y * pitch + (x >> 1)] |= static_cast<std::uint8_t>(v << (4 * (x & 1)));
    }
}
}  // namespace

void unswizzle_4bit_pages32(const std::uint8_t* src, std::uint8_t* dst, int w, int h) {
  unswizzle_4bit(src, dst, w, h, page4_32_source_nibble);
}

void unswizzle_4bit_pages16(const std::uint8_t* src, std::uint8_t* dst, int w, int h) {
  unswizzle_4bit(src, dst, w, h, page4_16_source_nibble);
}

void unswizzle_morton(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int texel_bytes) {
  // Positions and the limit are in texels and are scaled by texel_bytes only when memory is
  // touched. The limit matters for sides that are not powers of two, where Morton indices can run
  // past w * h.
  const std::size_t total = static_cast<std::size_t>(w) * h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t from = morton_source_index(x, y, w, h);
      std::uint8_t* to = dst + (static_cast<std::size_t>(y) * w + x) * texel_bytes;
      if (from < total)
        std::memcpy(to, src + from * texel_bytes, texel_bytes);
      else
        std::memset(to, 0, texel_bytes);
    }
}

// ---------------------------------------------------------------------------

plat::Direct3DTexture8* make_texture(TextureEntry* entry, const std::uint8_t* palette) {
  // Null is returned for an unusable entry, image, size or palette, and when no format or texture
  // can be had. On success the caller holds the reference that CreateTexture gave.
  if (!entry || !entry->image) return nullptr;
  ImageBuffer* image = entry->image;
  plat::Direct3DDevice8* device = get_d3d_device();
  if (!device || !image_check(image, 0)) return nullptr;
  int w = image_width(image), h = image_height(image);
  int m = image_mip_count(image);
  const Source source = source_of(image);
  if (source == Source::kUnsupported || w == 0 || h == 0) return nullptr;
  const std::uint8_t* data = image_bytes(image) + image_get_u16(image, image_field::kPixelOffset);
  // Bytes that belong to the levels: level 0 within the recorded size, the
  // further levels by the header's own level sizes.
  const std::size_t level0_bytes = image_size_field(image) - image_get_u16(image, image_field::kPixelOffset);
  const std::size_t extent = std::max(level0_bytes, image_total_level_bytes(image));
  // This has to come before the blending test and the copies, which read the whole of level 0
  // without further checks.
  if (level_read_bytes(source, w, h) > level0_bytes) return nullptr;
  if (!palette && (source == Source::kIndex8 || source == Source::kIndex4)) return nullptr;

  // Uses the image's own size, before padding. The value is written even if a later step fails and
  // null is returned.
  entry->needs_blending = needs_blending_of(source, image, data, w, h, palette);
  std::size_t row_bytes = row_bytes_of(source, w);

  // Power-of-two enlargement.
  std::vector<std::uint8_t> enlarged;
  // A 100 x 60 image becomes 128 x 64.
  const int pw = static_cast<int>(next_pow2(static_cast<std::uint32_t>(w)));
  const int ph = static_cast<int>(next_pow2(static_cast<std::uint32_t>(h)));
  if (pw != w || ph != h) {
    // Blocks cannot be padded by copying rows of texels, and row_bytes is 0 for them.
    if (is_dxt(source)) return nullptr;
    const std::size_t new_row = row_bytes_of(source, pw);
    enlarged.assign(new_row * ph, 0);
    for (int y = 0; y < h; ++y) std::memcpy(enlarged.data() + y * new_row, data + y * row_bytes, row_bytes);
    data = enlarged.data();
    w = pw;
    h = ph;
    row_bytes = new_row;
    // The carried smaller levels were sized for the old dimensions, so only level 0 is kept and
    // the rest are filtered from it.
    m = 0;
  }

  // Device format.
  const CandidateList list = candidates_of(source);
  int chosen = -1;
  std::uint32_t tw = 0, th = 0, levels = 0;
  for (int c = 0; c < list.count; ++c) {
    // Set afresh for each candidate because D3DXCheckTextureRequirements writes its adjusted
    // values back into them.
    tw = static_cast<std::uint32_t>(w);
    th = static_cast<std::uint32_t>(h);
    levels = static_cast<std::uint32_t>(m) + 1;
    const int shortest = std::min(w, h);
    // Limits the chain to where the shorter side reaches 1. A 64 x 16 image with five further
    // levels gets floor_log2(16) + 1 = 5 levels in place of 6.
    if (shortest < (1 << (m + 1))) levels = static_cast<std::uint32_t>(floor_log2(static_cast<std::uint32_t>(shortest))) + 1;
    D3DFORMAT format = list.items[c].format;
    // The call may succeed by substituting another format, so the format is compared too.
    // Otherwise texels would later be written in a layout the texture does not have.
    if (plat::SUCCEEDED(plat::D3DXCheckTextureRequirements(device, &tw, &th, &levels, 0, &format,
                                                           plat::D3DPOOL_MANAGED)) &&
        format == list.items[c].format) {
      chosen = c;
      break;
    }
  }
  if (chosen < 0) {
    return_null("can't support texture format: %.8x\n", static_cast<unsigned>(source));
    return nullptr;
  }
  const Candidate candidate = list.items[chosen];

  // Console memory arrangement back into rows. Only level 0 is rearranged,
  // so the further levels are then made by filtering.
  std::vector<std::uint8_t> rows;
  const int storage = image_get_u8(image, image_field::kStorage);
  const std::uint8_t flags = image_get_u8(image, image_field::kFlags);
  if (source == Source::kIndex8 && storage == kStoragePages32) {
    rows.resize(row_bytes * h);
    unswizzle_8bit_pages(data, rows.data(), w, h);
  } else if (source == Source::kIndex4 && storage == kStoragePages32) {
    rows.resize(row_bytes * h);
    unswizzle_4bit_pages32(data, rows.data(), w, h);
  } else if (source == Source::kIndex4 && storage == kStoragePages16) {
    rows.resize(row_bytes * h);
    unswizzle_4bit_pages16(data, rows.data(), w, h);
  } else if ((flags & kFlagMorton) && (source == Source::kConsole32 || source == Source::kDeviceA8R8G8B8 ||
                                       source == Source::kConsole16 || source == Source::kDeviceA1R5G5B5 ||
                                       source == Source::kDeviceA4R4G4B4 || source == Source::kDeviceR5G6B5 ||
                                       source == Source::kIndex8)) {
    rows.resize(row_bytes * h);
    // Dividing the row by its texel count gives the texel size: 4, 2 or 1 byte for the sources let
    // through above.
    unswizzle_morton(data, rows.data(), w, h, static_cast<int>(row_bytes / static_cast<std::size_t>(w)));
  }
  if (!rows.empty()) {
    data = rows.data();
    m = 0;
  }
  // Our own copies hold exactly one level, so the header's extent applies only while data still
  // points into the image.
  const std::size_t available = enlarged.empty() && rows.empty() ? extent : row_bytes * h;

  plat::Direct3DTexture8* texture = nullptr;
  if (plat::FAILED(device->CreateTexture(tw, th, levels, 0, candidate.format, plat::D3DPOOL_MANAGED, &texture)))
    return nullptr;

  std::uint32_t colours[256] = {};
  if (source == Source::kIndex8 || source == Source::kIndex4) convert_palette(source, palette, candidate.format, colours);
  plat::D3DSURFACE_DESC top;
  texture->GetLevelDesc(0, &top);
  // convert_level cannot scale, so a size adjusted by the device check forces the D3DX path, which
  // resizes while loading.
  const bool direct = candidate.direct && top.Width == static_cast<std::uint32_t>(w) &&
                      top.Height == static_cast<std::uint32_t>(h);

  const std::uint32_t upload = std::min(texture->GetLevelCount(), static_cast<std::uint32_t>(m) + 1);
  std::size_t offset = 0;
  std::size_t units = image_get_u32(image, image_field::kPixelUnits);
  int lw = w, lh = h;
  std::size_t lrow = row_bytes;
  std::uint32_t uploaded = 0;
  for (std::uint32_t level = 0; level < upload; ++level) {
    // Ends the upload when a side has halved to 0 or the level would run past the readable bytes;
    // the levels done so far are kept.
    if (lw == 0 || lh == 0 || offset + level_read_bytes(source, lw, lh) > available) break;
    const std::uint8_t* src = data + offset;
    if (direct) {
      plat::D3DLOCKED_RECT locked;
      if (plat::FAILED(texture->LockRect(level, &locked, nullptr, 0))) break;
      convert_level(source, src, lrow, static_cast<std::uint8_t*>(locked.pBits), static_cast<std::size_t>(locked.Pitch),
                    lw, lh, candidate.format, colours);
      texture->UnlockRect(level);
    } else {
      plat::Direct3DSurface8* surface = nullptr;
      if (plat::FAILED(texture->GetSurfaceLevel(level, &surface))) break;
      plat::RECT rect;
      rect.right = lw;
      rect.bottom = lh;
      const D3DFORMAT stored = stored_device_format(source);
      if (stored != plat::D3DFMT_UNKNOWN) {
        // D3DX expects the pitch of one row of blocks for compressed data: a DXT1 level 64 texels
        // wide has 16 blocks, so 128 bytes.
        const std::uint32_t pitch = is_dxt(source) ? static_cast<std::uint32_t>((lw + 3) / 4) *
                                                         static_cast<std::uint32_t>(source == Source::kDxt1 ? 8 : 16)
                                                   : static_cast<std::uint32_t>(lrow);
        plat::D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, src, stored, pitch, nullptr, &rect,
                                        plat::D3DX_FILTER_LINEAR, 0);
      } else {
        const std::size_t texel = device_bytes(candidate.format);
        // Tightly packed rows in the texture's own format, so D3DX only has to fit the size.
        std::vector<std::uint8_t> temp(texel * lw * lh);
        convert_level(source, src, lrow, temp.data(), texel * lw, lw, lh, candidate.format, colours);
        plat::D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, temp.data(), candidate.format,
                                        static_cast<std::uint32_t>(texel * lw), nullptr, &rect,
                                        plat::D3DX_FILTER_LINEAR, 0);
      }
      // GetSurfaceLevel added a reference; without this the texture could never be freed.
      surface->Release();
    }
    ++uploaded;
    // Level 0 occupies the header's count of 16-byte units, each further
    // level a quarter of the one before, rounded up.
    offset += units * 16;
    // Rounding up keeps a small level at one whole unit: an 8 x 8 8-bit image has 4 units, its 4 x
    // 4 level 1, and its 2 x 2 level still 1 although it needs only 4 bytes.
    units = (units + 3) / 4;
    lw /= 2;
    lh /= 2;
    lrow /= 2;
  }
  // The last uploaded level is the source for the ones below it, which also covers an upload that
  // stopped early.
  if (uploaded > 0) plat::D3DXFilterTexture(texture, nullptr, uploaded - 1, plat::D3DX_FILTER_BOX);
  return texture;
}
