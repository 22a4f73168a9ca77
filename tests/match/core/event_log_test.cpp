#include <gtest/gtest.h>

#include <vector>

#include "match/core/event_log.h"
#include "match/core/match_ratings.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/harness/match_harness.h"
#include "statistics_entries.h"

namespace {

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    setup_match_players();
    init_player_match_records();
  }
  static MatchEvent entry(int team, int slot, int code, int category, int minute, int aux = 255) {
    return kvtest::match_event(team, slot, code, category, minute, 0.0f, 0.0f, aux);
  }
  // Writes the entries into the ring from index first on and logs them as one
  // batch, the score standing at goals0 : goals1.
  static void log_batch(int first, const std::vector<MatchEvent>& entries, int goals0, int goals1) {
    for (std::size_t k = 0; k < entries.size(); ++k)
      g_match_statistics.ring[(first + static_cast<int>(k)) % kEventRingSize] = entries[k];
    side_match_record(0).goals = static_cast<std::int16_t>(goals0);
    side_match_record(1).goals = static_cast<std::int16_t>(goals1);
    write_log_records(first, (first + static_cast<int>(entries.size())) % kEventRingSize);
  }
  static std::vector<int> cell(int k) {
    const std::uint8_t* c = &g_match_statistics.stats.log[static_cast<std::size_t>(k) * 4];
    return {c[0], c[1], c[2], c[3]};
  }
};

