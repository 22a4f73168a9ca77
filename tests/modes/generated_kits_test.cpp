// The generated clubs' kits as the match's kit clash rule sees them: a club
// against itself, one side in its second kit, is told apart with a clear
// margin (the rule puts both sides in their first kits only above 35).
#include <gtest/gtest.h>

#include "boot_fixture.h"
#include "match/core/team_data.h"
#include "modes/kit_clash.h"
#include "modes/team_records.h"

namespace {

using GeneratedKits = kvtest::BootedGame;

constexpr int kClearMargin = 50;

TEST_F(GeneratedKits, EveryClubsSecondKitStandsOutFromItsFirst) {
  ASSERT_GT(boot(), 0);
  int worst = 100;
  for (TeamId club = kFirstClub; club <= kLastClub; ++club) {
    reset_match_teams();
    g_match_teams.ids[0] = club;
    g_match_teams.ids[1] = club;
    // Team 0 in its first kit, team 1 in its second.
    const int score = kit_clash_score(1, 0);
    EXPECT_GE(score, kClearMargin) << "club " << club;
    worst = std::min(worst, score);
    // The first kits of the two sides are one kit: no way to tell them apart.
    EXPECT_LT(kit_clash_score(0, 0), 10) << "club " << club;
  }
  RecordProperty("worst_second_kit_score", worst);
}

}  // namespace
