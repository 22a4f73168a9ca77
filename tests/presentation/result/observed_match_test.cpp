// The result pages of a whole computer-against-computer match show what the
// match observer (the table of kvmatch) counted for the same seed: the
// figures of the team statistics page, the scorers and the cards all come
// from the statistics the match gathered as it played.
#include <gtest/gtest.h>

#include "match/harness/match_observer.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"

namespace {

// Rows of the team statistics page (the report's team figures).
constexpr int kShotsFigure = 0;
constexpr int kFoulsFigure = 5;

TEST(ObservedMatch, TheStatisticsPagesShowWhatTheObserverCounted) {
  kvtest::ObserverOptions o;
  o.seed = 9;
  o.minutes = 10;
  o.team_ability[0] = 95;  // a match with a goal, shots and fouls on both sides
  o.team_ability[1] = 30;
  const kvtest::MatchReport observed = kvtest::observe_match(o);
  ASSERT_TRUE(observed.ended);
  g_match_summary = MatchSummary{};
  g_match_report = MatchReportRecord{};
  ASSERT_EQ(build_match_summary(), 0);
  build_match_report();
  const MatchSummary& s = g_match_summary;
  const MatchReportRecord& r = g_match_report;
  int goals = 0, fouls = 0;
  for (int side = 0; side < 2; ++side) {
    const kvtest::TeamCounts& t = observed.teams[side];
    goals += t.goals;
    fouls += t.fouls;
    EXPECT_EQ(s.team_line[side][0], t.goals) << side;
    EXPECT_EQ(r.team_figures[kShotsFigure][side], t.shots) << side;
    EXPECT_EQ(r.team_figures[kFoulsFigure][side], t.fouls) << side;
    EXPECT_EQ(r.card_count[side], t.yellow_cards + t.red_cards) << side;
    int scored = 0;
    for (int i = 0; i < r.scorer_count[side]; ++i) scored += r.scorer_goals[side][i];
    EXPECT_LE(scored, t.goals) << side;  // own goals name no scorer
    EXPECT_EQ(s.team_line[side][14] + s.team_line[side ^ 1][14], 100);
  }
  EXPECT_GT(goals, 0);  // the seed's match shows what it should
  EXPECT_GT(fouls, 0);
}

}  // namespace
