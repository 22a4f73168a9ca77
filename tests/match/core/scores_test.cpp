// Scores with the goal handicap, percentage shares and the score-based
// tactical tests.
#include <gtest/gtest.h>

#include "match/core/ball.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/player_match_records.h"
#include "match/core/match_stats.h"
#include "match/core/sim_rate.h"
#include "match/core/match_clock.h"
#include "match/core/in_play_accounting.h"
#include "match/core/match_statistics.h"
#include "match/ai/tactics/team_positions.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/setpieces/set_piece_points.h"

namespace {

void set_handicap(std::uint8_t flag, std::uint16_t h0, std::uint16_t h1) {
  reset_match_rules();
  g_match_rules.bytes[0] = 2;
  g_match_rules.bytes[6] = 1;
  g_match_rules.bytes[7] = flag;
  g_match_rules.bytes[8] = static_cast<std::uint8_t>(h0);
  g_match_rules.bytes[9] = static_cast<std::uint8_t>(h0 >> 8);
  g_match_rules.bytes[10] = static_cast<std::uint8_t>(h1);
  g_match_rules.bytes[11] = static_cast<std::uint8_t>(h1 >> 8);
}

TEST(Scores, HandicapShownOnLevelScores) {
  struct Case {
    std::uint8_t flag;
    std::int16_t g0, g1;
    std::uint16_t h0, h1;
    std::int32_t shown0, shown1, with0, with1;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 1, 3, 2, 2, 2},
      {1, 2, 1, 1, 1, 2, 1, 3, 2},  // not level: shown as scored
      {2, 1, 1, 1, 1, 1, 1, 2, 2},  // flag 2: not added to what is shown
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    set_handicap(c.flag, c.h0, c.h1);
    side_match_record(0).goals = c.g0;
    side_match_record(1).goals = c.g1;
    EXPECT_EQ(team_score_shown(0), c.shown0);
    EXPECT_EQ(team_score_shown(1), c.shown1);
    EXPECT_EQ(team_score(0, 1), c.with0);
    EXPECT_EQ(team_score(1, 1), c.with1);
    EXPECT_EQ(team_score(0, 0), c.g0);
  }
}

TEST(Scores, SharesAreEvenWithoutData) {
  kvtest::reset_scenario();
  std::int32_t s0 = -1, s1 = -1;
  for (int group = 0; group <= 6; ++group) {
    stat_share_percent(s0, s1, group, kAllTimeRows);
    EXPECT_EQ(s0, 50);
    EXPECT_EQ(s1, 50);
  }
  EXPECT_EQ(possession_percent(0, kAllTimeRows), 50);
  EXPECT_EQ(possession_percent(1, 0), 50);
}

TEST(Scores, SharesFollowTheRecordedTime) {
  kvtest::reset_scenario();
  side_match_record(0).time_values[2][1][0] = 300;
  side_match_record(1).time_values[2][1][7] = 100;
  side_match_record(1).time_values[3][4][0] = 400;
  std::int32_t s0, s1;
  stat_share_percent(s0, s1, 1, kAllTimeRows);
  EXPECT_EQ(s0, 75);
  EXPECT_EQ(s1, 25);
  stat_share_percent(s0, s1, 6, kAllTimeRows);  // every group
  EXPECT_EQ(s0, 37);
  EXPECT_EQ(s1, 63);
  stat_share_percent(s0, s1, 1, 3);  // period of row 3 only: no time in group 1
  EXPECT_EQ(s0, 50);
  EXPECT_EQ(period_time_stat(0, 2, 1, 0), 19);  // (300 + 15) / 16
  EXPECT_EQ(period_time_stat(1, kAllTimeRows, 4, 0), 25);
  EXPECT_EQ(period_time_stat(1, 9, 4, 0), 0);
  side_match_record(0).possession_blocks[1] = 30;
  side_match_record(1).possession_blocks[1] = 10;
  EXPECT_EQ(possession_percent(0, kAllTimeRows), 75);
}

