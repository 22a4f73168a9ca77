// The pressing-pair choices: who is chosen for a point, by kind and by
// arrival at the ball, with their candidate rules and tie orders.
#include <gtest/gtest.h>

#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"

namespace {

const std::uint8_t* pair_of(int side) { return g_team_positions.pressing_pair[side]; }

// Side 0's players 3..6 stand on a line toward (0, 0); everybody else is
// parked far away.
void line_up() {
  kvtest::reset_scenario();
  for (std::uint8_t id = 3; id <= 6; ++id)
    kvtest::place_scenario_player({.id = id, .x = -600.0f * static_cast<float>(id - 2), .z = 0.0f});
}

TEST(PressingPairs, PointChoiceProjectsSixteenFramesAndSkipsStates) {
  line_up();
  choose_pressing_pair_for_point(0, 0.0f, 0.0f, 0, 1);
  EXPECT_EQ(pair_of(0)[0], 3);
  EXPECT_EQ(pair_of(0)[1], 4);
  // Player 3 runs away fast: 16 frames on he is the farthest.
  g_match_players.slots[3].vx = -200.0f;
  choose_pressing_pair_for_point(0, 0.0f, 0.0f, 0, 1);
  EXPECT_EQ(pair_of(0)[0], 4);
  EXPECT_EQ(pair_of(0)[1], 5);
  g_match_players.slots[3].vx = 0.0f;
  // State 44 never; kind 1 skips a player in state 20; state 53 only in
  // sub-state 48.
  struct Case {
    std::uint8_t state;
    std::uint16_t sub;
    std::uint8_t first;
  };
  for (const Case c : {Case{44, 0, 4}, Case{20, 0, 4}, Case{53, 0, 4}, Case{53, 48, 3}, Case{7, 0, 3}}) {
    g_match_players.slots[3].action_state = c.state;
    g_match_players.slots[3].sub_state = c.sub;
    choose_pressing_pair_for_point(0, 0.0f, 0.0f, 0, 1);
    EXPECT_EQ(pair_of(0)[0], c.first) << int(c.state) << "/" << c.sub;
  }
}

TEST(PressingPairs, RoleWeightingOfKindsTwoAndThree) {
  line_up();
  // Roles 1, 3, 4, 5 and 7 count double in kind 2 and are left out in kind 3.
  kvtest::place_scenario_player({.id = 4, .x = -700.0f, .z = 0.0f});
  for (std::uint8_t id = 3; id <= 6; ++id) g_match_players.slots[id].role = 8;
  choose_pressing_pair_for_point(0, 0.0f, 0.0f, 0, 2);
  EXPECT_EQ(pair_of(0)[0], 3);
  g_match_players.slots[3].role = 3;
  choose_pressing_pair_for_point(0, 0.0f, 0.0f, 0, 2);
  EXPECT_EQ(pair_of(0)[0], 4);  // 700 squared against 600 squared doubled
  EXPECT_EQ(pair_of(0)[1], 3);
  g_match_players.slots[4].role = 4;
  choose_pressing_pair_for_point(0, 0.0f, 0.0f, 0, 3);
  EXPECT_EQ(pair_of(0)[0], 5);
  EXPECT_EQ(pair_of(0)[1], 6);
}

TEST(PressingPairs, ByKindCandidates) {
  line_up();
  MatchPlayer& p = g_match_players.slots[3];
  g_active_player_pair[0] = {.active = 3, .second = 6};
  // Kind 0 and 3 leave the player out, kind 1 takes everybody.
  set_pressing_pair_by_kind(&p, 0.0f, 0.0f, 0, 0);
  EXPECT_EQ(pair_of(0)[0], 4);
  set_pressing_pair_by_kind(&p, 0.0f, 0.0f, 0, 1);
  EXPECT_EQ(pair_of(0)[0], 3);
  // Kind 2: only the side's second player and players in state 7 or 21.
  set_pressing_pair_by_kind(&p, 0.0f, 0.0f, 0, 2);
  EXPECT_EQ(pair_of(0)[0], 6);
  EXPECT_EQ(pair_of(0)[1], 255);
  g_match_players.slots[5].action_state = 21;
  set_pressing_pair_by_kind(&p, 0.0f, 0.0f, 0, 2);
  EXPECT_EQ(pair_of(0)[0], 5);
  EXPECT_EQ(pair_of(0)[1], 6);
}

TEST(PressingPairs, ByArrivalTakesWhoMeetsTheBallFirst) {
  kvtest::reset_scenario();
  // The ball rolls along +x; player 8 waits on its line ahead, player 4
  // stands beside its start, player 7 far behind it.
  kvtest::place_scenario_player({.id = 4, .x = 300.0f, .z = 900.0f});
  kvtest::place_scenario_player({.id = 7, .x = -4000.0f, .z = 0.0f});
  kvtest::place_scenario_player({.id = 8, .x = 2500.0f, .z = 0.0f});
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 5000);
  set_pressing_pair_by_arrival(0, 0, 35);
  const std::uint8_t first = pair_of(0)[0], second = pair_of(0)[1];
  EXPECT_TRUE(first == 4 || first == 8);
  EXPECT_TRUE(second == 4 || second == 8);
  EXPECT_NE(first, second);
  // The keeper only with allow.
  kvtest::place_scenario_player({.id = 1, .x = 100.0f, .z = 0.0f});
  set_pressing_pair_by_arrival(0, 0, 35);
  EXPECT_NE(pair_of(0)[0], 1);
  set_pressing_pair_by_arrival(0, 1, 35);
  EXPECT_EQ(pair_of(0)[0], 1);
}

TEST(PressingPairs, NearOnlyKeepsToThePlayersNearTheBall) {
  line_up();
  kvtest::place_scenario_player({.id = 10, .x = 0.0f, .z = 6000.0f});
  kvtest::refresh_player_geometry();
  // The point lies next to player 10, but he is far from the ball.
  set_pressing_pair_to_point_near(0, 0.0f, 5800.0f, 0);
  EXPECT_NE(pair_of(0)[0], 10);
  choose_pressing_pair_for_point(0, 0.0f, 5800.0f, 0, 1);
  EXPECT_EQ(pair_of(0)[0], 10);
}

// The pair nearest the ball: the keeper only when allowed, a tie to the
// lower id, and with the keeper allowed the fill of 255 taken as it stands
// when fewer than two players are active.
TEST(PressingPairs, NearBallRanking) {
  line_up();
  kvtest::place_scenario_player({.id = 1, .x = -300.0f, .z = 0.0f});
  // Player 6 at 600 from the ball as player 3 is: the tie goes to 3.
  kvtest::place_scenario_player({.id = 6, .x = 0.0f, .z = 600.0f});
  kvtest::refresh_player_geometry();
  struct Case {
    int allow;
    std::uint8_t first, second;
  };
  for (const Case c : {Case{0, 3, 6}, Case{1, 1, 3}}) {
    set_pressing_pair_near_ball(0, c.allow);
    EXPECT_EQ(pair_of(0)[0], c.first) << c.allow;
    EXPECT_EQ(pair_of(0)[1], c.second) << c.allow;
  }
  // Only player 3 left active on side 0.
  for (std::uint8_t id = 1; id <= 11; ++id)
    if (id != 3) g_match_players.slots[id].action_state = kNoActionState;
  for (const Case c : {Case{0, 3, 2}, Case{1, 3, kNoPlayer}}) {
    set_pressing_pair_near_ball(0, c.allow);
    EXPECT_EQ(pair_of(0)[0], c.first) << c.allow;
    EXPECT_EQ(pair_of(0)[1], c.second) << c.allow;
  }
}

}  // namespace
