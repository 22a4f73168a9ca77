#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "match/core/evaluation_codes.h"
#include "match/core/event_log.h"
#include "match/core/match_ratings.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/harness/match_harness.h"
#include "statistics_entries.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/team_data.h"

namespace {

class EvaluationCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    setup_match_players();
    init_player_match_records();
    g_golden_goal.flag = 1;  // the result is settled
    g_match_statistics.capture.minute = 90;
    // Seed 1 makes the generator alternate: draws 132/254, then 0, ...
    g_match_statistics.stats.evaluation_seed = 1;
  }
  static void rec(int a, int b, int c, int d) { kvtest::append_log_cell(a, b, c, d); }
  static void goal(int team, int slot, int minute, int score0, int score1) {
    rec(13, player_code(team, slot), minute, 255);
    rec(score0, score1, 0, 0);
  }
  static void code(int team, int slot, int c) { match_stat_set(team, slot, static_cast<std::uint8_t>(c)); }
  static void rating(int team, int slot, float r) { g_match_statistics.ratings.players[team][slot].final_rating = r; }
  static PlayerMatchRecord& record(int team, int slot) { return *player_match_record(team, slot); }
};

TEST_F(EvaluationCodesTest, SettlingGoalNotesCardsAndCleanSheets) {
  goal(0, 9, 5, 1, 0);   // the team's first goal, in minute 5
  goal(0, 8, 20, 2, 0);  // neither the first nor the deciding goal: no note
  rec(3, player_code(1, 3), 20, 0x08);  // sent off before minute 30
  rec(3, player_code(1, 4), 40, 0x08);  // and after it
  side_match_record(0).goals = 2;
  side_match_record(1).red_cards = 2;
  g_team_data.squads[1][3].red_count = 1;
  g_team_data.squads[1][4].red_count = 1;
  code(0, 2, 3);  // transient
  set_player_line(0, 0, 0);
  code(0, 0, 30);  // the keeper of a clean sheet
  rating(0, 0, 20.0f);
  code(1, 6, 44);
  // Undecided: nothing changes.
  g_golden_goal.flag = 0;
  settle_evaluation_codes();
  EXPECT_EQ(match_stat_get(0, 9), 0);
  EXPECT_EQ(match_stat_get(0, 2), 3);
  g_golden_goal.flag = 1;
  settle_evaluation_codes();
  EXPECT_EQ(match_stat_get(0, 9), 97);
  EXPECT_EQ(match_stat_get(0, 8), 0);
  EXPECT_EQ(match_stat_get(1, 3), 52);
  EXPECT_EQ(match_stat_get(1, 4), 0);
  EXPECT_EQ(match_stat_get(0, 2), 0);
  EXPECT_EQ(match_stat_get(0, 0), 35);  // mark o near 10
  // The same keeper with a low mark loses the note.
  SetUp();
  set_player_line(0, 0, 0);
  code(0, 0, 30);
  rating(0, 0, 6.0f);
  settle_evaluation_codes();
  EXPECT_EQ(match_stat_get(0, 0), 0);
}

TEST_F(EvaluationCodesTest, FirstGoalNotesByMinute) {
  const struct {
    int minute, expected;
  } cases[] = {{10, 97}, {11, 94}, {34, 94}, {35, 97}, {55, 97}, {56, 60}, {45 | 0x80, 97}};
  for (const auto& c : cases) {
    SetUp();
    goal(1, 7, c.minute, 0, 1);
    side_match_record(1).goals = 1;
    goal(0, 9, 80, 1, 1);  // drawn: the first-goal note alone
    side_match_record(0).goals = 1;
    settle_evaluation_codes();
    EXPECT_EQ(match_stat_get(1, 7), c.expected) << "minute " << c.minute;
  }
}

TEST_F(EvaluationCodesTest, GoalThatDecidedAWonMatch) {
  // 2-1: the winner's last goal decided the match.
  const struct {
    const char* name;
    int position, minute, length, expected;
  } cases[] = {
      {"attacker", 10, 40, 2, 100},
      {"midfielder after minute 70", 5, 75, 2, 99},
      {"midfielder, late", 5, 85, 2, 99},
      {"midfielder early", 5, 40, 2, 98},
      {"low-scoring match", 5, 40, 9, 101},
  };
  for (const auto& c : cases) {
    SetUp();
    g_match_settings.match_length = static_cast<std::uint8_t>(c.length);
    goal(0, 9, 2, 1, 0);
    goal(1, 2, 3, 1, 1);
    goal(0, 8, c.minute, 2, 1);
    side_match_record(0).goals = 2;
    side_match_record(1).goals = 1;
    std::uint32_t& w = g_team_data.squads[0][8].ability[0];
    w = (w & ~0xf000u) | (static_cast<std::uint32_t>(c.position) << 12);
    settle_evaluation_codes();
    EXPECT_EQ(match_stat_get(0, 8), c.expected) << c.name;
    EXPECT_EQ(match_stat_get(0, 9), 97) << c.name;  // the first goal only
  }
}

