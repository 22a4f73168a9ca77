// The post-match summary and the report record built from a match whose
// statistics log is written here cell by cell: goals (with an own goal and
// a stoppage-time goal), cards (with a second caution) and substitutions.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "match/core/event_log.h"
#include "match/core/match_state.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/team_data.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"

namespace {

constexpr std::uint8_t kStoppage = 0x80;

class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_match_state();
    g_match_summary = MatchSummary{};
    g_match_report = MatchReportRecord{};
    for (int team = 0; team < 2; ++team)
      for (int slot = 0; slot < 16; ++slot) set_lineup_index(team, slot, static_cast<std::uint8_t>(slot));
  }
  void TearDown() override { reset_match_state(); }

  void cell(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    MatchStatsRecord& st = g_match_statistics.stats;
    std::uint8_t* p = &st.log[static_cast<std::size_t>(st.log_length) * 4];
    p[0] = a, p[1] = b, p[2] = c, p[3] = d;
    ++st.log_length;
  }
  // A goal of team t by slot s (own: into his own goal, counting for the
  // other team), the minute byte and the assisting slot.
  void goal(int t, int s, std::uint8_t minute, std::uint8_t assist = 255, bool own = false) {
    const int credited = own ? t ^ 1 : t;
    SideMatchRecord& r = side_match_record(credited);
    ++r.goals;
    score[credited]++;
    cell(own ? 16 : 12, player_code(t, s), minute, assist);
    cell(static_cast<std::uint8_t>(score[0]), static_cast<std::uint8_t>(score[1]), 0, 0);
  }
  // A card: detail 0x82 a caution, 0x86 a second caution, 0x08 a sending-off.
  void card(int t, int s, std::uint8_t minute, std::uint8_t detail) {
    SideMatchRecord& r = side_match_record(t);
    if (detail & 0x02) ++r.yellow_cards;
    if (detail & 0x0c) ++r.red_cards;
    cell(3, player_code(t, s), minute, detail);
  }
  int score[2] = {};
};

TEST_F(SummaryTest, ScorersListGoalsInOrderAndAnOwnGoalNamesNoScorer) {
  goal(0, 9, 12, 7);
  goal(1, 4, 20, 255, /*own=*/true);  // side 1's player 4 into his own goal: side 0 scores
  goal(1, 10, 33);
  goal(0, 9, 47 | kStoppage);         // first-half stoppage time
  goal(0, 8, 80);
  ASSERT_EQ(build_match_summary(), 0);
  const MatchSummary& s = g_match_summary;
  EXPECT_EQ(s.team_line[0][0], 4);
  EXPECT_EQ(s.team_line[1][0], 1);
  ASSERT_EQ(s.scorers[0].count, 2);
  EXPECT_EQ(s.scorers[0].entries[0].slot, 9);
  EXPECT_EQ(s.scorers[0].entries[0].goals, 2);
  EXPECT_EQ(s.scorers[0].entries[0].minutes[0], 12);
  EXPECT_EQ(s.scorers[0].entries[0].minutes[1], 47 | kStoppage);
  EXPECT_EQ(s.scorers[0].entries[1].slot, 8);
  ASSERT_EQ(s.scorers[1].count, 1);
  EXPECT_EQ(s.scorers[1].entries[0].slot, 10);
  // The goal list: five goals in minute order, the stoppage goal in slice 2.
  ASSERT_EQ(s.goal_total, 5);
  EXPECT_EQ(s.goal_moves[1].minute, 20);
  EXPECT_EQ(s.goal_moves[1].side, 0);  // the own goal counts for side 0
  EXPECT_EQ(s.goal_moves[1].goal_code, 0);
  EXPECT_EQ(s.goal_moves[0].assistant, 7);
  EXPECT_EQ(s.goal_moves[0].goal_code, 1);
  EXPECT_EQ(s.slice_entry_count[0][2], 1);
  EXPECT_EQ(s.slice_entries[0][2][0].goal_number, 3);
  EXPECT_EQ(goal_minute_slice(47 | kStoppage), 2);
  EXPECT_EQ(goal_minute_slice(125), 7);  // kept inside the eight slices
}

TEST_F(SummaryTest, ASecondCautionGivesTwoEntriesAtItsMinute) {
  card(0, 5, 30, 0x82);
  card(0, 5, 70, 0x86);
  card(1, 2, 88, 0x08);
  build_match_summary();
  const MatchSummary& s = g_match_summary;
  ASSERT_EQ(s.booking_count[0], 3);
  EXPECT_EQ(s.bookings[0][0].code, kCardCaution);
  EXPECT_EQ(s.bookings[0][0].minute, 30);
  EXPECT_EQ(s.bookings[0][1].code, kCardSecondCaution);
  EXPECT_EQ(s.bookings[0][2].code, kCardSendingOff);
  EXPECT_EQ(s.bookings[0][2].minute, 70);
  EXPECT_EQ(s.bookings[0][2].slot, 5);
  ASSERT_EQ(s.booking_count[1], 1);
  EXPECT_EQ(s.bookings[1][0].code, kCardSendingOff);
}

