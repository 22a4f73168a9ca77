// Device textures made from console images.
//
// An image's source format comes from its extended format code (DXT and
// device formats stored as they are) or, when that is 0, from its console
// pixel format. For each source format an ordered list of device formats is
// tried until the device utility library accepts one unchanged. Before the
// upload, sizes are padded to powers of two (the image in the top-left
// corner, zero texels elsewhere) and pixel data kept in the console's memory
// arrangement (page-swizzled indexed data, Morton order) is put back into
// rows. Levels the image carries are uploaded, converted texel by texel
// (indexed images through their palette), and the rest are filtered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8.h"

struct TextureEntry;

// Makes the device texture of the image bound to entry, drawing indexed
// texels through palette; writes entry->needs_blending. Null on failure.
plat::Direct3DTexture8* make_texture(TextureEntry* entry, const std::uint8_t* palette);

// Texel rules, console to device.
std::uint32_t console32_to_a8r8g8b8(const std::uint8_t rgba[4]);
std::uint16_t console32_to_a1r5g5b5(const std::uint8_t rgba[4]);
std::uint16_t console32_to_a4r4g4b4(const std::uint8_t rgba[4]);
std::uint16_t console16_to_a1r5g5b5(std::uint16_t pixel);
std::uint32_t console16_to_a8r8g8b8(std::uint16_t pixel);

// Rearrangements of console memory layouts into rows (dst: row bytes x h).
void unswizzle_8bit_pages(const std::uint8_t* src, std::uint8_t* dst, int w, int h);
void unswizzle_4bit_pages32(const std::uint8_t* src, std::uint8_t* dst, int w, int h);
void unswizzle_4bit_pages16(const std::uint8_t* src, std::uint8_t* dst, int w, int h);
void unswizzle_morton(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int texel_bytes);

// The console layouts as positions: where texel (x, y) of a w x h image
// lies in the console arrangement (byte index for 8-bit, nibble index for
// 4-bit, texel index for Morton). Used by the rearrangements above and by
// the image writer to produce such data.
std::size_t page8_source_byte(int x, int y, int w);
std::size_t page4_32_source_nibble(int x, int y, int w);
std::size_t page4_16_source_nibble(int x, int y, int w);
std::size_t morton_source_index(int x, int y, int w, int h);
