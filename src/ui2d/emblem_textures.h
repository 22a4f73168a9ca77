// Emblem textures: a 64 x 64 indexed team emblem turned into a 64 x 64
// texture whose top 48 rows hold it at a 4:3 shape: the emblem alone
// (central 60 x 48 stretched, kept indexed) or shrunk to 48 x 48 over a
// frame picture of an image catalogue in two team colours (16-bit).
#pragma once

#include <cstdint>
#include <vector>

constexpr int kEmblemSide = 64;
constexpr int kEmblemRows = 48;

// One index a byte (64 x 64) and 256 RGBA palette entries (the unused ones
// zero). Format 1: 4-bit rows of 32 bytes, the even pixel in the low
// nibble; format 2: 8-bit rows of 64 bytes.
struct EmblemWork {
  std::uint8_t palette[256 * 4] = {};
  std::uint8_t indices[kEmblemSide * kEmblemSide] = {};
};
bool unpack_emblem(const std::uint8_t* pixels, const std::uint8_t* palette, int format, EmblemWork* out);
// Rows 8..55, columns 2..61 of the unpacked picture (48 x 60).
void crop_emblem(const EmblemWork& work, std::uint8_t out[kEmblemRows * 60]);
// The crop stretched to 64 columns.
void stretch_emblem_texture(const std::uint8_t crop[kEmblemRows * 60], std::uint8_t out[kEmblemRows * kEmblemSide]);
// The emblem shrunk to 48 x 48 over the frame (64 x 64 indices, palette 0
// transparent, 1 and 2 the colours), as 16-bit pixels of 48 rows x 64.
void compose_framed_emblem(const EmblemWork& emblem, const std::uint8_t* frame_indices, const std::uint8_t colours[8],
                           std::uint16_t out[kEmblemRows * kEmblemSide]);

int build_emblem_texture(const std::uint8_t* pixels, const std::uint8_t* palette, int format, std::uint32_t number);
int build_framed_emblem_texture(const std::uint8_t* pixels, const std::uint8_t* palette, int format, int catalogue,
                                int frame, const std::uint8_t colours[8], std::uint32_t number);
