// The per-frame geometry of a figure: his distance-sorted lists of the
// active players of each side.
#include <gtest/gtest.h>

#include <vector>

#include "match/core/match_player.h"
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

}  // namespace
