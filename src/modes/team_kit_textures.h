// Team kit textures: the kit colours other code compares, the two kit
// textures each side of a match draws (goalkeeper kit and outfield kit, each
// with an 8 x 8 companion), the kit number fonts and the team texture packs
// of teams with premade kits.
//
// A side's picture is composed from ten layers, each with its own block of
// the 256-entry palette: the two emblems of the kit words, the design
// records of the four kit slots and the texts of the four extra kit entries.
// A layer's palette is tinted for the texture set (2 x kit + part) as it is
// copied into its block; its pixels are drawn at the layer's position with
// the block's first entry added. Both images of a side share the pixels
// (the outfield image is the top half of the goalkeeper image) and differ in
// their palettes only.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "modes/team_database.h"

// Kit entry bytes.
namespace kitentry {
inline constexpr int kColourSlots = 21;
inline constexpr std::size_t kShirtBase = 42;
inline constexpr std::size_t kShirtPart0 = 43;
inline constexpr std::size_t kShirtPart1 = 44;
inline constexpr std::size_t kShirtPart2 = 45;
inline constexpr std::size_t kShirtPart3 = 46;
inline constexpr std::size_t kShortsPattern = 47;
inline constexpr std::size_t kSocksPattern = 48;
inline constexpr std::size_t kPremade = 57;
}  // namespace kitentry

// Kit design record: a 16-colour palette at 32 and 512 bytes of 4-bit
// pixels (a 32 x 32 picture, the even pixel in the low nibble) at 96.
namespace kitdesign {
inline constexpr std::size_t kPalette = 32;
inline constexpr std::size_t kPixels = 96;
inline constexpr int kSide = 32;
}  // namespace kitdesign
inline constexpr int kNoKitDesign = 88;

// Side kit texture numbers: 9940 + 4s the goalkeeper image, +1 its companion,
// +2 the outfield image, +3 its companion.
inline constexpr std::uint32_t kSideKitTexture = 9940;
inline constexpr int kKitImageSide = 128;
inline constexpr int kKitImageTopRows = 64;
inline constexpr int kKitCompanionSide = 8;
inline constexpr int kKitLayers = 10;
inline constexpr std::uint32_t kKitEmblemWorkTexture = 29500;
inline constexpr std::uint32_t kKitDesignWorkTexture = 29502;
inline constexpr std::uint32_t kUserEmblemWorkTexture = 29508;
// Where a national team's reduced copy of its picture goes.
inline constexpr int kReducedCopyX = 0;
inline constexpr int kReducedCopyY = 34;

// Packs an RGBA colour as bytes R, G, B, A in memory order.
constexpr std::uint32_t rgba(int r, int g, int b, int a = 255) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
         static_cast<std::uint32_t>(a) << 24;
}
constexpr int rgba_channel(std::uint32_t c, int n) { return static_cast<int>((c >> (8 * n)) & 0xff); }
// A 15-bit kit colour (5 bits red, green, blue from the low bits up) as
// RGBA with alpha 255.
std::uint32_t colour15_to_rgba(std::uint16_t colour);

// The RGBA of colour slot `type` of kit entry `kit` into *out; 0 (and *out
// untouched) when the team has no such entry or the type does not apply to
// the kit's pattern in pattern set `variant` (0, 1 or 2).
int kit_colours(std::uint32_t* out, TeamId team, int kit, int type, int variant);

// One built picture of a side: the shared pixels and the palettes of the
// two images and their companions.
struct SideKitImages {
  std::int32_t team = -1;  // the TeamId whose textures are built, -1 none
  std::uint8_t pixels[kKitImageSide * kKitImageSide] = {};
  std::uint8_t palettes[4][256 * 4] = {};  // by texture 0..3 of the side
  std::uint8_t built_parts = 0;            // bit p: part p's palettes set
  float kit_scale[2] = {1.0f, 1.0f};
};
// Lifetime: per match; free_side_kit_textures releases a side, the reset
// (tests) both.
struct TeamKitState {
  SideKitImages sides[2];
  std::uint8_t number_fonts_loaded = 0;
  std::uint8_t number_fonts[8] = {};
  std::uint8_t number_font_count = 0;
};
extern TeamKitState g_team_kits;
void reset_team_kits();

// One layer of a build: present, palette (RGBA, up to 256 entries), pixels
// (one index a byte), size, position and the four tints.
struct KitLayer {
  std::uint8_t present = 0;
  std::uint8_t palette[256 * 4] = {};
  int palette_entries = 0;
  std::uint8_t pixels[64 * 64] = {};
  int width = 0, height = 0;
  int x = 0, y = 0;
  std::uint32_t tints[4] = {};
};
struct KitDescription {
  TeamId team = kNoTeam;
  KitLayer layers[kKitLayers];
};
// First palette entry and entry count of each layer's block.
int kit_layer_block_first(int layer);
int kit_layer_block_entries(int layer, const KitLayer& l);

int kit_texture_set(int kit, int part);
void fill_kit_description(KitDescription* d, TeamId team);
void build_kit_layers(KitDescription* d, int texture_set, int force);
void compose_kit_image(const KitDescription& d, int kit, int part, int side);
void finish_kit_image(const KitDescription& d, TeamId team, int side);
void build_team_kit_textures(TeamId team, int kit, int part, int side);
int build_match_kit_textures();
void free_side_kit_textures(int side);
int side_kit_textures_built(TeamId team, int side);
void load_kit_number_fonts();
int free_kit_number_fonts();

// Team texture packs: teams 0..201 each have one; only a team with a
// premade kit loads it. The FileId of a team's pack, 0 for none.
inline constexpr int kTexturePackTeams = 202;
FileId team_texture_pack_file(TeamId team);
int load_team_texture_pack(TeamId team, int area);
void free_team_texture_pack(TeamId team);
// The team texture packs' files: team t (0..201) at base + t.
inline constexpr FileId kTeamTexturePackBase = 0x12800;
// Texture of a team's crowd picture inside its pack (side 0 or 1).
inline constexpr std::uint32_t kTeamCrowdTexture = 28990;
// The premade kit picture of a team's pack.
inline constexpr std::uint32_t kPremadeKitTexture = 28992;

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_kit_build_records();
