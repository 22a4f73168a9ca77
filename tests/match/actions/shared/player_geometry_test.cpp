// The per-frame geometry of a figure: his distance-sorted lists of the
// active players of each side.
#include <gtest/gtest.h>

#include <vector>

#include "match/actions/shared/second_family_services.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"

namespace {

std::vector<int> list_of(const MatchPlayer& p, int side) {
  return std::vector<int>(p.near_ids[side], p.near_ids[side] + kPlayersPerSide);
}

TEST(PlayerGeometry, NearListsSortActivePlayersByDistanceAndEndWith255) {
  kvtest::reset_scenario();
  g_match_players.slots[9].action_state = kNoActionState;  // not taking part
  kvtest::place_scenario_player({.id = 7, .x = 50.0f});
  kvtest::place_scenario_player({.id = 3, .x = 100.0f});
  kvtest::place_scenario_player({.id = 15, .x = 30.0f});
  kvtest::place_scenario_player({.id = 14, .x = -30.0f});  // same distance as 15: id order
  const MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 0.0f});

  const std::vector<int> own = list_of(p, 0);
  EXPECT_EQ((std::vector<int>{own[0], own[1], own[2]}), (std::vector<int>{5, 7, 3}));
  EXPECT_NE(own[9], 255);
  EXPECT_EQ(own[10], 255) << "ten active players on side 0";
  for (int id : own) EXPECT_NE(id, 9);
  for (int k = 1; k < 10; ++k) EXPECT_LE(p.dist_sq[own[k - 1]], p.dist_sq[own[k]]);

  const std::vector<int> other = list_of(p, 1);
  EXPECT_EQ(other[0], 14);
  EXPECT_EQ(other[1], 15);
  EXPECT_NE(other[10], 255) << "eleven active players on side 1";
}

// The ranking orders each side's fielded players by the squared ball
// distances it finds (those of the frame before: the geometry is refreshed
// after it), keeps id order for equal distances, leaves out players whose
// figure is off or who are not on the sheet, and ends a short list with 255.
class BallDistanceRankingTest : public ::testing::TestWithParam<int> {};

TEST_P(BallDistanceRankingTest, SortsFieldedPlayersByTheDistancesItFinds) {
  kvtest::reset_scenario(12345, GetParam());
  struct Case {
    std::uint8_t id;
    std::int32_t dist_sq;
  };
  // Side 0: 4 nearest, 6 and 8 tied (id order), the rest far in id order;
  // side 1: 20 nearest, 13 unsigned-huge (last), 16 off the sheet.
  const Case cases[] = {{4, 100}, {6, 400}, {8, 400}, {20, 50}, {13, -1}};
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].ball_dist_sq = 1000000 + id;
  for (const Case& c : cases) g_match_players.slots[c.id].ball_dist_sq = c.dist_sq;
  const MatchPlayer& off = g_match_players.slots[16];
  g_team_data.squads[off.team & 1][off.squad_slot % kSquadSize].on_sheet = 0;
  build_active_player_lists();
  const std::vector<int> side0(g_ball_distance_ranking.ids[0], g_ball_distance_ranking.ids[0] + kPlayersPerSide);
  const std::vector<int> side1(g_ball_distance_ranking.ids[1], g_ball_distance_ranking.ids[1] + kPlayersPerSide);
  EXPECT_EQ(side0, (std::vector<int>{4, 6, 8, 1, 2, 3, 5, 7, 9, 10, 11}));
  EXPECT_EQ(side1, (std::vector<int>{20, 12, 14, 15, 17, 18, 19, 21, 22, 13, 255}));

  // The frame's geometry does not move the ranking until the next build.
  kvtest::refresh_player_geometry();
  EXPECT_EQ(std::vector<int>(g_ball_distance_ranking.ids[0], g_ball_distance_ranking.ids[0] + kPlayersPerSide), side0);
}

INSTANTIATE_TEST_SUITE_P(BothRates, BallDistanceRankingTest, ::testing::Values(0, 1));

}  // namespace
