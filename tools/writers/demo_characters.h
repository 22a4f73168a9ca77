// Generated character data: kit pieces for the three shirt patterns (plain,
// stripes, hoops; the team colours come from the kit rows), the base kit
// and emblem palettes, the number and name glyph sheets (rasterised with
// FreeType from DejaVu Sans Bold), the emblem layer pack, head and face
// files with varied skin and hair, the kit-textured body models and the
// body-shape tables. Everything is drawn here; no real kit or emblem.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/demo_manifest.h"

namespace writers {

inline constexpr int kKitPatterns = 3;  // 0 plain, 1 stripes, 2 hoops
inline constexpr int kGeneratedHeads = 8;
inline constexpr int kGeneratedFaces = 8;

// A kit file: the images (ImageBuffer bytes) in a relocatable block, packed,
// with the kit header scrambled and its checksum set.
std::vector<std::uint8_t> write_kit_file(const std::vector<std::vector<std::uint8_t>>& images, std::uint32_t salt);
// The 512x256 8-bit kit picture of a pattern: body pixels in colour range 0,
// pattern pixels in range 1, the collar in range 2.
std::vector<std::uint8_t> kit_picture(int pattern);
// The colour of the face plates, and the colour deltas the face composition
// applies to it by the fifteen weights (one group, then the end group).
// Material colours, like the head colours, are stored at 3/5 of the colour
// seen: the plate's colour is the default skin of the head colours, and
// the face pictures are drawn over it.
inline constexpr std::uint8_t kFaceBaseColour[3] = {134, 103, 84};
std::vector<std::uint8_t> face_delta_table();
// A face part file: the 8-bit part picture of part p (0..5) for part
// choice c (index 1 skin, 2 hair, 3 eyes, 4 mouth, 5 brows and nose).
std::vector<std::uint8_t> write_face_part_file(const DemoContext& context, int part, int choice);
template <int P, int C>
std::vector<std::uint8_t> demo_face_part(const DemoContext& c) {
  return write_face_part_file(c, P, C);
}
// The first block of the body-shape file: six offsets and the tables.
std::vector<std::uint8_t> body_shape_tables();

std::vector<std::uint8_t> write_kit_piece_file(const DemoContext& context, int pattern);
template <int P>
std::vector<std::uint8_t> demo_kit_piece(const DemoContext& c) {
  return write_kit_piece_file(c, P);
}
std::vector<std::uint8_t> write_number_sheet_file(const DemoContext& context);
std::vector<std::uint8_t> write_name_sheet_file(const DemoContext& context);
std::vector<std::uint8_t> write_emblem_pack(const DemoContext& context);
std::vector<std::uint8_t> write_character_texture_list(const DemoContext& context);
std::vector<std::uint8_t> write_kit_body_file(const DemoContext& context);
// The first persistent texture list: the drop-shadow texture (129).
std::vector<std::uint8_t> write_shadow_texture_list(const DemoContext& context);
// The ball's texture (140) and the officials' kit picture.
std::vector<std::uint8_t> write_ball_texture_file(const DemoContext& context);
std::vector<std::uint8_t> write_official_kit_file(const DemoContext& context);
std::vector<std::uint8_t> write_head_file(const DemoContext& context, int n);
std::vector<std::uint8_t> write_face_file(const DemoContext& context, int n);
template <int N>
std::vector<std::uint8_t> demo_head(const DemoContext& c) {
  return write_head_file(c, N);
}
template <int N>
std::vector<std::uint8_t> demo_face(const DemoContext& c) {
  return write_face_file(c, N);
}

}  // namespace writers