TEST_F(SummaryTest, BuiltOnceUntilFreed) {
  goal(0, 9, 12);
  EXPECT_EQ(build_match_summary(), 0);
  goal(0, 9, 14);
  EXPECT_EQ(build_match_summary(), 1);
  EXPECT_EQ(g_match_summary.team_line[0][0], 1);
  EXPECT_EQ(free_match_summary(), 0);
  EXPECT_EQ(free_match_summary(), 1);
}

TEST_F(SummaryTest, ReportNarrowsScorersAndSumsItsBytes) {
  for (int g = 0; g < 12; ++g) goal(1, 9, static_cast<std::uint8_t>(5 + g));
  build_match_summary();
  const std::uint32_t sum = build_match_report();
  const MatchReportRecord& r = g_match_report;
  ASSERT_EQ(r.scorer_count[1], 1);
  EXPECT_EQ(r.scorer_goals[1][0], 10);
  EXPECT_EQ(r.goal_minutes[1][0][9], 14);
  std::uint8_t bytes[kReportRecordBytes];
  report_record_bytes(r, bytes);
  EXPECT_EQ(sum, std::accumulate(bytes, bytes + kReportRecordBytes, 0u));
  EXPECT_EQ(r.byte_sum, sum);
}

TEST(EvaluationComments, CodesMapThroughTheTable) {
  EXPECT_EQ(evaluation_comment_index(6), 69);
  EXPECT_EQ(evaluation_comment_index(20), 0);
  EXPECT_EQ(evaluation_comment_index(31), 7);
  EXPECT_EQ(evaluation_comment_index(72), 45);
  EXPECT_EQ(evaluation_comment_index(88), 10);
  EXPECT_EQ(evaluation_comment_index(111), 42);
  EXPECT_EQ(evaluation_comment_index(112), 0);
}

TEST(GoalSteps, MissingPositionsCutTheBuildUp) {
  GoalMove m;
  m.steps = 3;
  for (auto& st : m.step)
    for (auto& p : st.points) p[0] = p[1] = 100.0f;
  m.step[2].codes[1] = 127;  // a last step without a player goes
  m.step[1].points[2][0] = -1.0f;  // a missing C: B becomes C, the list ends after it
  m.step[1].codes[3] = 1;
  trim_goal_steps(m);
  EXPECT_EQ(m.steps, 2);
  EXPECT_EQ(m.step[1].points[1][0], -1.0f);
  EXPECT_EQ(m.step[1].codes[3], 0);
  m.step[0].points[0][0] = -5.0f;  // a missing A ends the list before it
  trim_goal_steps(m);
  EXPECT_EQ(m.steps, 0);
}

TEST(RankLevels, CodesSpreadOverTheNonZeroCells) {
  std::int32_t v[48] = {};
  for (int i = 0; i < 10; ++i) v[i] = 100 - i;
  std::uint8_t out[48];
  rank_levels(v, out);
  const std::uint8_t expected[10] = {4, 4, 4, 3, 3, 2, 2, 2, 1, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  for (int i = 10; i < 48; ++i) EXPECT_EQ(out[i], 0) << i;
  std::int32_t one[48] = {};
  one[17] = 3;
  rank_levels(one, out);
  EXPECT_EQ(out[17], 4);
  EXPECT_EQ(out[0], 0);
  // Equal values share the code of their first sorted place.
  std::int32_t tie[48] = {};
  tie[0] = tie[1] = tie[2] = tie[3] = 5;
  rank_levels(tie, out);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], 4);
}

TEST(PlayerBlocks, FieldsReadBackWhatWasPacked) {
  g_match_summary = MatchSummary{};
  MatchSummary& s = g_match_summary;
  s.summary_built = true;
  s.report_count[0] = 1;
  PlayerReport& r = s.reports[0][0];
  r.slot = 3;
  r.rating = 13;
  r.rating_counter = 1;
  for (int j = 0; j < kReportStatistics; ++j) r.statistics[j] = static_cast<std::uint8_t>(j + 1);
  r.statistics[2] = 90;
  r.statistics[26] = 2;  // two cautions
  r.statistics[25] = 1;  // and the sending-off
  build_player_blocks();
  const PlayerBlock& b = g_player_blocks.blocks[0][0];
  EXPECT_EQ(g_player_blocks.player_count[0], 1);
  EXPECT_EQ(block_rating_code(b), 13);
  EXPECT_EQ(block_minutes(b), 90);
  EXPECT_EQ(block_card_code(b), 1);  // a second caution shows as such
  EXPECT_EQ(block_statistic(b, 11), 12u);
  EXPECT_EQ(block_statistic(b, 24), 25u & 0xf);
  EXPECT_EQ(b.kind_statistics[0], 200);  // no kind block
  r.rating_counter = 0;
  build_player_blocks();
  EXPECT_EQ(block_rating_code(g_player_blocks.blocks[0][0]), kNoRatingCode);
  g_match_summary = MatchSummary{};
}

}  // namespace