TEST_F(EventLogTest, PlainRecordsOfABatchAndTheirLookups) {
  // A pass, a header (code 24, not a shot) straight before the goal, the goal
  // of code 33 with its assister.
  log_batch(0, {entry(0, 7, 0, 1, 19), entry(0, 8, 24, 12, 20), entry(0, 9, 33, 7, 20, 8)}, 1, 0);
  // A batch across the ring's end: an own goal by team 1, a yellow card, a
  // red card given in a category-22 situation, a category-16 event, code 44.
  log_batch(98, {entry(1, 2, 34, 0, 30), entry(1, 4, 39, 0, 31), entry(1, 5, 37, 22, 33), entry(0, 3, 5, 16, 40),
                 entry(0, 6, 44, 0, 41)},
            2, 0);
  const std::vector<std::vector<int>> expected = {
      {10, 8, 20, 0},   {12, 9, 20, 8},      {1, 0, 0, 0},       {16, 0x82, 30, 255}, {2, 0, 0, 0},
      {3, 0x84, 31, 0x82}, {27, 0x85, 33, 0x08}, {4, 3, 40, 0}, {1, 6, 41, 0}};
  ASSERT_EQ(g_match_statistics.stats.log_length, expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(cell(static_cast<int>(k)), expected[k]) << k;
  EXPECT_EQ(cell(9), (std::vector<int>{0, 0, 0, 0}));

  const GoalRecord first = goal_record(0, 1);
  EXPECT_EQ(first.score[0], 1);
  EXPECT_EQ(first.scorer_slot, 9);
  EXPECT_EQ(first.assist_slot, 8);
  EXPECT_EQ(first.minute, 20);
  EXPECT_EQ(first.own_goal, 0);
  const GoalRecord own = goal_record(0, 2);  // team 1's own goal counts for team 0
  EXPECT_EQ(own.score[0], 2);
  EXPECT_EQ(own.scorer_slot, 2);
  EXPECT_EQ(own.assist_slot, 255);
  EXPECT_EQ(own.own_goal, 1);
  EXPECT_EQ(goal_record(1, 1).minute, 0);  // none
  EXPECT_EQ(goal_record(0, 3).scorer_slot, 0);

  EXPECT_EQ(card_record(1, 1).slot, 4);
  EXPECT_EQ(card_record(1, 1).kind, 39);
  EXPECT_EQ(card_record(1, 1).minute, 31);
  EXPECT_EQ(card_record(1, 2).slot, 5);
  EXPECT_EQ(card_record(1, 2).kind, 37);
  EXPECT_EQ(card_record(1, 3).kind, 0);
  EXPECT_EQ(card_record(0, 1).kind, 0);
}

TEST_F(EventLogTest, RecordLengthsAndTheBoundedLog) {
  EXPECT_EQ(log_record_cells(3, 0x86), 1);
  EXPECT_EQ(log_record_cells(11, 9), 2);
  EXPECT_EQ(log_record_cells(16, 255), 2);
  EXPECT_EQ(log_record_cells(17, 3), 4);
  EXPECT_EQ(log_record_cells(26, 0), 1);
  // A two-cell record begun at cell 1117 ends at cell 1118; the log is then
  // full and the last cell stays zero.
  g_match_statistics.stats.log_length = kLogRecordRoom;
  log_batch(0, {entry(0, 9, 31, 7, 50), entry(0, 2, 44, 0, 51)}, 1, 0);
  EXPECT_EQ(g_match_statistics.stats.log_length, kLogCells - 1);
  EXPECT_EQ(cell(kLogRecordRoom)[0], 13);
  EXPECT_EQ(cell(kLogCells - 1), (std::vector<int>{0, 0, 0, 0}));
  log_batch(2, {entry(0, 2, 44, 0, 52)}, 1, 0);
  EXPECT_EQ(g_match_statistics.stats.log_length, kLogCells - 1);
  // Ring indexes outside the ring write nothing.
  g_match_statistics.stats.log_length = 0;
  write_log_records(100, 3);
  write_log_records(0, -1);
  EXPECT_EQ(g_match_statistics.stats.log_length, 0);
}

TEST_F(EventLogTest, ScoredFirstAndGoalImportance) {
  EXPECT_EQ(scored_first(0), 0);  // no goals
  // Team 0 scores in minute 5: its first goal from level.
  log_batch(0, {entry(0, 9, 31, 7, 5)}, 1, 0);
  EXPECT_EQ(goal_importance(0, false), 4);
  EXPECT_EQ(scored_first(0), 1);
  EXPECT_EQ(scored_first(1), 0);
  // Team 1 equalises in minute 20.
  log_batch(1, {entry(1, 10, 31, 7, 20)}, 1, 1);
  EXPECT_EQ(goal_importance(1, false), 1);
  EXPECT_EQ(scored_first(0), 1);
  EXPECT_EQ(scored_first(1), 0);
  // Team 0 leads again: level before, its latest goal at a higher total.
  log_batch(2, {entry(0, 9, 32, 7, 60)}, 2, 1);
  EXPECT_EQ(goal_importance(0, false), 6);
  // Before its record is logged the team's latest goal counts as total 0.
  side_match_record(0).goals = 3;
  EXPECT_EQ(goal_importance(0, false), 3);  // a lead extended
  side_match_record(0).goals = 2;
  side_match_record(1).goals = 2;
  EXPECT_EQ(goal_importance(1, false), 1);
  side_match_record(1).goals = 1;
  side_match_record(0).goals = 3;
  EXPECT_EQ(goal_importance(1, false), 0);  // still behind
  // Scored later than the other team's first goal.
  g_match_statistics.stats.log_length = 0;
  g_match_statistics.stats.log[0] = 0;
  log_batch(3, {entry(1, 10, 31, 7, 10)}, 0, 1);
  log_batch(4, {entry(0, 9, 31, 7, 50)}, 1, 1);
  EXPECT_EQ(scored_first(0), 0);
  EXPECT_EQ(scored_first(1), 1);
  // A level score reached without the team's first goal: 5 when the other
  // team's latest goal came at a total at least the team's latest (missing).
  side_match_record(0).goals = 2;
  side_match_record(1).goals = 1;
  EXPECT_EQ(goal_importance(0, false), 5);
}

TEST_F(EventLogTest, TeamCodesAndLineNibbles) {
  match_stat_set(0, 9, 73);
  match_stat_set(0, 4, 75);
  match_stat_set(1, 9, 73);
  match_stat_set(0, 20, 73);  // no line-up index: nothing
  EXPECT_EQ(match_stat_get(0, 20), 0);
  mark_team_codes(0);
  EXPECT_EQ(match_stat_get(0, 9), 74);
  EXPECT_EQ(match_stat_get(0, 4), 75);
  EXPECT_EQ(match_stat_get(1, 9), 73);

  for (std::uint8_t& nib : g_match_statistics.stats.line_nibbles) nib = 0;  // the harness roles are all 0
  set_player_line(1, 3, 0);
  set_player_line(0, 3, 2);
  EXPECT_EQ(player_line(1, 3), 0);
  EXPECT_EQ(player_kept_goal(1, 3), 1);
  set_player_line(1, 3, 3);  // the kept-goal bit stays
  EXPECT_EQ(player_line(1, 3), 3);
  EXPECT_EQ(player_kept_goal(1, 3), 1);
  EXPECT_EQ(player_line(0, 3), 2);
  EXPECT_EQ(player_kept_goal(0, 3), 0);
  EXPECT_EQ(player_line(0, 20), 0);
  g_match_statistics.stats.points[0][lineup_index(0, 9)] = -40;
  EXPECT_EQ(player_performance_points(0, 9), -40);
  EXPECT_EQ(player_performance_points(0, 20), 0);
}

}  // namespace

namespace {

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    setup_match_players();
    init_player_match_records();
  }
  static void capture(int team, int slot, int code, int category, float x = 0.0f, std::uint32_t frame = 0, int minute = 10) {
    ASSERT_TRUE(push_match_event(kvtest::match_event(team, slot, code, category, minute, x, 0.0f, 255, frame)));
    note_new_match_event();
  }
  static const StatsCursor& cur() { return g_match_statistics.stats.cursor; }
};

