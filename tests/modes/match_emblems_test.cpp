// The match's emblem set: its build steps, the sides it fills and its
// release.
#include "modes/match_emblems.h"

#include <gtest/gtest.h>

#include "core/memory_area.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "modes/emblems.h"
#include "modes/match_officials.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"

namespace {

TEST(MatchEmblems, BuildStepsSidesAndRelease) {
  init_memory_areas();
  reset_match_emblems();
  TeamId* teams = match_team_ids();
  teams[0] = 64;
  teams[1] = static_cast<TeamId>(kNoMatchTeam);
  EXPECT_EQ(build_match_emblems(), 1);
  EXPECT_TRUE(emblem_list_open());
  EXPECT_EQ(g_match_emblems.slots[0].team, 64u);
  EXPECT_EQ(g_match_emblems.slots[0].kind, 2u);
  EXPECT_EQ(g_match_emblems.slots[2].kind, 1u);
  EXPECT_EQ(g_match_emblems.slots[1].team, kNoMatchTeam) << "no away team: its slots stay empty";
  EXPECT_EQ(g_match_emblems.slots[3].team, kNoMatchTeam);
  EXPECT_EQ(side_emblem_image(1, nullptr, nullptr), nullptr);
  // Built again over the list that exists: the first call only notices it.
  reset_emblem_build();
  EXPECT_EQ(build_match_emblems(), 0);
  EXPECT_EQ(build_match_emblems(), 1);
  EXPECT_EQ(release_match_emblems(), 1);
  EXPECT_FALSE(emblem_list_open());
  EXPECT_EQ(g_match_emblems.slots[0].team, kNoMatchTeam);
  reset_match_emblems();
}

TEST(MatchEmblems, SpecialBadgeHandlesAndTheRefereesFlag) {
  init_memory_areas();
  kvtest::reset_match_world();
  reset_match_emblems();
  TeamId* teams = match_team_ids();
  teams[0] = 3;
  teams[1] = static_cast<TeamId>(kNoMatchTeam);
  g_match_settings.officials[0] = 17;
  ASSERT_EQ(build_match_emblems(), 1);
  const MatchEmblems& m = g_match_emblems;
  // No team of the game has a special emblem: slots 4 and 5 stay empty but
  // name the special badge images.
  EXPECT_EQ(m.slots[4].team, kNoMatchTeam);
  EXPECT_EQ(m.slots[5].team, kNoMatchTeam);
  EXPECT_EQ(emblem_slot_handle(4), 0x713eu);
  EXPECT_EQ(emblem_slot_handle(5), 0x713fu);
  // The referee's nation flag in the small kind.
  const std::uint16_t nation = plat::load_u16_le(official_preset(17) + kPresetNation);
  EXPECT_EQ(m.slots[10].team, nation);
  EXPECT_EQ(m.slots[10].kind, 1u);
  for (int slot : {6, 7, 8, 9, 11}) EXPECT_EQ(m.slots[slot].team, kNoMatchTeam) << slot;
  EXPECT_EQ(emblem_slot_image(1), nullptr);
  EXPECT_EQ(emblem_slot_handle(12), 0u);
  // The applied word: 0 applies, 1 asks again.
  set_emblem_apply(0);
  EXPECT_EQ(m.applied, 1);
  set_emblem_apply(1);
  EXPECT_EQ(m.applied, 0);
  release_match_emblems();
  EXPECT_EQ(m.slots[10].team, kNoMatchTeam);
  reset_match_emblems();
  kvtest::reset_match_world();
}

// The scoreboard's emblems at the end of the build: a side without an
// emblem texture of its own shows its special badge image, and a club at
// home gives its large emblem as the club emblem word; applied once.
TEST(MatchEmblems, ScoreboardEmblemsByTextureAndHomeKind) {
  struct Case {
    TeamId home;
    std::uint32_t home_handle, away_handle;
    std::uint32_t images[2];
    std::uint16_t club_word;
  };
  const Case cases[] = {
      {64, 0, 0, {0x713e, 0x713f}, 0},  // a club without textures
      {64, 77, 0, {0, 0x713f}, 77},     // a club with its emblem
      {3, 55, 66, {0, 0}, 0},           // a nation: no club word
      {60, 55, 0, {0, 0x713f}, 0},      // a hidden nation (kind 2)
  };
  init_memory_areas();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home);
    reset_match_emblems();
    TeamId* teams = match_team_ids();
    teams[0] = c.home;
    teams[1] = 5;
    // The build's first call fills the slots over an existing list; the
    // texture handles are set before the scoreboard step runs.
    g_match_emblems.list = create_emblem_list(24);
    ASSERT_EQ(build_match_emblems(), 0);
    g_match_emblems.slots[0] = MatchEmblemSlot{c.home, 2, c.home_handle};
    g_match_emblems.slots[1] = MatchEmblemSlot{5, 2, c.away_handle};
    ASSERT_EQ(build_match_emblems(), 1);
    const MatchEmblems& m = g_match_emblems;
    EXPECT_EQ(m.scoreboard_images[0], c.images[0]);
    EXPECT_EQ(m.scoreboard_images[1], c.images[1]);
    EXPECT_EQ(m.scoreboard_club_emblem, c.club_word);
    EXPECT_EQ(m.applied, 1);
  }
  // Applied already: a new build leaves the scoreboard as it is.
  reset_match_emblems();
  set_emblem_apply(0);
  match_team_ids()[0] = 64;
  ASSERT_EQ(build_match_emblems(), 1);
  EXPECT_EQ(g_match_emblems.scoreboard_images[0], 0u);
  reset_match_emblems();
}

}  // namespace
