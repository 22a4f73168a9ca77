// The always cycle's two watches of the side on the ball: the open way
// toward goal (with the attack alert) and the ball carrier's clear lane,
// and the count of opponents in a player's way that the first reads.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/contest/ball_hunt.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"

namespace {

constexpr std::uint8_t kCarrier = 16;  // side 1's man on the ball, attacking toward -x

// Side 1 on the ball at (0, 0) with its active player 16 on it; everybody
// else stands far out on a wing, out of every way and lane; all zone codes 1.
void side1_on_the_ball(int fps_kind) {
  kvtest::open_play_with_team_on_ball(1, 21, fps_kind);
  for (std::uint8_t id = 1; id <= 22; ++id) {
    MatchPlayer& p = kvtest::place_player(id, -6000.0f + 500.0f * id, (id % 2 ? 1.0f : -1.0f) * 7500.0f);
    p.zone_code = 1;
  }
  g_active_player_pair[0] = {.active = 5, .second = 6};
  g_active_player_pair[1] = {.active = kCarrier, .second = 17};
  MatchPlayer& c = kvtest::place_player(kCarrier, 0.0f, 0.0f, 0x8000);
  c.wanted_angle = 0x8000;
  g_ball.m.x = g_ball.m.z = 0.0f;
  g_ball_play.ball_owner = kCarrier;
  kvtest::refresh_player_geometry();
}

// Puts side 0's outfield player id on the line from the carrier toward the
// goal side 1 attacks, dx ahead of him (and dz across).
void in_his_way(std::uint8_t id, float dx, float dz = 0.0f) {
  kvtest::place_player(id, -dx, dz).zone_code = 1;
  kvtest::refresh_player_geometry();
}

TEST(OpenWayCount, CountsTheOutfieldOpponentsInTheBandAhead) {
  struct Case {
    const char* name;
    float dx, dz;
    std::uint8_t zone;
    int expected;
  };
  const Case cases[] = {
      {"straight ahead", 3000.0f, 0.0f, 1, 1},
      {"ahead, a little aside", 3000.0f, 900.0f, 1, 1},
      {"beside the band", 3000.0f, 1200.0f, 1, 0},
      {"behind him", -500.0f, 0.0f, 1, 0},
      {"beyond the long band far from goal", 6500.0f, 0.0f, 1, 0},
      {"near the guarded goal the band is short", 4500.0f, 0.0f, 5, 0},
      {"and wide", 2000.0f, 1700.0f, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    side1_on_the_ball(0);
    in_his_way(4, c.dx, c.dz);
    player_by_id(kCarrier).zone_code = c.zone;
    EXPECT_EQ(count_opponents_in_way(&player_by_id(kCarrier), 0x8000), c.expected);
  }
  // The keeper in the way does not shut it.
  side1_on_the_ball(0);
  kvtest::place_player(1, -3000.0f, 0.0f);
  EXPECT_EQ(count_opponents_in_way(&player_by_id(kCarrier), 0x8000), 0);
}

TEST(OpenRunToGoal, OnlyInTheOpponentsHalfWithNobodyInTheWindow) {
  struct Case {
    const char* name;
    float his_x;           // side 1 attacks toward -x
    float ox, oz;          // side 0's man 4, relative to him
    bool expected;
  };
  const Case cases[] = {
      {"in his own half", 1000.0f, 0.0f, 7000.0f, false},
      {"nobody in the window", -2000.0f, 0.0f, 7000.0f, true},
      {"a man straight ahead", -2000.0f, -4000.0f, 0.0f, false},
      {"a man well aside", -2000.0f, -4000.0f, 3000.0f, true},
      {"a near man a little aside", -2000.0f, -1000.0f, 350.0f, false},
      {"a man far behind him", -2000.0f, 1500.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    side1_on_the_ball(0);
    MatchPlayer& p = kvtest::place_player(kCarrier, c.his_x, 0.0f, 0x8000);
    p.zone_code = 1;
    // His own front and the opponents' line at his x: the narrowest window.
    g_team_positions.lines.front_x[1] = c.his_x;
    g_team_positions.lines.offside_x[0] = c.his_x;
    kvtest::place_player(4, c.his_x + c.ox, c.oz);
    EXPECT_EQ(player_has_open_run_to_goal(&p), c.expected);
  }
}

TEST(OpenWayWatch, AnOpenWayIsHeldAWhileAndAlertsTheDefence) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind == 0 ? "60 Hz" : "50 Hz");
    side1_on_the_ball(fps_kind);
    const std::uint8_t hold = static_cast<std::uint8_t>(scaled_frames(5));
    const std::uint8_t ticks = g_computer_players.play_ticks;
    update_open_way();
    EXPECT_EQ(g_computer_players.play_ticks, ticks + 1);
    EXPECT_EQ(g_rule_event.open_lane[1], 1);
    EXPECT_EQ(g_rule_event.open_lane_hold[1], hold);
    EXPECT_EQ(g_team_analysis.attack_alert, 5);
    // A defender steps into his way: the open way holds while its hold runs.
    in_his_way(4, 2000.0f);
    in_his_way(7, 3000.0f);
    for (int i = 0; i < hold; ++i) {
      update_open_way();
      EXPECT_EQ(g_rule_event.open_lane[1], 1);
      EXPECT_EQ(g_team_analysis.attack_alert, 5);
    }
    // Then two in his way shut it and the alert counts down while he has the ball.
    update_open_way();
    EXPECT_EQ(g_rule_event.open_lane[1], 0);
    EXPECT_EQ(g_team_analysis.attack_alert, 4);
    // One in his way keeps the alert up. The defending side is watched too,
    // from its first outfield player (2), along the way from the ball toward
    // the goal it attacks.
    EXPECT_EQ(g_rule_event.open_lane[0], 0) << "side 1's man 14 stands in 2's way";
    in_his_way(7, 3000.0f, 5000.0f);
    kvtest::place_player(2, 0.0f, -3000.0f).zone_code = 1;
    update_open_way();
    EXPECT_EQ(g_rule_event.open_lane[1], 0);
    EXPECT_EQ(g_team_analysis.attack_alert, 5);
    EXPECT_EQ(g_rule_event.open_lane[0], 1);
  }
}

