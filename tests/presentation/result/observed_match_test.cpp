// The statistics pages of a whole computer-against-computer match show what
// the match observer counted for the same seed, the table that kvmatch prints
// for the observer's plain options (`kvmatch --seed S --teams 95,30
// --positions 0 --styles 0 --clock 0`, and `--rate 50 --minutes 5`): the pages are
// opened as the result flow opens them and their texts are read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "match/core/event_capture.h"
#include "match/core/match_state.h"
#include "match/core/team_data.h"
#include "match/harness/match_observer.h"
#include "match/harness/seed_scan.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"
#include "presentation/result/result_flow.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"

namespace {

// Lines of the team statistics page (the report's team figures).
constexpr int kShotsLine = 0;
constexpr int kFoulsLine = 5;
constexpr int kPossessionLine = 9;
constexpr int kScorersAndCardsPages[2] = {2, 3};

std::string cell(int line, int column) { return result_display_string(kResultPageSet, page_grid_part(line, column)); }
int figure_column(int side) { return side ? 3 : 1; }
int name_column(int side) { return side ? 4 : 0; }

// Every line of the open page, scrolled from top to bottom: per side the
// lines that name a player and the figure texts of all lines. A page of
// this kind shows nine lines; each scroll brings one new line in at the
// bottom.
constexpr int kVisibleLines = 9;
struct PageLines {
  int names[2] = {};
  std::string figures[2];
};
PageLines read_scrolled_page() {
  PageLines out;
  const auto read = [&](int line) {
    for (int side = 0; side < 2; ++side) {
      if (!cell(line, name_column(side)).empty()) ++out.names[side];
      out.figures[side] += " " + cell(line, figure_column(side));
    }
  };
  for (int line = 0; line < kVisibleLines; ++line) read(line);
  while (scroll_stats_page(1)) read(kVisibleLines - 1);
  return out;
}

int minutes_in(const std::string& s) {
  static const std::regex kMinute(R"(\d+'\+?)");
  return static_cast<int>(std::distance(std::sregex_iterator(s.begin(), s.end(), kMinute), std::sregex_iterator()));
}

struct ObservedCase {
  int rate;
  int minutes;
  std::uint32_t seed;
};

class ObservedMatch : public ::testing::TestWithParam<ObservedCase> {
 protected:
  void TearDown() override {
    reset_result_records();
    reset_match_state();
  }
};

TEST_P(ObservedMatch, TheStatisticsPagesShowWhatTheObserverCounted) {
  kvtest::ObserverOptions o;
  o.seed = GetParam().seed;
  o.rate = GetParam().rate;
  o.minutes = GetParam().minutes;
  o.team_ability[0] = 95;  // a match with goals, shots and fouls on both sides
  o.team_ability[1] = 30;
  // At 60 Hz the pages must show goals and fouls: the test takes the first
  // seed from the case's whose match brings both (its world is the one the
  // pages read).
  kvtest::MatchReport observed;
  const bool needs_goals_and_fouls = GetParam().rate == 60;
  const kvtest::SeedScan scan = kvtest::find_seed(
      GetParam().seed, needs_goals_and_fouls ? 10 : 1, GetParam().rate, "a match with goals and fouls",
      [&](std::uint32_t seed) {
        o.seed = seed;
        observed = kvtest::observe_match(o);
        if (!needs_goals_and_fouls) return true;
        int goals = 0, fouls = 0;
        for (const kvtest::TeamCounts& t : observed.teams) goals += t.goals, fouls += t.fouls;
        return goals > 0 && fouls > 0;
      });
  ASSERT_TRUE(scan.found) << scan.failure();
  SCOPED_TRACE(testing::Message() << "seed " << scan.seed);
  ASSERT_TRUE(observed.ended);
  // The observed match's squads carry no names; the cards page names the
  // player of each card, so every squad player gets one to show.
  for (int side = 0; side < 2; ++side)
    for (int slot = 0; slot < kSquadSize; ++slot)
      std::snprintf(g_team_data.squads[side][slot].name, sizeof g_team_data.squads[side][slot].name, "Side %d No %d",
                    side, slot);
  reset_result_records();
  end_match_statistics();  // as the result screens' set-up does first
  ASSERT_EQ(build_match_summary(), 0);
  build_match_report();
  build_player_blocks();

  int goals = 0, fouls = 0;
  open_stats_page(0);
  for (int side = 0; side < 2; ++side) {
    const kvtest::TeamCounts& t = observed.teams[side];
    goals += t.goals;
    fouls += t.fouls;
    EXPECT_EQ(g_match_summary.team_line[side][0], t.goals) << side;
    EXPECT_EQ(cell(kShotsLine, figure_column(side)), std::to_string(t.shots)) << side;
    EXPECT_EQ(cell(kFoulsLine, figure_column(side)), std::to_string(t.fouls)) << side;
  }
  const std::string own = cell(kPossessionLine, 1), other = cell(kPossessionLine, 3);
  ASSERT_FALSE(own.empty());
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(std::stoi(own) + std::stoi(other), 100);
  close_stats_page(-1);

  // The scorers page lists every goal but the own goals; the cards page
  // every card the referee showed (a second caution is his yellow and his
  // red, as the observer counts it).
  for (int page : kScorersAndCardsPages) {
    if (!stats_page_available(page)) {
      for (int side = 0; side < 2; ++side)
        EXPECT_EQ(page == 2 ? observed.teams[side].goals - observed.teams[side].own_goals
                            : observed.teams[side].yellow_cards + observed.teams[side].red_cards,
                  0)
            << "page " << page << " not offered";
      continue;
    }
    open_stats_page(page);
    const PageLines lines = read_scrolled_page();
    close_stats_page(-1);
    for (int side = 0; side < 2; ++side) {
      const kvtest::TeamCounts& t = observed.teams[side];
      if (page == 2) {
        EXPECT_EQ(minutes_in(lines.figures[side]), t.goals - t.own_goals) << side << lines.figures[side];
      } else {
        EXPECT_EQ(lines.names[side], t.yellow_cards + t.red_cards) << side;
      }
    }
  }
  if (needs_goals_and_fouls) {
    EXPECT_GT(goals, 0);  // the pages counted what the scan found
    EXPECT_GT(fouls, 0);
  }
}

// Seed 14's five minutes at 50 Hz hold a shot cut short by its shooter's
// foul, which the pages once left out together with the foul; seed 10's a
// shot whose foul came only after the shot had reached the log, which the
// counters once took back while the pages kept it.
INSTANTIATE_TEST_SUITE_P(BothRates, ObservedMatch,
                         ::testing::Values(ObservedCase{60, 10, 3}, ObservedCase{50, 5, 1}, ObservedCase{50, 5, 14},
                                           ObservedCase{50, 5, 10}),
                         [](const auto& info) {
                           const std::string seed = info.param.seed == 1 ? "" : "Seed" + std::to_string(info.param.seed);
                           return std::to_string(info.param.rate) + "Hz" + seed;
                         });

}  // namespace
