#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "match/core/event_log.h"
#include "match/core/match_scores.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/stat_queries.h"
#include "match/harness/match_harness.h"
#include "statistics_entries.h"
#include "match/core/team_data.h"

namespace {

std::uint8_t pc(int team, int slot) { return player_code(team, slot); }

// Fine zone indexes of a few places: the centre spot, a point on the goal
// line of the team's target, and two along the right touch line.
constexpr std::uint16_t kCentre = 150 + 100 * 301;
constexpr std::uint16_t kGoalMouth = 300 + 100 * 301;
constexpr std::uint16_t kWingA = 200 + 0 * 301;
constexpr std::uint16_t kWingB = 250 + 0 * 301;

class StatQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    setup_match_players();
    init_player_match_records();
  }
  static void rec(int a, int b, int c, int d) { kvtest::append_log_cell(a, b, c, d); }
  static void contributor(int role, std::uint8_t player, std::uint16_t zone) {
    rec(static_cast<std::uint8_t>(role), player, zone & 0xff, zone >> 8);
  }
  // A log with fouls, cards, wing and special plays, goals, an own goal and
  // four shot records against team 1's keeper (slot 0).
  static void write_match_log() {
    rec(3, pc(0, 5), 10, 0x80);         // foul
    rec(3, pc(0, 5), 50, 0x82);         // foul and yellow card
    rec(3, pc(0, 5), 60, 0x86);         // second yellow
    rec(27, pc(1, 3), 20, 0x08);        // red card in a category-22 situation
    rec(3, pc(1, 3), 45 | 0x80, 0x10);  // offside in added time of the first half
    rec(6, pc(0, 7), 30, 0);
    rec(7, pc(0, 7), 70, 0);
    rec(8, pc(0, 7), 12, 0);
    rec(9, pc(0, 8), 12, 0);
    rec(10, pc(0, 8), 13, 0);
    // Scored shot of code 20: the keeper's touch after it, the shooter, the
    // pass before; then its goal, assisted by slot 8.
    rec(20, pc(1, 0), 14, 3);
    contributor(13, pc(1, 0), kGoalMouth);
    contributor(2, pc(0, 9), kCentre);
    contributor(10, pc(0, 8), kWingA);
    rec(12, pc(0, 9), 14, 8);
    rec(1, 0, 0, 0);
    // Saved shot on target: the keeper's touch directly before the shooter.
    rec(21, pc(1, 0), 50, 2);
    contributor(13, pc(1, 0), kGoalMouth);
    contributor(4, pc(0, 9), kCentre);
    // Blocked shot off target, the shooter carried the ball before it.
    rec(25, pc(1, 0), 80, 3);
    contributor(16, pc(1, 4), kCentre);
    contributor(3, pc(0, 10), kWingB);
    contributor(15, pc(0, 10), kWingA);
    rec(16, pc(1, 2), 85, 255);
    rec(2, 0, 0, 0);
    rec(4, pc(1, 0), 86, 0);
    rec(5, pc(1, 0), 87, 0);
    // Off target: a player after the shot (role 0) in an event-code-23
    // entry, then the shooter and his long pass.
    rec(22, pc(1, 0), 88, 4);
    contributor(0, pc(1, 5), kWingA);
    contributor(14, pc(1, 5), kWingB);
    contributor(5, pc(0, 6), kCentre);
    contributor(11, pc(0, 6), kWingB);
  }
};