TEST(OpenWayWatch, WideByTheGoalLineOrWithTheKeepersBallNothingIsOpen) {
  side1_on_the_ball(0);
  g_team_analysis.carrier_lane = 1;
  g_team_analysis.attack_alert = 3;
  g_ball.m.x = -11000.0f;
  g_ball.m.z = 6500.0f;
  kvtest::place_player(kCarrier, -11000.0f, 6500.0f, 0x8000).zone_code = 4;
  update_open_way();
  EXPECT_EQ(g_rule_event.open_lane[1], 0);
  EXPECT_EQ(g_team_analysis.attack_alert, 0);
  EXPECT_EQ(g_team_analysis.carrier_lane, 0);
  // With the keeper's ball the watch does not run at all.
  side1_on_the_ball(0);
  g_ball_play.keeper_ball_flag = 1;
  const std::uint8_t ticks = g_computer_players.play_ticks;
  update_open_way();
  EXPECT_EQ(g_rule_event.open_lane[1], 0);
  EXPECT_EQ(g_computer_players.play_ticks, ticks);
}

TEST(CarrierLane, AClearLaneIsHeldThenReadAgain) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind == 0 ? "60 Hz" : "50 Hz");
    side1_on_the_ball(fps_kind);
    const std::uint8_t hold = static_cast<std::uint8_t>(scaled_frames(5));
    check_carrier_lane();
    EXPECT_TRUE(carrier_lane_clear());
    EXPECT_EQ(g_team_analysis.carrier_lane_hold, hold);
    // An opponent at his side shuts the lane, but only once the hold ends.
    in_his_way(4, 150.0f, 100.0f);
    for (int i = 1; i < hold; ++i) {
      check_carrier_lane();
      EXPECT_TRUE(carrier_lane_clear());
    }
    check_carrier_lane();
    EXPECT_FALSE(carrier_lane_clear());
    // Loose ball with both sides flagged alike: the nearer active player is
    // read; side 0's man 5 is boxed in.
    side1_on_the_ball(fps_kind);
    g_ball_play.ball_owner = 0;
    g_ball_play.out_of_possession[0] = g_ball_play.out_of_possession[1] = 0;
    kvtest::place_player(5, 3000.0f, 0.0f).wanted_angle = 0;
    in_his_way(17, -3400.0f);  // side 1's man in front of him
    player_by_id(5).ball_dist = 3000;
    player_by_id(kCarrier).ball_dist = 10;
    check_carrier_lane();
    EXPECT_TRUE(carrier_lane_clear()) << "the carrier is 16, the nearer";
    g_team_analysis.carrier_lane = 0;
    g_team_analysis.carrier_lane_hold = 0;
    player_by_id(5).ball_dist = 5;
    check_carrier_lane();
    EXPECT_FALSE(carrier_lane_clear()) << "the carrier is 5, the nearer";
  }
}

// The carrier's lane runs 2784 ahead of him while the play's zone code is
// 0 or 1 (far from the goal the defenders guard) and 2048 in every other
// zone, from zone 2 on: an opponent 2400 ahead shuts it only in zones 0
// and 1; one 1800 ahead shuts it everywhere, one 3000 ahead nowhere.
TEST(CarrierLane, TheLaneReachesFurtherFarFromTheGuardedGoal) {
  struct Case {
    float dx;
    std::uint8_t zone;
    bool clear;
  };
  const Case cases[] = {
      {2400.0f, 0, false}, {2400.0f, 1, false}, {2400.0f, 2, true}, {2400.0f, 3, true}, {2400.0f, 4, true},
      {2400.0f, 5, true},  {1800.0f, 1, false}, {1800.0f, 2, false}, {1800.0f, 5, false}, {3000.0f, 0, true},
      {3000.0f, 2, true},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(fps_kind == 0 ? "60 Hz" : "50 Hz") + ", " + std::to_string(static_cast<int>(c.dx)) + " ahead, zone " +
                   std::to_string(c.zone));
      side1_on_the_ball(fps_kind);
      in_his_way(4, c.dx);
      player_by_id(kCarrier).zone_code = c.zone;
      check_carrier_lane();
      EXPECT_EQ(carrier_lane_clear(), c.clear);
      EXPECT_EQ(g_team_analysis.carrier_lane_hold, c.clear ? scaled_frames(5) : 0);
    }
  }
}

TEST(CarrierLane, TheAlwaysCycleRunsBothWatches) {
  side1_on_the_ball(0);
  for (int i = 0; i < scaled_frames(10); ++i) {
    run_decision_schedule();
    ++g_match_frame.frame_counter;
  }
  EXPECT_EQ(g_rule_event.open_lane[1], 1);
  EXPECT_TRUE(carrier_lane_clear());
}

}  // namespace
