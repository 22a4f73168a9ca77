// Kit colour difference, palette groups, colour conflicts and the kit clash
// preparation, on teams 219 and 220 whose kits are the per-team fixed kits.
#include "modes/kit_clash.h"

#include <gtest/gtest.h>

#include <cstring>

#include "match/core/team_data.h"
#include "modes/team_kit_textures.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"

namespace {

constexpr TeamId kTeamA = 219;
constexpr TeamId kTeamB = 220;

std::uint16_t c15(int r, int g, int b) { return static_cast<std::uint16_t>(r >> 3 | (g >> 3) << 5 | (b >> 3) << 10); }

struct Rgb {
  int r, g, b;
};

// Writes the four kits of a fixed-kit team: goalkeeper kits 0 and 2,
// outfield kits 1 (first) and 3 (second); every slot of a kit one colour,
// shorts (slots 5..8) their own.
void set_kits(TeamId team, Rgb first, Rgb second, Rgb shorts = {20, 20, 20}, Rgb keeper = {40, 200, 90},
              Rgb keeper2 = {230, 230, 60}) {
  std::uint8_t* base = g_per_team_tables.fixed_kits + kKitEntrySize * 4 * static_cast<std::size_t>(team - 219);
  const Rgb shirts[4] = {keeper, first, keeper2, second};
  for (int kit = 0; kit < 4; ++kit) {
    std::uint8_t* e = base + kKitEntrySize * static_cast<std::size_t>(kit);
    std::memset(e, 0, kKitEntrySize);
    for (int slot = 0; slot < 12; ++slot) {
      const Rgb& c = slot >= 5 && slot <= 8 ? shorts : shirts[kit];
      plat::store_u16_le(e + 2 * slot, c15(c.r, c.g, c.b));
    }
  }
}

class KitClash : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_kit_choice();
    reset_match_teams();
    g_match_settings = MatchSettings{};
    std::memset(g_per_team_tables.fixed_kits, 0, sizeof g_per_team_tables.fixed_kits);
    g_match_teams.ids[0] = kTeamA;
    g_match_teams.ids[1] = kTeamB;
    g_match_settings.play_mode = 1;
  }
};

TEST(ColourDifference, ScoresAndRawDistances) {
  const std::uint32_t white = rgba(255, 255, 255), black = rgba(0, 0, 0);
  EXPECT_EQ(colour_difference(white, white, 0), 0.0f);
  EXPECT_EQ(colour_difference(black, white, 0), 100.0f);
  EXPECT_EQ(colour_difference(white, black, 0), 100.0f);
  // Without the linear segment black sits at L = -16: the raw distance is
  // the truncated L difference 115 (a and b cancel to below 1).
  EXPECT_FLOAT_EQ(colour_difference(black, white, 1), 115.0f);
  // Alpha is ignored.
  EXPECT_EQ(colour_difference(rgba(10, 20, 30, 0), rgba(10, 20, 30, 255), 1), 0.0f);
  // Two near reds are within the 30 of a zero score; red against blue is far.
  EXPECT_EQ(colour_difference(rgba(200, 20, 30), rgba(190, 0, 0), 0), 0.0f);
  const float red_blue = colour_difference(rgba(200, 20, 30), rgba(20, 60, 180), 0);
  EXPECT_GT(red_blue, 60.0f);
  EXPECT_LE(red_blue, 100.0f);
  // Between 30 and 100 the score is (d - 30) x 1.4285.
  const float raw = colour_difference(rgba(200, 200, 200), rgba(90, 90, 90), 1);
  ASSERT_GT(raw, 30.0f);
  ASSERT_LT(raw, 100.0f);
  EXPECT_FLOAT_EQ(colour_difference(rgba(200, 200, 200), rgba(90, 90, 90), 0), (raw - 30.0f) * 1.4285f);
}

TEST(ColourDifference, PaletteGroupsAndConflicts) {
  struct Case {
    std::uint32_t colour;
    int group;
  };
  const Case cases[] = {
      {rgba(255, 255, 255), 0}, {rgba(0, 0, 0), 3},        {rgba(233, 19, 19), 36}, {rgba(0, 145, 178), 6},
      {rgba(240, 144, 176), 70}, {rgba(200, 192, 136), 71}, {rgba(48, 201, 233), 6},  // index 5 is skipped
  };
  for (const Case& c : cases) EXPECT_EQ(palette_group(c.colour), c.group) << std::hex << c.colour;
  EXPECT_EQ(kit_palette_colour(4), rgba(0, 0, 0));
  EXPECT_EQ(kit_palette_colour(72), 0u);
  // Conflict: replacement, no conflict, and the alternatives.
  EXPECT_EQ(kit_colour_conflict(0, 71, 3, 3, 0), 3);
  EXPECT_EQ(kit_colour_conflict(0, 36, 3, 3, 0), 36);
  EXPECT_EQ(kit_colour_conflict(36, 31, 61, 0, 1), 0);   // alt2 free: taken over alt1
  EXPECT_EQ(kit_colour_conflict(36, 31, 61, 41, 1), 61);  // only alt1 free
  EXPECT_EQ(kit_colour_conflict(36, 31, 41, 43, 1), 66);  // neither: the replacement
  EXPECT_EQ(kit_colour_conflict(99, 31, 0, 0, 1), 31);    // an unknown reference conflicts with nothing
}

