// Penalty-area tests, the play reference point and the zone codes.
#include <gtest/gtest.h>

#include "match/core/pitch_zones.h"
#include "match/harness/match_harness.h"

namespace {

class PitchZones : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::start_open_play();
  }
};

TEST_F(PitchZones, PenaltyAreaBoundaries) {
  const MatchPlayer& p = kvtest::place_player(5, 9241.0f, 0.0f);
  EXPECT_FALSE(in_attacking_box(&p));
  EXPECT_FALSE(in_penalty_box(&p, 0));
  const MatchPlayer& q = kvtest::place_player(5, 9242.0f, 5160.0f);
  EXPECT_FALSE(in_attacking_box(&q));  // strict width
  EXPECT_TRUE(in_penalty_box(&q, 0));   // width inclusive
  const MatchPlayer& r = kvtest::place_player(5, 9242.0f, 5160.7f);
  EXPECT_TRUE(in_penalty_box(&r, 0));  // z truncated first
  EXPECT_EQ(penalty_box_of_point(9242.0f, 5159.9f), 1);
  EXPECT_EQ(penalty_box_of_point(-9242.0f, 0.0f), -1);
  EXPECT_EQ(penalty_box_of_point(9242.0f, 5160.0f), 0);
  // Side 1 attacks -x: its own area is at +x.
  const MatchPlayer& d = kvtest::place_player(16, 10000.0f, 0.0f);
  EXPECT_TRUE(in_own_box(&d));
  EXPECT_FALSE(in_attacking_box(&d));
}

TEST_F(PitchZones, KeeperAreaTest) {
  MatchPlayer& k = kvtest::place_player(1, -13600.0f, 0.0f);
  kvtest::place_ball(-13500.0f, -28.0f, 0.0f);
  EXPECT_FALSE(in_own_box_for_keeper(&k));  // both behind the line
  kvtest::place_ball(-13000.0f, -28.0f, 0.0f);
  EXPECT_TRUE(in_own_box_for_keeper(&k));
  k.x = -13000.0f;
  kvtest::place_ball(-13500.0f, -28.0f, 0.0f);
  EXPECT_TRUE(in_own_box_for_keeper(&k));
}

TEST_F(PitchZones, ZoneCodeBands) {
  const struct {
    std::int32_t x, z;
    bool opp_half;
    std::uint8_t code;
  } cases[] = {
      {2304, 0, false, 1}, {2304, 0, true, 0},  {2305, 0, false, 2}, {7705, 4392, false, 4},
      {7704, 4392, false, 3}, {8217, 0, false, 3}, {8218, 0, false, 5}, {5745, 0, false, 2},
  };
  for (auto c : cases) EXPECT_EQ(zone_code_of(c.x, c.z, c.opp_half), c.code) << c.x << "," << c.z;
}

TEST_F(PitchZones, ReferencePointDuringAThrowIn) {
  set_game_state(1, 3);
  g_match_flow.restart_x = 13400.0f;
  g_match_flow.restart_z = 8800.0f;
  kvtest::place_ball(0.0f, -28.0f, 0.0f);
  float x = 0, z = 0;
  play_reference_point(&player_by_id(4), x, z);
  EXPECT_EQ(x, 13337.0f);
  EXPECT_EQ(z, 9049.0f);
  // On the halfway line: in neither half.
  set_game_state(1, 1);
  g_ball_play.focus_point_x = 0;
  g_ball_play.focus_point_z = 100;
  EXPECT_FALSE(play_midpoint_own_half(&player_by_id(4)));
  EXPECT_FALSE(play_midpoint_opp_half(&player_by_id(4)));
  g_ball_play.focus_point_x = 7000;
  EXPECT_TRUE(play_deep_opp_6016(&player_by_id(4)));
  EXPECT_TRUE(play_deep_own_6016(&player_by_id(15)));
}

// A shot is ruled out from beyond the longest shot's range, from deep in his
// own half and from the wide deep zone; inside that range with the play in
// the middle it stands, for either side.
TEST_F(PitchZones, ShotRuledOutByRangeDepthAndZone) {
  set_game_state(1, 1);
  const struct {
    std::uint8_t id;
    std::uint32_t goal_dist_sq;
    std::int16_t focus_x;
    std::uint8_t zone;
    bool ruled_out;
  } cases[] = {
      {4, kLongestShotSq - 1, 0, 0, false},      {4, kLongestShotSq, 0, 0, true},
      {15, kLongestShotSq - 1, 0, 0, false},     {15, kLongestShotSq, 0, 0, true},
      {4, 0, -8730, 0, true},                    {15, 0, 8730, 0, true},
      {4, 0, -8729, 0, false},                   {4, 0, 0, 4, true},
      {4, 0, 0, 5, false},
  };
  for (const auto& c : cases) {
    MatchPlayer& p = player_by_id(c.id);
    p.goal_dist_sq = c.goal_dist_sq;
    p.zone_code = c.zone;
    g_ball_play.focus_point_x = c.focus_x;
    g_ball_play.focus_point_z = 0;
    EXPECT_EQ(shot_ruled_out(&p), c.ruled_out) << int(c.id) << " " << c.goal_dist_sq << " " << c.focus_x << " " << int(c.zone);
  }
}

}  // namespace