TEST_F(StatQueriesTest, SumsOfEachMemberByPlayerTeamAndPeriod) {
  write_match_log();
  g_team_data.squads[0][9].season_goals = 5;
  g_team_data.squads[0][9].season_counts[1] = 2;
  g_team_data.squads[0][20].season_goals = 9;  // never on the pitch
  const struct {
    int member, team, slot;
    std::uint32_t type;
    int selector, expected;
  } cases[] = {
      {kFoulSum, 0, 5, 0x3000000, 10, 3},  {kFoulSum, 0, 5, 0x3000001, 10, 3},  {kFoulSum, 0, 5, 0x3000002, 10, 0},
      {kFoulSum, 1, 3, 0x3000003, 10, 1},  {kFoulSum, 1, 3, 0x3000003, 8, 1},   {kFoulSum, 1, 3, 0x3000003, 9, 0},
      {kFoulSum, 2, 255, 0x3000000, 10, 4},  // the red card of code 27 is no foul record
      {kFoulSum, 0, 5, 0x3000000, 0, 1},   {kFoulSum, 0, 5, 0x3000000, 3, 1},   {kFoulSum, 0, 5, 0x3000000, 4, 1},
      {kCardSum, 0, 5, 0x4000000, 10, 2},  {kCardSum, 0, 5, 0x4000001, 10, 1},  {kCardSum, 2, 255, 0x4000001, 10, 2},
      {kWingSum, 0, 7, 0x6000000, 10, 2},  {kWingSum, 0, 7, 0x6000001, 10, 1},  {kWingSum, 0, 7, 0x6000002, 8, 0},
      {kSpecialSum, 0, 7, 0x5000002, 10, 1}, {kSpecialSum, 0, 8, 0x5000004, 10, 1},
      {kSpecialSum, 0, 8, 0x5000001, 10, 1}, {kSpecialSum, 0, 9, 0x5000003, 10, 1},
      {kSpecialSum, 0, 255, 0x5000000, 10, 4},
      {kGoalSum, 0, 9, 0, 10, 1},          {kGoalSum, 0, 9, 1, 10, 6},          {kGoalSum, 0, 9, 2, 10, 0},
      {kGoalSum, 0, 9, 4, 10, 1},          {kGoalSum, 0, 9, 5, 10, 3},          {kGoalSum, 0, 8, 6, 10, 1},
      {kGoalSum, 1, 2, 7, 10, 1},          {kGoalSum, 0, 20, 1, 10, 0},         {kGoalSum, 0, 9, 8, 10, 0},
      {kShotSum, 0, 9, 0x1000000, 10, 2},  {kShotSum, 0, 9, 0x1000001, 10, 2},  {kShotSum, 0, 9, 0x1000004, 10, 1},
      {kShotSum, 0, 9, 0x1000006, 10, 0},  {kShotSum, 0, 10, 0x1000002, 10, 1}, {kShotSum, 0, 9, 0x1000002, 10, 0},
      {kShotSum, 0, 10, 0x1000005, 10, 1}, {kShotSum, 0, 10, 0x1000003, 10, 0}, {kShotSum, 0, 6, 0x1000003, 10, 1},
      {kShotSum, 0, 9, 0x1000000, 9, 1},   {kShotSum, 0, 9, 0x1000008, 10, 0},
      {kKeeperSum, 1, 0, 0x8000000, 10, 4}, {kKeeperSum, 1, 0, 0x8000001, 10, 2}, {kKeeperSum, 1, 0, 0x8000002, 10, 1},
      {kKeeperSum, 1, 0, 0x8000003, 10, 1}, {kKeeperSum, 1, 0, 0x8000004, 10, 2}, {kKeeperSum, 1, 0, 0x8000005, 10, 1},
      {kKeeperSum, 1, 0, 0x8000006, 10, 1}, {kKeeperSum, 1, 0, 0x8000007, 10, 1}, {kKeeperSum, 1, 0, 0x8000008, 10, 1},
      {kKeeperSum, 1, 0, 0x8000009, 10, 1}, {kKeeperSum, 1, 0, 0x800000A, 10, 0}, {kKeeperSum, 1, 0, 0x800000B, 10, 1},
      {kKeeperSum, 1, 0, 0x800000C, 10, 1}, {kKeeperSum, 0, 0, 0x8000000, 10, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sum_match_stat(c.member, c.team, c.slot, c.type, c.selector), c.expected)
        << "member " << c.member << " team " << c.team << " slot " << c.slot << " type " << std::hex << c.type
        << std::dec << " selector " << c.selector;
  // The score layer's forwarders reach the same sums.
  EXPECT_EQ(team_class6_total(0, 0x40001, 10), 1);
  EXPECT_EQ(team_class3_total(2, 0x10003, 10), 1);
}

TEST_F(StatQueriesTest, PassAndPossessionSumsReadTheSliceCounters) {
  MatchStatsRecord& st = g_match_statistics.stats;
  st.pass_counts[0][lineup_index(0, 4)][1][2] = 3;
  st.pass_counts[0][lineup_index(0, 6)][1][4] = 2;
  st.possession_counts[1][lineup_index(1, 1)][2][7] = 200;
  st.possession_counts[1][lineup_index(1, 2)][2][7] = 200;
  EXPECT_EQ(sum_match_stat(kPassSum, 0, 255, 1, 10), 5);
  EXPECT_EQ(sum_match_stat(kPassSum, 0, 255, 1, 8), 3);
  EXPECT_EQ(sum_match_stat(kPassSum, 2, 6, 1, 9), 2);
  EXPECT_EQ(sum_match_stat(kPossessionSum, 1, 255, 2, 7), 400);
  EXPECT_EQ(sum_match_stat(kPossessionSum, 1, 255, 3, 7), 0);
}

TEST_F(StatQueriesTest, AttackSummariesOfShotRecords) {
  write_match_log();
  float gx = 0, gz = 0, cx = 0, cz = 0, ax = 0, az = 0, bx = 0, bz = 0;
  fine_zone_position(kGoalMouth, gx, gz);
  fine_zone_position(kCentre, cx, cz);
  fine_zone_position(kWingA, ax, az);
  fine_zone_position(kWingB, bx, bz);

  const AttackSummary scored = attack_summary(1);
  EXPECT_EQ(scored.shooter, pc(0, 9));
  EXPECT_EQ(scored.minute, 14);
  EXPECT_EQ(scored.scored, 1);
  EXPECT_EQ(scored.assist_slot, 8);
  EXPECT_EQ(scored.score[0], 1);
  EXPECT_EQ(scored.score[1], 0);
  EXPECT_EQ(scored.distance, 52);  // from the centre spot: 13465 / 256
  ASSERT_EQ(scored.segment_count, 3);
  EXPECT_EQ(scored.segments[0], (AttackSegment{1, 0, 8, 0, gx, gz, gx, gz}));  // the keeper's catch
  EXPECT_EQ(scored.segments[1], (AttackSegment{0, 9, 4, 0, cx, cz, cx, cz}));
  EXPECT_EQ(scored.segments[2], (AttackSegment{0, 8, 1, 0, ax, az, ax, az}));
  EXPECT_EQ(scored.outcome_x, gx);

  // Not scored: the score after the last goal before it; the shooter's two
  // cells make one moved segment from the earlier place to the later one.
  const AttackSummary blocked = attack_summary(3);
  EXPECT_EQ(blocked.scored, 0);
  EXPECT_EQ(blocked.assist_slot, 255);
  EXPECT_EQ(blocked.score[0], 1);
  ASSERT_EQ(blocked.segment_count, 2);
  EXPECT_EQ(blocked.segments[0].kind, 10);
  EXPECT_EQ(blocked.segments[1], (AttackSegment{0, 10, 3, 1, ax, az, bx, bz}));

  // A player after the shot: a kind-8 segment at his entry's place, player
  // 127 as his entry is of event code 23.
  const AttackSummary wide = attack_summary(4);
  EXPECT_EQ(wide.score[0], 2);  // after the own goal
  EXPECT_EQ(wide.score[1], 0);
  ASSERT_EQ(wide.segment_count, 2);
  EXPECT_EQ(wide.segments[0], (AttackSegment{0, 127, 8, 0, bx, bz, bx, bz}));
  EXPECT_EQ(wide.segments[1], (AttackSegment{0, 6, 6, 1, bx, bz, cx, cz}));
  EXPECT_EQ(wide.outcome_x, ax);

  EXPECT_EQ(attack_summary(5), AttackSummary{});
  EXPECT_EQ(attack_summary(0), AttackSummary{});
}

TEST_F(StatQueriesTest, DisplayListWordsAndCapacity) {
  write_match_log();
  auto word = [](std::uint32_t minute, std::uint32_t code, std::uint32_t team, std::uint32_t slot) {
    return minute << 24 | code << 16 | slot << 8 | team;
  };
  const std::vector<std::uint32_t> expected = {
      word(10, 41, 0, 5), word(50, 39, 0, 5), word(60, 38, 0, 5), word(45 | 0x80, 43, 1, 3),
      word(30, 26, 0, 7), word(70, 27, 0, 7), word(14, 33, 0, 9),  // the scored shot itself is not listed
      word(50, 1, 0, 9),  word(80, 1, 0, 10), word(85, 34, 1, 2), word(88, 1, 0, 6)};
  ASSERT_EQ(display_list_count(), static_cast<int>(expected.size()));
  std::vector<std::uint32_t> words(expected.size() + 2, 0xdeadbeef);
  EXPECT_EQ(display_list(words.data(), static_cast<int>(words.size())), static_cast<int>(expected.size()));
  words.resize(expected.size());
  EXPECT_EQ(words, expected);
  std::uint32_t three[4] = {0, 0, 0, 7};
  EXPECT_EQ(display_list(three, 3), 3);
  EXPECT_EQ(three[2], expected[2]);
  EXPECT_EQ(three[3], 7u);
  // A shot record without a shooter cell shows its minute only.
  g_match_statistics.stats = MatchStatsRecord{};
  rec(24, pc(1, 0), 33, 1);
  contributor(18, 255, kCentre);
  std::uint32_t one = 0;
  EXPECT_EQ(display_list(&one, 1), 1);
  EXPECT_EQ(one, word(33, 1, 0, 0));
}

TEST_F(StatQueriesTest, RunsAndPassChainPairs) {
  MatchStatsRecord& st = g_match_statistics.stats;
  rec(11, pc(0, 7), 0x80 | (2 * 8 + 3), 5);  // began with a set play in column 3, row 2
  rec(31, pc(0, 9), 3, 5 * 8 + 4);
  rec(11, pc(1, 4), 10, 255);
  rec(7, pc(1, 6), 1, 0);
  st.run_count = 2;
  EXPECT_EQ(run_count(), 2);
  EXPECT_EQ(run_summary(1), (RunSummary{0, 31, 3, 2, 4, 5, 1, 7, 9, 3, 80}));
  EXPECT_EQ(run_summary(2), (RunSummary{1, 7, 2, 1, 0, 0, 0, 4, 6, 1, 4080}));
  EXPECT_EQ(run_summary(3), RunSummary{});
  EXPECT_EQ(run_summary(0), RunSummary{});

  EXPECT_EQ(pass_chain_pair_count(), 0);
  const std::uint8_t players[] = {255, pc(0, 1), pc(0, 2), pc(0, 3)};
  const std::uint8_t zones[] = {255, 10, 20, 30};
  for (int k = 0; k < 4; ++k) {
    st.chain_players[k] = players[k];
    st.chain_zones[k] = zones[k];
  }
  st.chain_length = 4;
  EXPECT_EQ(pass_chain_pair_count(), 3);
  EXPECT_EQ(pass_chain_passer(1), pc(0, 1));
  EXPECT_EQ(pass_chain_receiver(1), pc(0, 2));
  EXPECT_EQ(pass_chain_receiver_zone(1), 20);
  EXPECT_EQ(pass_chain_receiver(2), pc(0, 3));
  EXPECT_EQ(pass_chain_passer(3), 255);
  EXPECT_EQ(pass_chain_receiver(-1), 255);
  EXPECT_EQ(pass_chain_receiver_zone(3), 0);
}

TEST_F(StatQueriesTest, LogWalkingStopsAtTheEndOfTheWrittenLog) {
  EXPECT_EQ(first_log_record(), nullptr);
  rec(6, pc(0, 1), 5, 0);
  rec(24, pc(1, 0), 6, 2);
  contributor(18, 255, kCentre);
  contributor(2, pc(0, 3), kCentre);
  const std::uint8_t* r = first_log_record();
  ASSERT_NE(r, nullptr);
  const std::uint8_t* shot = next_log_record(r);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot[0], 24);
  EXPECT_EQ(shot_record_shooter_cell(shot)[1], pc(0, 3));
  EXPECT_EQ(shot_record_shooter_cell(r), nullptr);
  EXPECT_EQ(next_log_record(shot), nullptr);
  // A record whose detail claims more cells than the area holds is cut there.
  MatchStatsRecord& st = g_match_statistics.stats;
  st.log_length = kLogCells - 2;
  std::uint8_t* last = &st.log[static_cast<std::size_t>(kLogCells - 3) * 4];
  last[0] = 26;
  last[3] = 200;
  EXPECT_EQ(log_record_cell_count(last), 3);
  EXPECT_EQ(next_log_record(last), nullptr);
}

}  // namespace