TEST_F(BatchTest, AFoulClosesTheBatchWithItAndThePhasesRunOnePerFrame) {
  capture(0, 5, 0, 1, 100.0f);
  capture(0, 6, 0, 1, 2000.0f);
  capture(0, 7, 0, 13, 3000.0f);
  EXPECT_EQ(cur().pending, 3);
  EXPECT_EQ(cur().batch_phase, 0);
  capture(1, 4, 40, 0);  // a foul by the other team, included
  EXPECT_EQ(cur().batch_first, 0);
  EXPECT_EQ(cur().batch_end, 4);
  EXPECT_EQ(cur().batch_start, 4);
  EXPECT_EQ(cur().pending, 0);
  EXPECT_EQ(cur().batch_phase, 1);
  for (int phase = 1; phase <= 5; ++phase) {
    EXPECT_EQ(cur().batch_phase, phase);
    step_match_stats();
  }
  EXPECT_EQ(cur().batch_phase, 0);
  for (int k = 0; k < 3; ++k) step_match_stats();  // the stepper catches up
  EXPECT_EQ(cur().stepper_cursor, 4);
  EXPECT_EQ(player_slice_count(0, 0, 5, 0, 10), 1);  // one pass played
  EXPECT_EQ(player_slice_count(1, 0, 7, 0, 10), 1);  // one carry started
  // The foul record, and the pass evaluation of the batch.
  EXPECT_EQ(g_match_statistics.stats.log[0], 3);
  EXPECT_EQ(g_match_statistics.stats.log[1], player_code(1, 4));
  EXPECT_EQ(g_match_statistics.stats.log[3], 0x81);
  EXPECT_GT(g_match_statistics.stats.points[0][lineup_index(0, 5)], 0);
  // The next batch starts at the following entry with its team.
  capture(1, 2, 0, 13);
  EXPECT_EQ(cur().batch_team, 1);
  EXPECT_EQ(cur().pending, 1);
}

TEST_F(BatchTest, TeamChangesBackPassesAndNinetyPendingEntries) {
  capture(0, 5, 0, 13, 100.0f);
  capture(1, 3, 0, 8);  // category 8 does not end a batch
  EXPECT_EQ(cur().batch_phase, 0);
  capture(1, 3, 0, 13);  // the other team's entry ends it, included
  EXPECT_EQ(cur().batch_end, 3);
  reset_match_stats();
  g_match_statistics.capture = CaptureState{};
  // A backward pass in the own half: q a pass, p a team-mate further back.
  capture(0, 5, 0, 1, -1000.0f);
  capture(0, 6, 0, 13, -2000.0f);
  EXPECT_EQ(cur().batch_end, 2);
  reset_match_stats();
  g_match_statistics.capture = CaptureState{};
  for (int k = 0; k < 90; ++k) capture(0, 5, 0, 13, static_cast<float>(k));
  EXPECT_EQ(cur().batch_first, 0);
  EXPECT_EQ(cur().batch_end, 45);
  EXPECT_EQ(cur().batch_start, 45);
  EXPECT_EQ(cur().pending, 45);
  EXPECT_EQ(cur().batch_team, 0);
}

TEST_F(BatchTest, PassChainsInterceptionsAndRunRecord) {
  MatchStatsRecord& st = g_match_statistics.stats;
  // Team 0 wins the ball (depth third 2, minute 20: slice 1), plays it from
  // slot 1 to 2 to 3, who scores.
  capture(0, 1, 8, 0, 0.0f, 0, 20);
  g_match_statistics.ring[0].aux = 2;
  capture(0, 1, 0, 1, 100.0f, 50, 20);
  capture(0, 2, 0, 1, 4000.0f, 100, 20);
  capture(0, 3, 31, 7, 11000.0f, 200, 21);
  st.cursor.batch_first = 0;
  st.cursor.batch_end = 4;
  EXPECT_EQ(batch_pass_chains(), 1);
  EXPECT_EQ(st.chain_players[kChainBytes - 1], 0x12);  // team 0, slice 1, third 2
  EXPECT_EQ(st.interception_counter, 1);
  ASSERT_EQ(st.chain_length, 4);
  const std::uint8_t chain[4] = {255, player_code(0, 1), player_code(0, 2), player_code(0, 3)};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(st.chain_players[k], chain[k]) << k;
  EXPECT_EQ(st.chain_zones[1], stat_zone(100.0f, 0.0f));
  EXPECT_EQ(st.chain_end, 4);
  EXPECT_EQ(player_match_record(0, 1)->pass_ends[stat_zone(100.0f, 0.0f)], 1);
  EXPECT_EQ(player_match_record(0, 3)->pass_ends[stat_zone(11000.0f, 0.0f)], 0);  // last of the batch
  // The run: three players over 200 frames ending in a goal.
  side_match_record(0).goals = 1;
  EXPECT_EQ(batch_log_records(), 2);
  EXPECT_EQ(batch_run_record(), 3);
  EXPECT_EQ(st.run_count, 1);
  ASSERT_EQ(st.log_length, 4);  // the goal (two cells), then the run
  const std::uint8_t* run = &st.log[8];
  EXPECT_EQ(run[0], 11);
  EXPECT_EQ(run[1], player_code(0, 1));
  EXPECT_EQ(run[2], stat_zone(0.0f, 0.0f));
  EXPECT_EQ(run[3], 200 / 16);
  EXPECT_EQ(run[4], 31);
  EXPECT_EQ(run[5], player_code(0, 3));
  EXPECT_EQ(run[6], 3);
  EXPECT_EQ(run[7], stat_zone(11000.0f, 0.0f));
  // reset_match_stats clears the record and draws a seed of 1..255.
  reset_match_stats();
  EXPECT_EQ(st.log_length, 0);
  EXPECT_EQ(st.run_count, 0);
  EXPECT_GE(st.evaluation_seed, 1);
}

}  // namespace

