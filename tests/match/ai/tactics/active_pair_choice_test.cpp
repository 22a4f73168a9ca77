// The active and near-ball pairs of a side: who goes for the ball, who backs
// him, and which players stand near it.
#include <gtest/gtest.h>

#include "match/ai/tactics/active_pair_choice.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/defending_records.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"

namespace {

// Side 1's outfield players, parked apart; the ball rests at (bx, 0).
void side_one_around(float bx) {
  kvtest::reset_scenario();
  kvtest::place_moving_ball(bx, kBallRestHeight, 0.0f, 0, 0);
  kvtest::refresh_player_geometry();
}

TEST(ActivePairChoice, NearestTwoToTheBallWithTheActivePlayerFavoured) {
  side_one_around(0.0f);
  kvtest::place_scenario_player({.id = 15, .x = 900.0f, .z = 0.0f});
  kvtest::place_scenario_player({.id = 16, .x = 1200.0f, .z = 0.0f});
  choose_active_pair(13);
  EXPECT_EQ(g_active_player_pair[1].active, 15);
  EXPECT_EQ(g_active_player_pair[1].second, 16);
  // A player a little nearer does not displace the active one; one nearer by
  // the margin (0x400000 squared) does.
  kvtest::place_scenario_player({.id = 17, .x = 100.0f, .z = 0.0f});
  choose_active_pair(13);
  EXPECT_EQ(g_active_player_pair[1].active, 15);
  kvtest::place_scenario_player({.id = 15, .x = 3000.0f, .z = 0.0f});
  choose_active_pair(13);
  EXPECT_EQ(g_active_player_pair[1].active, 17);
  EXPECT_EQ(g_active_player_pair[1].second, 16);
}

// A side a person plays through a switching row chooses its pair like a
// computer side: only a player locked to a row measures at a fraction.
TEST(ActivePairChoice, ASwitchingRowLocksNobody) {
  side_one_around(0.0f);
  kvtest::place_scenario_player({.id = 15, .x = 300.0f, .z = 0.0f});
  kvtest::place_scenario_player({.id = 20, .x = 3000.0f, .z = 0.0f});
  g_active_player_pair[1] = {.active = 20, .second = 21};
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].mode = 0;  // locked to him
  g_controller_slots.rows[0].driven_player_id = 20;
  g_controller_slots.rows[0].team_index = player_by_id(13).team;
  player_by_id(20).control_kind = 0;
  kvtest::refresh_player_geometry();
  choose_active_pair(13);
  EXPECT_EQ(g_active_player_pair[1].active, 20);
  g_controller_slots.rows[0].mode = 1;  // a switching row
  choose_active_pair(13);
  EXPECT_EQ(g_active_player_pair[1].active, 15);
}

TEST(NearBallPair, TwoNearestWithin512BesideTheActivePair) {
  side_one_around(0.0f);
  g_active_player_pair[1] = {.active = 14, .second = 255};
  kvtest::place_scenario_player({.id = 14, .x = 50.0f, .z = 0.0f});
  kvtest::place_scenario_player({.id = 15, .x = 300.0f, .z = 0.0f});
  kvtest::place_scenario_player({.id = 16, .x = -300.0f, .z = 0.0f});  // a tie: the earlier id wins
  kvtest::place_scenario_player({.id = 17, .x = 200.0f, .z = 0.0f});
  kvtest::place_scenario_player({.id = 18, .x = 520.0f, .z = 0.0f});  // beyond 512
  update_near_ball_pair(13);
  EXPECT_EQ(g_team_positions.near_ball_pair[1][0], 17);
  EXPECT_EQ(g_team_positions.near_ball_pair[1][1], 15);
  // Nobody within 512: the pair is empty.
  side_one_around(0.0f);
  update_near_ball_pair(13);
  EXPECT_EQ(g_team_positions.near_ball_pair[1][0], 255);
  EXPECT_EQ(g_team_positions.near_ball_pair[1][1], 255);
}

// In zone 3 with the side level with the ball, a marker of a dangerous man
// still covers by his marking (class 1) when his slot's duty is 3; any other
// man off the pair falls to the class of his role.
TEST(CoverClass, LevelSideKeepsTheMarkingClassOnlyForDutyThree) {
  side_one_around(0.0f);
  g_ball_play.out_of_possession[player_by_id(13).team & 1] = 1;
  g_ball_play.out_of_possession[player_by_id(2).team & 1] = 0;
  player_by_id(13).zone_code = 3;
  g_active_player_pair[1] = {.active = 14, .second = 15};
  g_defending.pair_flags = PairChoiceFlags{};
  g_defending.pair_flags.level = 1;
  MatchPlayer& p = kvtest::place_scenario_player({.id = 17, .x = 2000.0f, .z = 0.0f});
  kvtest::place_scenario_player({.id = 6, .x = -2000.0f, .z = 0.0f});  // the man he marks, up-field of the ball
  p.role = 5;
  defending_fields::marking_target(&p) = 6;
  defending_fields::threat_class(&player_by_id(6)) = 3;
  for (const std::uint8_t duty : {0, 1, 2, 3}) {
    p.slot_duty = duty;
    EXPECT_EQ(cover_class(&p), duty == 3 ? 1 : 3) << int(duty);
  }
}

}  // namespace
