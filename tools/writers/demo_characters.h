// Generated character data: kit pieces for the three shirt patterns (plain,
// stripes, hoops; the team colours come from the kit rows), the base kit
// and emblem palettes, the number and name glyph sheets (rasterised with
// FreeType from DejaVu Sans Bold), the emblem layer pack, head and face
// files with varied skin and hair, the kit-textured body models and the
// body-shape tables. Everything is drawn here; no real kit or emblem.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "writers/demo_manifest.h"

namespace writers {

// The kit picture (512x256): where the body model's kit surfaces take
// their texture coordinates from. The torso wraps once round the chest and
// waist (collar at its top), the sleeves round the shoulders (cuffs at
// their foot), the shorts round the hips, the socks round the shins.
struct KitRegion {
  int x, y, w, h;
};
inline constexpr KitRegion kKitTorso = {0, 0, 287, 144};
inline constexpr KitRegion kKitShorts = {0, 146, 287, 110};
inline constexpr KitRegion kKitSleeves = {288, 96, 224, 160};
inline constexpr KitRegion kKitSocks = {368, 0, 118, 80};

// The generated kit pieces, each a file of the piece's own range (see
// kit_piece_files): the base picture and pieces over it.
enum class KitPiece { Base, Empty, Sleeves, Stripes, Hoops, ShortsStripe, SockBand };
// Design bytes of a kit entry naming them (byte 45 the shirt pattern,
// byte 46 the sleeves, 47 the shorts stripe, 48 the sock band; 0 none).
inline constexpr std::uint8_t kDesignStripes = 67, kDesignHoops = 68, kDesignSleeves = 1, kDesignShortsStripe = 1,
                              kDesignSockBand = 1;
inline constexpr int kGeneratedHeads = 8;
inline constexpr int kGeneratedFaces = 8;

// A kit file: the images (ImageBuffer bytes) in a relocatable block, packed,
// with the kit header scrambled and its checksum set.
std::vector<std::uint8_t> write_kit_file(const std::vector<std::vector<std::uint8_t>>& images, std::uint32_t salt);
// The 512x256 8-bit picture of a kit piece (index 0 transparent in the
// pieces pasted over the base).
std::vector<std::uint8_t> kit_picture(KitPiece piece);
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

std::vector<std::uint8_t> write_kit_piece_file(const DemoContext& context, KitPiece piece);
template <KitPiece P>
std::vector<std::uint8_t> demo_kit_piece(const DemoContext& c) {
  return write_kit_piece_file(c, P);
}
// The kit accessory picture (64x128, the goalkeeper's gloves).
std::vector<std::uint8_t> write_kit_accessory_file(const DemoContext& context);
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
// The scene staff's texture lists (scene files 20..23): one picture each,
// the badge the staff body wears (texture 9901), a white plate with a cross
// in the colour of the list (red, green, blue, orange).
inline constexpr int kSceneStaffLists = 4;
inline constexpr int kSceneStaffBadgeSize = 32;
std::vector<std::uint8_t> write_scene_staff_texture_list(const DemoContext& context, int n);
// Their scene file numbers (20..23).
std::span<const int> demo_scene_staff_files();
// The colour of list n's cross, as seen.
std::array<std::uint8_t, 3> scene_staff_badge_colour(int n);
template <int N>
std::vector<std::uint8_t> demo_scene_staff_texture_list(const DemoContext& c) {
  return write_scene_staff_texture_list(c, N);
}
template <int N>
std::vector<std::uint8_t> demo_head(const DemoContext& c) {
  return write_head_file(c, N);
}
template <int N>
std::vector<std::uint8_t> demo_face(const DemoContext& c) {
  return write_face_file(c, N);
}

}  // namespace writers