namespace {

TEST_F(EventLogTest, ShotRecordsWithOutcomeAndBuildUp) {
  auto at = [](int team, int slot, int code, int category, float x, int aux = 255) {
    MatchEvent e = EventLogTest::entry(team, slot, code, category, 30, aux);
    e.x = x;
    e.frame = 500;
    return e;
  };
  // A carry, a pass, a shot off target of code 2 that still goes in.
  log_batch(0, {at(0, 1, 0, 13, 5000.0f), at(0, 2, 0, 1, 8000.0f), at(0, 3, 2, 3, 11000.0f, 0), at(0, 3, 31, 7, 13000.0f)}, 1, 0);
  EXPECT_EQ(g_match_statistics.stats.goal_batch, 1);
  ASSERT_EQ(g_match_statistics.stats.log_length, 8);
  EXPECT_EQ(cell(0), (std::vector<int>{26, 0x80, 30, 5}));  // scored, against team 1's keeper in slot 0
  auto zone = [](float x) {
    const std::uint16_t z = fine_zone_index(x, 0.0f, false);
    return std::vector<int>{z & 0xff, z >> 8};
  };
  const struct {
    int role, player;
    float x;
  } cells[] = {{1, player_code(0, 3), 13000.0f},  // the goal that followed
               {3, player_code(0, 3), 11000.0f},  // the shot
               {10, player_code(0, 2), 8000.0f},  // the pass
               {15, player_code(0, 1), 5000.0f},  // the carry, last of the walk: twice
               {18, player_code(0, 1), 5000.0f}};
  for (int k = 0; k < 5; ++k) {
    const std::vector<int> z = zone(cells[k].x);
    EXPECT_EQ(cell(1 + k), (std::vector<int>{cells[k].role, cells[k].player, z[0], z[1]})) << k;
  }
  EXPECT_EQ(cell(6)[0], 13);  // the goal's own record

  // A shot whose next entry is a foul of the same frame is left out; the
  // foul and the rest of the batch are written.
  g_match_statistics.stats.log_length = 0;
  g_match_statistics.stats.goal_batch = 0;
  log_batch(10, {at(0, 3, 2, 3, 11000.0f, 0), at(1, 4, 40, 0, 0.0f), at(0, 5, 44, 0, 0.0f)}, 1, 0);
  ASSERT_EQ(g_match_statistics.stats.log_length, 2);
  EXPECT_EQ(cell(0), (std::vector<int>{3, player_code(1, 4), 30, 0x81}));
  EXPECT_EQ(cell(1)[0], 1);
  // A shot record is only begun with at most 1107 cells in the log.
  g_match_statistics.stats.log_length = kShotRecordRoom + 1;
  log_batch(20, {at(0, 3, 2, 3, 11000.0f, 0), at(1, 0, 20, 0, 0.0f)}, 1, 0);
  EXPECT_EQ(g_match_statistics.stats.log_length, kShotRecordRoom + 1);
  g_match_statistics.stats.log_length = kShotRecordRoom;
  log_batch(20, {at(0, 3, 2, 3, 11000.0f, 0), at(1, 0, 20, 0, 0.0f)}, 1, 0);
  EXPECT_EQ(g_match_statistics.stats.log_length, kShotRecordRoom + 3);  // header, outcome, the shot
  EXPECT_EQ(cell(kShotRecordRoom)[0], 25);
  EXPECT_EQ(cell(kShotRecordRoom + 1)[0], 17);  // a goal kick followed
}

}  // namespace
