// Proximity queries on a pitch cleared of everyone but the figures a case
// places (the others off the pitch and out of play).
#include <gtest/gtest.h>

#include "match/core/active_player_pair.h"
#include "match/core/proximity.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

using kvtest::ScenarioPlayer;

class Proximity : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].action_state = kNoActionState;
  }
  MatchPlayer& Put(std::uint8_t id, float x, float z) {
    return kvtest::place_scenario_player(ScenarioPlayer{id, x, z, 0, 0, 0, 1, 0, 0});
  }
};

TEST_F(Proximity, CountsNearAPointSkipTheKeeperAndAbsentPlayers) {
  Put(12, 100.0f, 0.0f);   // keeper: never counted
  Put(15, 200.0f, 100.0f);
  Put(16, -250.0f, 0.0f);  // |dx| 250: outside a half-size of 250
  Put(17, 0.0f, 240.0f);
  EXPECT_EQ(count_outfield_near_point(1, 250.0f, 0.0f, 0.0f), 2);
  EXPECT_EQ(count_outfield_near_point_xz(1, 0.0f, 0.0f, 251.0f), 3);
  EXPECT_EQ(count_outfield_near_point(0, 250.0f, 0.0f, 0.0f), 0);
}

TEST_F(Proximity, NearestOfAKindWithExclusions) {
  MatchPlayer& p = Put(5, 0.0f, 0.0f);
  Put(15, 300.0f, 0.0f);
  Put(16, 500.0f, 0.0f);
  Put(7, 0.0f, 400.0f);
  EXPECT_EQ(nearest_player_of_kind(&p, 0, 1), 15);
  EXPECT_EQ(nearest_player_of_kind(&p, 0, 2), 7);
  g_active_player_pair[1].active = 15;
  EXPECT_EQ(nearest_player_of_kind(&p, 1, 1), 16);
  // Exclusion 2 also skips players more than 1024 behind him.
  g_match_players.slots[16].x = -1500.0f;
  EXPECT_EQ(nearest_player_of_kind(&p, 2, 1), kNoPlayer);
  EXPECT_TRUE(nearest_opponent_within(&p, 300.0f));
  EXPECT_FALSE(nearest_opponent_within(&p, 299.0f));
}

TEST_F(Proximity, PlayersBehindAndInACone) {
  MatchPlayer& p = Put(9, 3000.0f, 0.0f);
  Put(14, 2000.0f, 500.0f);   // opponent nearer p's own goal line
  Put(15, 5000.0f, 0.0f);
  Put(16, 1000.0f, 4000.0f);  // wide
  EXPECT_EQ(count_players_behind(&p, 1, 2), 2);
  EXPECT_EQ(count_players_behind(&p, 1, 3), 1);  // filter 3 skips the wide one
  p.z = 6000.0f;
  EXPECT_EQ(count_players_behind(&p, 1, 2), 0);  // only counted near the middle
  p.z = 0.0f;
  std::uint8_t ids[11] = {};
  EXPECT_EQ(list_players_in_cone(&p, 1, 0, 0x2000, 2500.0f, ids), 1);
  EXPECT_EQ(ids[0], 15);
  EXPECT_EQ(list_players_in_cone(&p, 1, 0, 0, 2500.0f, ids), 2);
}

}  // namespace
