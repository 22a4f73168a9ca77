// The per-frame geometry of a figure: his distance-sorted lists of the
// active players of each side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "match/actions/shared/player_geometry.h"
#include "match/actions/shared/second_family_services.h"
#include "match/core/match_random.h"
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

// The pass works each pair once and takes the bearing back as the bearing
// there turned half a circle: that holds for every pair of points, on the
// axes, the diagonals, under one unit apart (both differences truncate to 0)
// and far apart.
TEST(PlayerGeometry, TheBearingBackIsTheBearingThereTurnedHalfACircle) {
  const float steps[] = {0.0f, 0.4f, 0.99f, 1.0f, 1.5f, 7.0f, 255.0f, 256.0f, 4096.5f, 13465.0f, 9.0e6f};
  for (float ax : {0.0f, -3.25f, 1000.0f})
    for (float dx : steps)
      for (float dz : steps)
        for (int sx : {1, -1})
          for (int sz : {1, -1})
            for (float scale : {1.0f, 3.0f}) {
              const float bx = ax + sx * dx * scale, bz = -ax + sz * dz;
              const std::uint16_t there = angle_to_point(ax, -ax, bx, bz);
              const std::uint16_t back = angle_to_point(bx, bz, ax, -ax);
              const bool same = static_cast<std::int32_t>(bx - ax) == 0 && static_cast<std::int32_t>(bz + ax) == 0;
              EXPECT_EQ(back, same ? there : static_cast<std::uint16_t>(there ^ 0x8000u))
                  << ax << " to " << bx << "," << bz;
            }
}

// The pass writes, byte for byte, what the one-figure refresh writes: the
// ball and goal values, the bearings and squared distances to all 23
// figures and the near lists, with players stacked on one point, under a
// unit apart, off the pitch and not taking part.
TEST(PlayerGeometry, ThePassWritesWhatTheOneFigureRefreshWrites) {
  kvtest::reset_scenario();
  std::uint32_t r = 99;
  auto next = [&r] {
    r = r * 1103515245u + 12345u;
    return static_cast<float>(static_cast<std::int32_t>(r >> 8) % 30000 - 15000) + static_cast<float>(r & 3) * 0.25f;
  };
  for (auto& p : g_match_players.slots) {
    p.x = next();
    p.z = next() / 2.0f;
  }
  g_match_players.slots[4].x = g_match_players.slots[9].x;  // one point
  g_match_players.slots[4].z = g_match_players.slots[9].z;
  g_match_players.slots[15].x = g_match_players.slots[3].x + 0.5f;  // under a unit apart
  g_match_players.slots[15].z = g_match_players.slots[3].z - 0.75f;
  g_match_players.slots[6].x = g_match_players.slots[2].x;  // same distance from many
  g_match_players.slots[6].z = -g_match_players.slots[2].z;
  g_match_players.slots[11].action_state = kNoActionState;
  g_match_players.slots[20].action_state = kNoActionState;

  MatchPlayerArray one = g_match_players;
  for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
    g_match_players = one;
    update_player_ball_geometry(&g_match_players.slots[slot], 0);
    one.slots[slot] = g_match_players.slots[slot];
  }
  g_match_players = one;
  for (auto& p : g_match_players.slots) p.near_ids[0][0] = p.near_ids[1][5] = 77;
  for (auto& p : g_match_players.slots) p.bearings[8] = 1234, p.dist_sq[17] = 5678, p.ball_dist = 0;
  update_all_player_geometry();
  for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
    const MatchPlayer &a = g_match_players.slots[slot], &b = one.slots[slot];
    EXPECT_EQ(std::memcmp(a.bearings, b.bearings, sizeof a.bearings), 0) << slot;
    EXPECT_EQ(std::memcmp(a.dist_sq, b.dist_sq, sizeof a.dist_sq), 0) << slot;
    EXPECT_EQ(std::memcmp(a.near_ids, b.near_ids, sizeof a.near_ids), 0) << slot;
    EXPECT_EQ((std::vector<std::uint32_t>{a.ball_angle, a.ball_dist_sq, a.ball_dist, a.goal_angle, a.goal_dist_sq,
                                          a.own_goal_angle, a.own_goal_dist_sq}),
              (std::vector<std::uint32_t>{b.ball_angle, b.ball_dist_sq, b.ball_dist, b.goal_angle, b.goal_dist_sq,
                                          b.own_goal_angle, b.own_goal_dist_sq}))
        << slot;
  }
}

// On many fields, with players on a coarse grid (so that equal distances are
// common) and a different set not taking part each time, every near list is
// the stable sort of the side's active players by distance.
TEST(PlayerGeometry, NearListsAreTheStableSortByDistanceOnManyFields) {
  kvtest::reset_scenario();
  const MatchPlayerArray start = g_match_players;
  std::uint32_t r = 7;
  auto next = [&r](std::uint32_t n) {
    r = r * 1103515245u + 12345u;
    return (r >> 12) % n;
  };
  for (int field = 0; field < 300; ++field) {
    g_match_players = start;
    for (auto& p : g_match_players.slots) {
      p.x = 512.0f * static_cast<float>(static_cast<int>(next(9)) - 4);
      p.z = 512.0f * static_cast<float>(static_cast<int>(next(7)) - 3);
      if (next(5) == 0) p.action_state = kNoActionState;
    }
    update_all_player_geometry();
    for (const MatchPlayer& p : g_match_players.slots)
      for (int side = 0; side < 2; ++side) {
        std::vector<int> want;
        for (int id = first_id_of_side(side); id < first_id_of_side(side) + kPlayersPerSide; ++id)
          if (player_is_active(&g_match_players.slots[id])) want.push_back(id);
        std::stable_sort(want.begin(), want.end(), [&p](int a, int b) { return p.dist_sq[a] < p.dist_sq[b]; });
        want.resize(kPlayersPerSide, 255);
        ASSERT_EQ(list_of(p, side), want) << "field " << field << " player " << int(p.id) << " side " << side;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, BallDistanceRankingTest, ::testing::Values(0, 1));

}  // namespace
