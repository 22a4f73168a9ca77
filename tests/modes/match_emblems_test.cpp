// The match's emblem set: its build steps, the sides it fills and its
// release.
#include "modes/match_emblems.h"

#include <gtest/gtest.h>

#include "core/memory_area.h"
#include "modes/team_records.h"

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

}  // namespace
