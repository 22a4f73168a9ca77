// The players' condition icons: which icon a player shows, and the
// generated HUD sheet holding a distinct picture in every cell the game
// reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "match/core/team_data.h"
#include "presentation/pause/condition_icons.h"
#include "writers/demo_ui2d.h"

namespace {

// Checks how a player's form, injury, absent and missing fields select an icon number, and that
// the generated sheet has a picture for each number. The first test runs a table of players
// through the selection and tries numbers outside the range. The second looks up each icon's texel
// rectangle and reads those pixels from the sheet.
TEST(ConditionIcons, ThePlayersStateChoosesTheIcon) {
  struct Case {
    std::int8_t form;
    std::uint8_t injury_class, injury_level, absent, missing;
    int icon;
  };
  // With form 1, injury level 2 gives icon 6 but level 1 leaves the form's icon 1. Absent gives 10
  // even for a player whose injury class is 2.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},   {2, 0, 0, 0, 0, 2},  {4, 0, 0, 0, 0, 4},  {9, 0, 0, 0, 0, 4},  // beyond the five: the last
      {-3, 0, 0, 0, 0, 0},  {1, 0, 2, 0, 0, 6},  {1, 0, 1, 0, 0, 1},  {3, 1, 0, 0, 0, 11},
      {3, 2, 2, 0, 0, 12},  {3, 2, 0, 1, 0, 10}, {3, 0, 0, 0, 1, 10},
  };
  for (const Case& c : cases) {
    SquadPlayer p;
    p.form = c.form;
    p.injury_class = c.injury_class;
    p.injury_level = c.injury_level;
    p.absent = c.absent;
    p.missing = c.missing;
    EXPECT_EQ(condition_icon_of(p), c.icon) << int(c.form) << " " << int(c.injury_class) << " " << int(c.injury_level)
                                            << " " << int(c.absent) << int(c.missing);
  }
  std::int16_t uv[4];
  // Valid numbers run from 0 to kConditionIcons - 1, so these two are the nearest on either side.
  EXPECT_FALSE(condition_icon_texels(-1, uv));
  EXPECT_FALSE(condition_icon_texels(kConditionIcons, uv));
  EXPECT_FALSE(set_condition_icon(nullptr, 3));
}

TEST(ConditionIcons, TheGeneratedSheetHoldsEveryIconApart) {
  constexpr int kSide = 256;
  const std::vector<std::uint8_t> px = writers::demo_hud_sheet();
  ASSERT_EQ(px.size(), static_cast<std::size_t>(kSide * kSide * 4));
  std::set<std::vector<std::uint8_t>> seen;
  for (int icon = 0; icon < kConditionIcons; ++icon) {
    std::int16_t uv[4];
    ASSERT_TRUE(condition_icon_texels(icon, uv));
    // Asserted before the pixel loops, since a rectangle past the edge would index outside px.
    ASSERT_TRUE(uv[0] >= 0 && uv[1] >= 0 && uv[0] + uv[2] <= kSide && uv[1] + uv[3] <= kSide);
    std::vector<std::uint8_t> cell;
    int opaque = 0;
    for (int y = uv[1]; y < uv[1] + uv[3]; ++y)
      for (int x = uv[0]; x < uv[0] + uv[2]; ++x) {
        const std::uint8_t* p = &px[static_cast<std::size_t>((y * kSide + x) * 4)];
        cell.insert(cell.end(), p, p + 4);
        // Byte 3 is the alpha; more than half of the cell's texels must pass 64.
        opaque += p[3] > 64;
      }
    EXPECT_GT(opaque, uv[2] * uv[3] / 2) << "icon " << icon << " holds a picture";
    // insert reports false when an earlier icon had exactly the same bytes.
    EXPECT_TRUE(seen.insert(cell).second) << "icon " << icon << " looks like another";
    // The texels round the cell stay clear, so no neighbour bleeds in.
    for (int x = uv[0]; x < uv[0] + uv[2]; ++x) {
      EXPECT_EQ(px[static_cast<std::size_t>(((uv[1] - 1) * kSide + x) * 4 + 3)], 0) << "above icon " << icon;
      EXPECT_EQ(px[static_cast<std::size_t>(((uv[1] + uv[3]) * kSide + x) * 4 + 3)], 0) << "below icon " << icon;
    }
  }
}

}  // namespace
