// The result screens' rules that do not need the screen itself: the minute
// and period conversions, which statistics pages a match offers, the
// ratings roster, the order of the condition messages and the texts the
// screens put up (read back from the display's part texts).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "match/core/match_state.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/team_data.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"
#include "presentation/result/result_flow.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"

namespace {

constexpr std::uint8_t kStoppage = 0x80;

class ResultScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_match_state();
    reset_result_records();
  }
  void TearDown() override {
    reset_result_records();
    reset_match_state();
  }
};

TEST(MinuteConversions, StoppageMinutesBelongToThePeriodBefore) {
  EXPECT_EQ(minute_display(47 | kStoppage), 45);
  EXPECT_EQ(minute_display(93 | kStoppage), 90);
  EXPECT_EQ(minute_display(110 | kStoppage), 105);
  EXPECT_EQ(minute_display(30), 30);
  EXPECT_EQ(minute_period(89), 1);
  EXPECT_EQ(minute_period(105), 3);
  EXPECT_EQ(minute_period(47 | kStoppage), 0);
  EXPECT_EQ(minute_slice(44), 2);
  EXPECT_EQ(minute_slice(47 | kStoppage), 2);
  char s[16];
  format_minute(s, sizeof s, 47 | kStoppage);  // no text bank loaded: the plain forms
  EXPECT_STREQ(s, "45'+");
  format_minute(s, sizeof s, 80);
  EXPECT_STREQ(s, "80'");
  EXPECT_EQ(group_mark_cell(2), 7);
  EXPECT_EQ(group_mark_cell(3), 17);
}

TEST_F(ResultScreensTest, SlicesFollowThePeriodReached) {
  EXPECT_EQ(period_slice_count(0), 3);
  EXPECT_EQ(period_slice_count(1), 6);
  EXPECT_EQ(period_slice_count(3), 8);
  EXPECT_EQ(period_slice_count(4), 6);  // a shoot-out after normal time
  g_match_settings.extra_time = 1;
  EXPECT_EQ(period_slice_count(4), 8);
}

TEST_F(ResultScreensTest, OptionalPagesJoinTheCycleOnlyWithSomethingToShow) {
  const auto cycle = [] {
    std::string pages;
    int p = 0;
    for (int i = 0; i < 7; ++i) pages += std::to_string(p = next_available_page(p, 1));
    return pages;
  };
  EXPECT_EQ(cycle(), "1401401");
  EXPECT_EQ(next_available_page(0, -1), 4);
  g_match_report.scorer_count[1] = 1;
  g_match_summary.goal_total = 1;
  EXPECT_EQ(cycle(), "1245012");
  g_match_report.card_count[0] = 2;
  g_match_summary.substitution_count[1] = 1;
  EXPECT_EQ(cycle(), "1234560");
}

TEST_F(ResultScreensTest, SubstitutesFollowThePlayerTheyReplaced) {
  TeamSheet& sheet = g_team_data.sheets[1];
  const std::uint8_t subs[3][2] = {{12, 4}, {13, 9}, {14, 12}};  // the third replaces the first substitute
  for (int k = 0; k < 3; ++k) {
    sheet.requests[k].in_slot = subs[k][0];
    sheet.requests[k].out_slot = subs[k][1];
    set_lineup_index(1, subs[k][0], static_cast<std::uint8_t>(11 + k));
    PlayerMatchRecord* rec = player_match_record(1, subs[k][0]);
    ASSERT_NE(rec, nullptr);
    rec->slot = subs[k][0];
    rec->minute_entered = static_cast<std::uint8_t>(50 + k);
  }
  sheet.requests[3].in_slot = sheet.requests[3].out_slot = 20;  // equal players end the list
  build_ratings_roster();
  const RatingsRoster& r = g_ratings_roster;
  EXPECT_EQ(r.count[0], 11);
  ASSERT_EQ(r.count[1], 14);
  const std::uint8_t expected[14] = {0, 1, 2, 3, 4, 12, 14, 5, 6, 7, 8, 9, 13, 10};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(r.order[1][i], expected[i]) << i;
}

TEST(RatingTexts, HalfPointsAndNoRating) {
  char s[8];
  format_rating(s, sizeof s, 13);
  EXPECT_STREQ(s, "6.5");
  format_rating(s, sizeof s, 20);
  EXPECT_STREQ(s, "10.0");
  format_rating(s, sizeof s, kNoRatingCode);
  EXPECT_STREQ(s, "-");
}

