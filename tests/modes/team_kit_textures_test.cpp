// Side kit pictures: palette blocks tinted per texture set, the layer
// pixels drawn with their block offset, the reduced copy of a national
// team's picture, and the build of both sides once per pair of teams.
#include "modes/team_kit_textures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "modes/kit_clash.h"
#include "modes/match_fixture.h"
#include "platform/byte_order.h"
#include "ui2d/textures_2d.h"

namespace {

using kvtest::MatchStartGame;

std::uint32_t entry_of(const std::uint8_t* palette, int n) { return plat::load_u32_le(palette + 4 * n); }

// A description with one design layer (kit slot 0: layer 2) of a 4 x 4
// picture, and layer 3 and 5 palettes for the companion rule.
std::unique_ptr<KitDescription> sample_description(TeamId team) {
  auto d = std::make_unique<KitDescription>();
  d->team = team;
  KitLayer& l = d->layers[2];
  l.present = 1;
  l.palette_entries = 16;
  for (int e = 0; e < 16; ++e) plat::store_u32_le(l.palette + 4 * e, rgba(200, 100, 50 + e, 255));
  plat::store_u32_le(l.palette, rgba(0, 0, 0, 0));  // entry 0 clear: not drawn
  l.width = l.height = 4;
  for (int i = 0; i < 16; ++i) l.pixels[i] = static_cast<std::uint8_t>(i % 3);
  l.x = 10;
  l.y = 20;
  l.tints[0] = 0xffffffffu;
  l.tints[1] = rgba(255, 0, 128, 255);
  l.tints[3] = rgba(128, 128, 128, 255);
  KitLayer& three = d->layers[3];
  three.present = 1;
  three.palette_entries = 16;
  for (int e = 0; e < 16; ++e) plat::store_u32_le(three.palette + 4 * e, rgba(10, 20, 30, 255));
  three.tints[1] = rgba(0, 0, 0, 255);
  KitLayer& five = d->layers[5];
  five.present = 1;
  five.palette_entries = 16;
  for (int e = 0; e < 16; ++e) plat::store_u32_le(five.palette + 4 * e, rgba(100, 200, 250, 255));
  five.tints[1] = rgba(255, 128, 255, 255);
  five.width = five.height = 4;
  std::memset(five.pixels, 1, 16);
  return d;
}

TEST(KitPicture, PaletteBlocksAreTintedForTheTextureSet) {
  reset_team_kits();
  const auto d = sample_description(100);
  // Kit 0, part 1: texture set 1.
  compose_kit_image(*d, 0, 1, 0);
  const SideKitImages& s = g_team_kits.sides[0];
  const std::uint8_t* image = s.palettes[2];
  const std::uint8_t* companion = s.palettes[3];
  // Layer 2's block starts at 112: component x tint / 255, rounded down.
  EXPECT_EQ(entry_of(image, 112 + 5), rgba(200, 0, 55 * 128 / 255, 255));
  // Layer 3's block (96..111) in the image: tinted (black); in the
  // companion: layer 5's palette tinted with layer 5's tint.
  EXPECT_EQ(entry_of(image, 96), rgba(0, 0, 0, 255));
  EXPECT_EQ(entry_of(companion, 96), rgba(100, 200 * 128 / 255, 250, 255));
  // Layer 5's own block (64..79) carries its palette in both.
  EXPECT_EQ(entry_of(image, 64), rgba(100, 200 * 128 / 255, 250, 255));
  // Part 0 was not composed.
  EXPECT_EQ(entry_of(s.palettes[0], 112 + 5), 0u);
  // A white tint leaves a palette unchanged (set 0).
  compose_kit_image(*d, 0, 0, 0);
  EXPECT_EQ(entry_of(s.palettes[0], 112 + 5), rgba(200, 100, 55, 255));
  // Without layer 5 the companion's block 3 is layer 3's palette untinted.
  auto no_five = sample_description(100);
  no_five->layers[5].present = 0;
  compose_kit_image(*no_five, 0, 1, 1);
  EXPECT_EQ(entry_of(g_team_kits.sides[1].palettes[3], 96), rgba(10, 20, 30, 255));
}

TEST(KitPicture, LayersAreDrawnWithTheirBlockAndANationCarriesAReducedCopy) {
  struct Case {
    TeamId team;
    bool reduced;
  };
  for (const Case c : {Case{10, true}, Case{100, false}}) {
    SCOPED_TRACE(c.team);
    reset_team_kits();
    const auto d = sample_description(c.team);
    finish_kit_image(*d, c.team, 0);
    const std::uint8_t* px = g_team_kits.sides[0].pixels;
    // Layer 2 at (10, 20): index + 112; index 0 (alpha 0) is not drawn.
    EXPECT_EQ(px[20 * kKitImageSide + 11], 112 + 1);
    EXPECT_EQ(px[20 * kKitImageSide + 12], 112 + 2);
    EXPECT_EQ(px[20 * kKitImageSide + 10], 0);
    // Layer 5 is never drawn (it would have put 65 at its position 0, 0).
    EXPECT_EQ(px[0], 0);
    // The one-eighth copy at (0, 34): picture pixel (8x, 8y) goes to
    // (x, 34 + y). Pixel (16, 24) holds layer 2's pixel (6, 4)... outside
    // it; move the layer onto the grid and finish again.
    auto on_grid = sample_description(c.team);
    on_grid->layers[2].x = on_grid->layers[2].y = 8;
    for (int i = 0; i < 16; ++i) on_grid->layers[2].pixels[i] = 1;
    reset_team_kits();
    finish_kit_image(*on_grid, c.team, 0);
    EXPECT_EQ(px[8 * kKitImageSide + 8], 113);
    EXPECT_EQ(px[(34 + 1) * kKitImageSide + 1], c.reduced ? 113 : 0);
    EXPECT_EQ(px[(34 + 2) * kKitImageSide + 2], 0);
  }
}

TEST(KitPicture, ClippedLayerStaysInsideThePicture) {
  reset_team_kits();
  auto d = sample_description(100);
  d->layers[2].x = 126;
  d->layers[2].y = -2;
  finish_kit_image(*d, 100, 0);
  const std::uint8_t* px = g_team_kits.sides[0].pixels;
  // Layer rows 2 and 3, columns 0 and 1 are inside; the rest is clipped
  // (nothing wraps onto the next row).
  EXPECT_EQ(px[0 * kKitImageSide + 126], 112 + 8 % 3);
  EXPECT_EQ(px[1 * kKitImageSide + 127], 112 + 13 % 3);
  EXPECT_EQ(px[1 * kKitImageSide + 0], 0);
  EXPECT_EQ(px[2 * kKitImageSide + 0], 0);
}

TEST_F(MatchStartGame, BothSidesAreBuiltOnceForTheirTeams) {
  ASSERT_GT(boot(), 0);
  g_match_teams.ids[0] = 5;
  g_match_teams.ids[1] = 120;
  load_kit_number_fonts();  // and the flag catalogues the emblems come from
  for (int i = 0; i < 200 && !loads_idle(); ++i) frame();
  EXPECT_EQ(build_match_kit_textures(), 1);
  EXPECT_TRUE(side_kit_textures_built(5, 0));
  EXPECT_TRUE(side_kit_textures_built(120, 1));
  EXPECT_FALSE(side_kit_textures_built(120, 0));
  EXPECT_EQ(build_match_kit_textures(), 0);
  for (std::uint32_t n = 0; n < 8; ++n) EXPECT_NE(find_texture(kSideKitTexture + n), nullptr) << n;
  // A national team's emblem (kit word present from the boot defaults) is
  // drawn into its picture with the emblem block's offset.
  const std::uint8_t* px = g_team_kits.sides[0].pixels;
  int emblem_pixels = 0;
  for (int i = 0; i < kKitImageSide * kKitImageSide; ++i) emblem_pixels += px[i] >= 128 ? 1 : 0;
  EXPECT_GT(emblem_pixels, 0);
  // A club's short name (extra kit entry 0, font 27) is drawn in the text
  // block 60..63 when the number fonts are loaded.
  const std::uint8_t* club = g_team_kits.sides[1].pixels;
  int text_pixels = 0;
  for (int i = 0; i < kKitImageSide * kKitImageSide; ++i) text_pixels += club[i] >= 60 && club[i] < 64 ? 1 : 0;
  EXPECT_GT(text_pixels, 0);
  free_side_kit_textures(0);
  EXPECT_FALSE(side_kit_textures_built(5, 0));
  EXPECT_EQ(find_texture(kSideKitTexture), nullptr);
  EXPECT_EQ(build_match_kit_textures(), 1);
}

TEST_F(MatchStartGame, TexturePacksAreForPremadeKitsOnly) {
  ASSERT_GT(boot(), 0);
  EXPECT_EQ(team_texture_pack_file(10), 0u);
  team_kit_entry(10, 0)[kitentry::kPremade] = 1;
  EXPECT_EQ(team_texture_pack_file(10), kTeamTexturePackBase + 10);
  EXPECT_EQ(team_texture_pack_file(210), 0u);
  ASSERT_EQ(load_team_texture_pack(10, 1), 1);
  for (int i = 0; i < 200 && !loads_idle(); ++i) frame();
  EXPECT_NE(find_texture(kTeamCrowdTexture), nullptr);
  EXPECT_NE(find_texture(kPremadeKitTexture), nullptr);
  free_team_texture_pack(10);
  EXPECT_EQ(find_texture(kPremadeKitTexture), nullptr);
}

}  // namespace