TEST(Scores, RatingDifferenceGrades) {
  kvtest::reset_scenario();
  struct Case {
    std::int8_t own, other;  // every one of the five bytes
    int grade;
  };
  for (const Case c : {Case{10, 10, 2}, Case{40, 10, 0}, Case{25, 10, 1}, Case{10, 25, 3}, Case{10, 40, 4}}) {
    for (int i = 0; i < kTeamRatings; ++i) {
      g_match_scores.ratings[0][i] = c.own;
      g_match_scores.ratings[1][i] = c.other;
    }
    EXPECT_EQ(rating_difference_grade(0), c.grade) << int(c.own) << " " << int(c.other);
  }
}

TEST(Scores, ThreeGoalLeadAlwaysPlaysCautiously) {
  kvtest::reset_scenario();
  MatchPlayer& p = kvtest::place_scenario_player(kvtest::ScenarioPlayer{9, 5000.0f, 0.0f, 0, 0, 1, 0, 0, 0});
  side_match_record(0).goals = 3;
  EXPECT_TRUE(cautious_play_wanted(&p));
}

// A one-goal lead is held late only with a player on the pitch who holds
// leads: from the 86th minute to the 90th, and past the 90th only once the
// period's own time has run out.
TEST(Scores, ALateOneGoalLeadIsHeldFromThe86thMinuteUntilThePeriodsTimeRunsOut) {
  constexpr std::uint32_t kHoldsLead = 1u << 30;
  struct Case {
    const char* what;
    std::int32_t own, other, minute;
    std::uint8_t period;
    bool time_run_out, trait, trait_off_pitch, holds;
  };
  const Case cases[] = {
      {"the 85th minute", 1, 0, 85, 1, false, true, false, false},
      {"the 86th minute", 1, 0, 86, 1, false, true, false, true},
      {"the 90th minute", 2, 1, 90, 1, false, true, false, true},
      {"the 91st minute with time to play", 1, 0, 91, 2, false, true, false, false},
      {"extra time run out", 1, 0, 0, 2, true, true, false, true},
      {"two goals up", 2, 0, 88, 1, false, true, false, false},
      {"level", 1, 1, 88, 1, false, true, false, false},
      {"behind", 0, 1, 88, 1, false, true, false, false},
      {"nobody holds leads", 1, 0, 88, 1, false, false, false, false},
      {"the one who holds leads is sent off", 1, 0, 88, 1, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_match_world();
    kvtest::start_open_play();
    setup_match_players();
    constexpr int kHolder = 6, kCarrier = 9;
    SquadPlayer& holder = g_team_data.squads[0][g_match_players.slots[kHolder].squad_slot];
    if (c.trait) holder.trait_flags |= kHoldsLead;
    if (c.trait_off_pitch) holder.on_sheet = 0;
    side_match_record(0).goals = static_cast<decltype(side_match_record(0).goals)>(c.own);
    side_match_record(1).goals = static_cast<decltype(side_match_record(1).goals)>(c.other);
    g_match_frame.period = c.period;
    g_match_clock.start_minute = c.minute;
    g_match_clock.frames_left = c.time_run_out ? 0 : g_match_clock.period_frames;
    EXPECT_EQ(late_lead_by_one(&g_match_players.slots[kCarrier]), c.holds) << "minute " << match_minute();
  }
}

// A runner whose target lies beyond the ball's flight cuts to the point the
// ball comes down at when that point lies more directly ahead.
TEST(Scores, RunnerCutsToTheBallStateOnePoint) {
  kvtest::reset_scenario();
  MatchPlayer& p = kvtest::place_scenario_player(kvtest::ScenarioPlayer{9, 0.0f, 0.0f, 0, 4000, 0, 3, 0, 0});
  p.attack_angle = 0;
  p.target_x = 3000.0f;
  p.target_z = 2500.0f;
  kvtest::place_ball(500.0f, -400.0f, 0.0f);
  g_ball.state = 1;
  g_ball.arrival_frames = 10;
  g_set_piece_points.ball_state1_x = 1500;
  g_set_piece_points.ball_state1_z = 0;
  EXPECT_EQ(ball_state_one_cut(&p), 1);
  EXPECT_EQ(p.target_x, 1500.0f);
  g_ball.arrival_frames = 1;  // about to land: no cut
  p.target_x = 3000.0f;
  EXPECT_EQ(ball_state_one_cut(&p), 0);
}

// Resuming a run restores both speed words and the move angle from the
// stored run, clears the run byte and gives the ball to his team; only the
// first form steps a turn motion.
TEST(Scores, ResumedRunComesBackFromTheStoredRun) {
  for (const bool with_motion : {true, false}) {
    kvtest::reset_scenario();
    MatchPlayer& p = player_by_id(15);
    p.team = 1;
    p.run_speed = 5120;
    p.run_angle = 0x3000;
    p.run_byte = 4;
    p.speed = p.move_speed = 100;
    p.move_angle = 0x8000;
    p.facing = 0;
    motion_player_of(p)->motion_id = 182;  // a gait with the fixed turn
    motion_player_of(p)->mirror = 0;
    g_ball_play.out_of_possession[1] = 1;
    g_ball_play.out_of_possession[0] = 1;
    if (with_motion) resume_player_run(&p);
    else resume_player_run_without_motion(&p);
    EXPECT_EQ(p.speed, 5120);
    EXPECT_EQ(p.move_speed, 5120);
    EXPECT_EQ(p.move_angle, 0x3000);
    EXPECT_EQ(p.run_byte, 0);
    EXPECT_EQ(g_ball_play.out_of_possession[1], 0);
    EXPECT_EQ(g_ball_play.out_of_possession[0], 1);
    EXPECT_EQ(p.facing, with_motion ? 7168 : 0);
  }
}

// At kick-off the minutes since the last call go to each player's position
// class; a player off the sheet or off the pitch gets none.
TEST(Scores, MinutesByPositionClass) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  setup_match_players();
  init_player_match_records();
  EXPECT_EQ(role_position_class(10), 5);
  EXPECT_EQ(role_position_class(5), 1);
  EXPECT_EQ(role_position_class(40), 12);
  EXPECT_EQ(role_position_class(41), 0);
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].x = 0.0f;
  g_match_players.slots[4].role = 10;
  g_match_players.slots[5].role = 10;
  g_match_players.slots[6].role = 10;
  g_match_players.slots[6].x = kOffPitchX;
  g_team_data.squads[0][g_match_players.slots[5].squad_slot].on_sheet = 0;
  g_match_clock.frames_left -= 30 * frames_per_minute(0);
  ASSERT_EQ(match_minute(), 30);
  record_minutes_by_position();
  EXPECT_EQ(match_record_of(g_match_players.slots[4])->class_minutes[5], 30);
  EXPECT_EQ(match_record_of(g_match_players.slots[5])->class_minutes[5], 0);
  EXPECT_EQ(match_record_of(g_match_players.slots[6])->class_minutes[5], 0);
  EXPECT_EQ(stat_minute_counter(), 30);
  EXPECT_EQ(g_match_stats_values.flag, 1);
  g_match_clock.frames_left -= 10 * frames_per_minute(0);
  record_minutes_by_position();
  EXPECT_EQ(match_record_of(g_match_players.slots[4])->class_minutes[5], 40);

  // The period change and the next kick-off share one mark: the five minutes
  // up to the period end are added once, and the kick-off at 45 adds none.
  g_match_clock.frames_left -= 5 * frames_per_minute(0);
  g_match_statistics.capture.minute = static_cast<std::uint8_t>(match_minute());
  account_period_change();
  EXPECT_EQ(match_record_of(g_match_players.slots[4])->class_minutes[5], 45);
  EXPECT_EQ(stat_minute_counter(), 45);
  record_minutes_by_position();
  EXPECT_EQ(match_record_of(g_match_players.slots[4])->class_minutes[5], 45);
}

TEST(Scores, StatisticCodesMapToKinds) {
  EXPECT_EQ(event_kind_for_type(1), 0x01000002u);
  EXPECT_EQ(event_kind_for_type(4), 0x01000001u);
  EXPECT_EQ(event_kind_for_type(9), 0x01000000u);
  EXPECT_EQ(class3_kind_for_code(0x10002), 0x03000002u);
  EXPECT_EQ(class4_kind_for_code(0x20002), 0x04000000u);
  EXPECT_EQ(class5_kind_for_code(0x30002), 0x05000003u);
  EXPECT_EQ(class5_kind_for_code(0x12345), 0x12345u);
  EXPECT_EQ(class6_kind_for_code(0x40002), 0x06000002u);
  EXPECT_EQ(stat_kind_for_type(8), 0u);
}

}  // namespace