TEST(ConditionMessages, IndexByKindAndSeverity) {
  EXPECT_EQ(injury_message_index(1, 0, 0), 1);
  EXPECT_EQ(injury_message_index(1, 2, 0), 3);
  EXPECT_EQ(injury_message_index(2, 1, 0), 5);
  EXPECT_EQ(injury_message_index(3, 1, 0), 7);
  EXPECT_EQ(injury_message_index(3, 2, 1), 9);
  EXPECT_EQ(injury_message_index(3, 1, 1), 0);  // no change with recovery: no message
  EXPECT_EQ(injury_message_index(0, 2, 2), 0);
}

TEST_F(ResultScreensTest, ConditionMessagesWalkSlotsWithBothSidesAtEachSlot) {
  const int injured[3][2] = {{1, 9}, {0, 5}, {1, 3}};
  for (const auto& p : injured) {
    SquadPlayer& sp = g_team_data.squads[p[0]][p[1]];
    sp.injury_flag = 1;
    std::snprintf(sp.name, sizeof sp.name, "Player %d-%d", p[0], p[1]);
  }
  std::string order;
  ASSERT_EQ(run_condition_messages(), 0);  // the first message is up
  for (int i = 0; i < 3; ++i) {
    const std::string text = result_display_string(kResultMessageSet, kMessageTextPart);
    order += text.substr(0, text.find(' ', 7)) + ";";
    EXPECT_EQ(result_display_visible(kResultMessageSet), 1);
    // The window closes (its handler's work) and the walk goes on.
    result_display_show(kResultMessageSet, 0);
    if (i < 2) {
      EXPECT_EQ(next_condition_message(), 1);
    }
  }
  EXPECT_EQ(order, "Player 1-3;Player 0-5;Player 1-9;");
  EXPECT_EQ(next_condition_message(), 0);
}

TEST_F(ResultScreensTest, NoInjuriesEndTheMessagesAtOnce) {
  EXPECT_EQ(run_condition_messages(), 0);
  EXPECT_EQ(run_condition_messages(), 1);
  EXPECT_EQ(result_display_visible(kResultMessageSet), 0);
}

TEST_F(ResultScreensTest, StatisticsPagesShowTheReport) {
  MatchReportRecord& r = g_match_report;
  r.team_figures[0][0] = 7;
  r.team_figures[0][1] = 3;
  r.possession = 58;
  r.scorer_count[0] = 1;
  r.scorer_slot[0][0] = 9;
  r.scorer_goals[0][0] = 3;
  r.goal_minutes[0][0][0] = 12;
  r.goal_minutes[0][0][1] = 47 | kStoppage;
  r.goal_minutes[0][0][2] = 80;
  std::snprintf(g_team_data.squads[0][9].short_name, sizeof g_team_data.squads[0][9].short_name, "Hartley");
  open_stats_page(0);
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 1)), "7");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 3)), "3");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(9, 1)), "58%");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(9, 3)), "42%");
  close_stats_page(-1);
  open_stats_page(2);
  // His first row: name and two minutes; the third goal on the next row.
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 0)), "Hartley");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 1)), "12' 45'+");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(1, 0)), "");
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(1, 1)), "80'");
  EXPECT_EQ(scroll_stats_page(1), 0);  // two rows fit: nothing to scroll
  close_stats_page(-1);
  EXPECT_STREQ(result_display_string(kResultPageSet, page_grid_part(0, 0)), "");
}

}  // namespace

// The chain's codes lead to their screens; code 2 opens the team settings
// screen over the result screens with the result music stopped, waits while
// it is open and then goes back to the result menu with the music running.
TEST_F(ResultScreensTest, TheTeamSettingsCodeOpensTheScreenAndReturnsToTheMenu) {
  const struct {
    int code;
    ResultScreenFn screen;
  } cases[] = {{kChainResultMenu, result_menu_step},   {kChainTeamSettings, run_result_team_settings},
               {kChainStatistics, run_statistics_pages}, {kChainRatings, run_player_ratings},
               {kChainReselection, run_reselection},   {7, result_menu_step}};
  for (const auto& c : cases) EXPECT_EQ(result_chain_screen(c.code), c.screen) << c.code;

  reset_game_object_records();
  g_pad_events = PadEventSystem{};
  reset_pause_menu();
  ResultWork& w = g_result_work;
  w.music_on = 1;
  w.menu_pad_slot = 0;
  ASSERT_TRUE(team_settings_idle());
  EXPECT_EQ(run_result_team_settings(), 0);
  EXPECT_EQ(w.music_on, 0) << "the result music stops";
  EXPECT_FALSE(team_settings_idle()) << "the team settings screen is opening";
  EXPECT_EQ(run_result_team_settings(), 0) << "waits while it is open";
  reset_pause_menu();  // the screen has closed
  EXPECT_EQ(run_result_team_settings(), kChainResultMenu);
  EXPECT_EQ(w.music_on, 1);
  reset_game_object_records();
  g_pad_events = PadEventSystem{};
}