TEST_F(EvaluationCodesTest, CodesOfWonAndLostMatches) {
  // Seed 1: u0 = 132/254, then 0 (v of a won match, the 80/81 draw of a
  // lost one).
  const struct {
    const char* name;
    int own, other, start, expected;
  } cases[] = {
      {"won, 73", 1, 0, 73, 76},
      {"won, 74", 1, 0, 74, 78},
      {"won, 6", 2, 1, 6, 27},
      {"won, 90", 1, 0, 90, 91},
      {"won, 89", 1, 0, 89, 92},
      {"drawn, 90 kept", 1, 1, 90, 90},
      {"lost, 75", 0, 1, 75, 82},
      {"lost, 73 (second draw 0)", 0, 1, 73, 80},
      {"lost, 90 kept", 0, 1, 90, 90},
  };
  for (const auto& c : cases) {
    SetUp();
    side_match_record(0).goals = static_cast<std::int16_t>(c.own);
    side_match_record(1).goals = static_cast<std::int16_t>(c.other);
    code(0, 9, c.start);
    EXPECT_EQ(choose_evaluation_code(0, 9), c.expected) << c.name;
  }
  // Two goals of a lost match's two: 110 (above the 103 of two goals).
  SetUp();
  goal(0, 9, 10, 1, 0);
  goal(0, 9, 20, 2, 0);
  side_match_record(0).goals = 2;
  side_match_record(1).goals = 3;
  EXPECT_EQ(choose_evaluation_code(0, 9), 110);
}

TEST_F(EvaluationCodesTest, RuleCascadeOfOnePlayer) {
  const struct {
    const char* name;
    std::function<void()> setup;
    int start, expected;
  } cases[] = {
      {"two goals", [] { goal(0, 9, 10, 1, 0), goal(0, 9, 20, 2, 0); }, 0, 103},
      {"drawn, attacker", [] { record(0, 9).line = 3; }, 74, 84},
      {"drawn, other line", [] { record(0, 9).line = 2; }, 75, 85},
      {"keeper's sure passing",
       [] {
         set_player_line(0, 9, 0);
         MatchStatsRecord& st = g_match_statistics.stats;
         st.pass_counts[0][lineup_index(0, 9)][0][1] = 4;
         st.pass_counts[0][lineup_index(0, 9)][2][1] = 4;
       },
       0, 31},
      {"keeper 37, high mark", [] { set_player_line(0, 9, 0), rating(0, 9, 20.0f); }, 37, 38},
      {"keeper 37, low mark", [] { set_player_line(0, 9, 0); }, 37, 32},
      // Draws: U0 132/254, then 0 for the substitute (at least 70).
      {"substitute off again",
       [] { record(0, 9).minute_entered = 60, record(0, 9).minute_left = 70; }, 0, 70},
      // Draws: U0, the foul draw 0 (threshold 2), ...
      {"two fouls", [] { rec(3, player_code(0, 9), 30, 0x80), rec(3, player_code(0, 9), 31, 0x80); }, 0, 55},
      // Season flag: 56, 58 by w8 bit 16, then the draw 132/254 below 0.8
      // with w8 bit 20: 59.
      {"season flag",
       [] {
         g_team_data.squads[0][9].season_flags = 4;
         g_team_data.squads[0][9].ability[8] |= (1u << 16) | (1u << 20);
       },
       0, 59},
      // Play mode 1: the unstored steps from seed 1 give 132/254 (108 kept)
      // and 0 (77 becomes 79).
      {"play mode 1, 77", [] { g_match_settings.play_mode = 1; }, 77, 79},
      {"play mode 1, 108", [] { g_match_settings.play_mode = 1; }, 108, 108},
      {"play mode 0, 77", [] {}, 77, 77},
      // The last draw 132/254 is above 0.5.
      {"44", [] {}, 44, 45},
      {"transient", [] {}, 4, 0},
      {"booked, low mark", [] { g_team_data.squads[0][9].yellow_count = 1; }, 45, 51},
  };
  for (const auto& c : cases) {
    SetUp();
    c.setup();
    code(0, 9, c.start);
    EXPECT_EQ(choose_evaluation_code(0, 9), c.expected) << c.name;
  }
  // No line-up index: no record, nothing chosen.
  SetUp();
  EXPECT_EQ(choose_evaluation_code(0, 25), 0);
}

}  // namespace