TEST_F(KitClash, KitColoursFollowThePatternSets) {
  set_kits(kTeamA, {200, 20, 30}, {240, 240, 240});
  std::uint8_t* kit = team_kit_entry(kTeamA, 1);
  std::uint32_t c = 0;
  ASSERT_EQ(kit_colours(&c, kTeamA, 1, 0, 0), 1);
  EXPECT_EQ(c, rgba(200, 16, 24));  // 5-bit components shifted left by 3
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 3, 0), 0);  // plain shirt: no pattern colour
  kit[45] = 67;
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 3, 0), 1);
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 3, 1), 1);
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 3, 2), 0);
  kit[45] = 75;
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 3, 1), 0);
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 3, 2), 1);
  kit[44] = 33;
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 2, 0), 0);
  kit[44] = 34;
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 2, 0), 1);
  // A premade kit answers types 0, 3 and 5 only.
  kit[kitentry::kPremade] = 1;
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 2, 0), 0);
  EXPECT_EQ(kit_colours(&c, kTeamA, 1, 0, 0), 1);
  EXPECT_EQ(kit_colours(&c, kTeamA, 4, 0, 0), 0);
}

TEST_F(KitClash, ResolutionTable) {
  struct Case {
    const char* name;
    Rgb a_first, a_second, b_first, b_second;
    std::uint8_t team0, team1;
  };
  const Case cases[] = {
      // Black against white tells apart at once: both first kits.
      {"black_white", {20, 20, 20}, {240, 240, 240}, {240, 240, 240}, {20, 20, 20}, 0, 0},
      // Near reds clash: the away side changes into its second kit.
      {"near_reds", {200, 20, 30}, {240, 240, 240}, {190, 0, 0}, {20, 60, 180}, 0, 7},
      // Both first kits and the away second kit clash, the home second kit
      // does not: the home side changes.
      {"home_changes", {200, 20, 30}, {20, 60, 180}, {190, 0, 0}, {200, 20, 30}, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shorts in the shirt colour so they add nothing that tells apart.
    set_kits(kTeamA, c.a_first, c.a_second, c.a_first);
    set_kits(kTeamB, c.b_first, c.b_second, c.b_first);
    reset_kit_choice();
    prepare_match_kits();
    EXPECT_EQ(g_kit_choice.outfield_bits[0], c.team0);
    EXPECT_EQ(g_kit_choice.outfield_bits[1], c.team1);
  }
}

TEST_F(KitClash, ScoresOfTheFourCombinations) {
  set_kits(kTeamA, {200, 20, 30}, {240, 240, 240}, {200, 20, 30});
  set_kits(kTeamB, {190, 0, 0}, {20, 60, 180}, {190, 0, 0});
  EXPECT_EQ(kit_clash_score(0, 0), 0);  // red against red
  EXPECT_GT(kit_clash_score(1, 0), 35);  // red against blue
  EXPECT_GT(kit_clash_score(0, 1), 35);  // white against red
}

TEST_F(KitClash, ATeamPlayingItselfAndPlayModeTen) {
  set_kits(kTeamA, {20, 20, 20}, {240, 240, 240});
  g_match_teams.ids[1] = kTeamA;
  prepare_match_kits();
  EXPECT_EQ(g_kit_choice.outfield_bits[0], 0u);
  EXPECT_EQ(g_kit_choice.outfield_bits[1], 7u);
  EXPECT_EQ(g_kit_choice.goalkeeper_bits[0], 0u);
  EXPECT_EQ(g_kit_choice.goalkeeper_bits[1], kSecondGoalkeeperKit);
  EXPECT_EQ(g_kit_choice.choice[1], 7 | kSecondGoalkeeperKit);
  // Play mode 10 keeps the front end's bytes.
  reset_kit_choice();
  g_match_settings.play_mode = 10;
  g_kit_choice.choice[0] = 0x3f;
  g_kit_choice.choice[1] = 0x00;
  prepare_match_kits();
  EXPECT_EQ(g_kit_choice.choice[0], 0x3f);
  EXPECT_EQ(g_kit_choice.choice[1], 0x00);
  // Other modes outside the career modes keep the choice but add the keepers.
  reset_kit_choice();
  g_match_settings.play_mode = 0;
  g_kit_choice.choice[0] = 0x3f;
  prepare_match_kits();
  EXPECT_EQ(g_kit_choice.outfield_bits[0], 7u);
}

TEST_F(KitClash, GoalkeeperRefereeAndDisplayColours) {
  // Team B's first keeper kit is the colour of team A's shirts: team B's
  // keeper changes; team A's keeper (green) stands out.
  set_kits(kTeamA, {230, 230, 60}, {240, 240, 240}, {20, 20, 20});
  set_kits(kTeamB, {20, 60, 180}, {240, 240, 240}, {240, 240, 240}, {230, 230, 60}, {200, 20, 30});
  prepare_match_kits();
  EXPECT_EQ(g_kit_choice.outfield_bits[0], 0u);
  EXPECT_EQ(g_kit_choice.outfield_bits[1], 0u);
  EXPECT_EQ(g_kit_choice.goalkeeper_bits[0], 0u);
  EXPECT_EQ(g_kit_choice.goalkeeper_bits[1], kSecondGoalkeeperKit);
  // Yellow and blue with white: black is free for the referee (219 and 220
  // are not clubs: no + 4).
  EXPECT_EQ(g_kit_choice.referee_kit, 2);
  EXPECT_EQ(g_kit_choice.display_colours[0], kit_palette_colour(palette_group(rgba(224, 224, 56))));
  EXPECT_EQ(g_kit_choice.display_colours[1], kit_palette_colour(palette_group(rgba(16, 56, 176))));
  // Two black sides send the referee to another colour.
  set_kits(kTeamA, {20, 20, 20}, {20, 20, 20}, {20, 20, 20});
  set_kits(kTeamB, {20, 20, 20}, {20, 20, 20}, {20, 20, 20});
  prepare_match_kits();
  EXPECT_NE(g_kit_choice.referee_kit, 2);
  EXPECT_LT(g_kit_choice.referee_kit, 4);
}

}  // namespace
