// Controlled-player switching: the switch button, the assisted modes and
// the rows' control kinds, on scenario pitches with one or two pad rows.
#include <gtest/gtest.h>

#include "frontend/controller_config.h"
#include "graphics/characters/character_model.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"

namespace {

using kvtest::ScenarioPlayer;

class Switching : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }

  ControllerSlot& Row(int r, std::uint8_t mode, std::uint8_t driven) {
    ControllerSlot& row = g_controller_slots.rows[r];
    row.controller_index = static_cast<std::uint8_t>(r);
    row.team_index = 0;
    row.mode = mode;
    row.driven_player_id = driven;
    row.hold_counter = 0;
    row.cooldown = 0;
    link_controller_rows();
    find_team_next_rows();
    return row;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      kvtest::refresh_player_geometry();
      auto_switch_players();
    }
  }
};

// The switch button is refused while the driven player is about to reach a
// free ball; far from it the cursor moves to the team-mate nearest the ball.
TEST_F(Switching, ButtonRefusedNearAFreeBall) {
  struct Case {
    float driven_x;
    std::uint8_t want;
  };
  for (const Case c : {Case{-200.0f, 4}, Case{-3000.0f, 6}}) {
    SetUp();
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
    kvtest::place_scenario_player(ScenarioPlayer{4, c.driven_x, 0.0f, 0, 3000, 0, 11, 0, 0});
    kvtest::place_scenario_player(ScenarioPlayer{6, -100.0f, 300.0f, 0, 0, 0, 1, 0, 0});
    g_ball_play.out_of_possession[0] = 1;
    Row(0, 1, 4);
    g_match_pads.records[0].held = kSwitchButton;
    Frames(2);
    EXPECT_EQ(g_controller_slots.rows[0].driven_player_id, c.want) << c.driven_x;
  }
}

// Assisted rows follow the ball in open play, never at a kick-off, and a
// mode-1 row never switches by itself.
TEST_F(Switching, AutomaticSwitchingBySituationAndMode) {
  struct Case {
    std::uint8_t situation, mode;
    std::uint8_t want;
  };
  const Case cases[] = {
      {kSituationOpenPlay, 3, 6},
      {kSituationKickOff, 3, 4},
      {24, 3, 4},  // penalty
      {kSituationOpenPlay, 1, 4},
      {kSituationOpenPlay, 0, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    set_game_state(1, c.situation);
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
    kvtest::place_scenario_player(ScenarioPlayer{4, -4000.0f, 0.0f, 0, 0, 0, 1, 0, 0});
    kvtest::place_scenario_player(ScenarioPlayer{6, -100.0f, 0.0f, 0, 0, 0, 1, 0, 0});
    Row(0, c.mode, 4);
    Frames(8);
    EXPECT_EQ(g_controller_slots.rows[0].driven_player_id, c.want)
        << "situation " << int(c.situation) << " mode " << int(c.mode);
  }
}

TEST_F(Switching, ModeOneRowSwitchesOnlyOnRequest) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  kvtest::place_scenario_player(ScenarioPlayer{4, -4000.0f, 0.0f, 0, 0, 0, 1, 0, 0});
  kvtest::place_scenario_player(ScenarioPlayer{6, -100.0f, 0.0f, 0, 0, 0, 1, 0, 0});
  Row(0, 1, 4);
  Frames(20);
  EXPECT_EQ(g_controller_slots.rows[0].driven_player_id, 4);
  update_controlled_players(&g_match_players.slots[4], 2);
  Frames(2);
  EXPECT_EQ(g_controller_slots.rows[0].driven_player_id, 6);
}

TEST_F(Switching, PlayerDrivenByOneRowIsNeverPickedByAnother) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  kvtest::place_scenario_player(ScenarioPlayer{4, -4000.0f, 0.0f, 0, 0, 0, 1, 0, 0});
  kvtest::place_scenario_player(ScenarioPlayer{5, -4000.0f, 600.0f, 0, 0, 0, 1, 0, 0});
  kvtest::place_scenario_player(ScenarioPlayer{6, -100.0f, 0.0f, 0, 0, 0, 1, 0, 0});
  Row(0, 3, 4);
  Row(2, 3, 5);
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    EXPECT_NE(g_controller_slots.rows[0].driven_player_id, g_controller_slots.rows[2].driven_player_id);
  }
  EXPECT_TRUE(g_controller_slots.rows[0].driven_player_id == 6 || g_controller_slots.rows[2].driven_player_id == 6);
}

TEST_F(Switching, ControlKindsFollowTheRows) {
  Row(0, 0, 4);
  refresh_control_kinds();
  EXPECT_EQ(g_match_players.slots[4].control_kind, kControlPad);
  EXPECT_EQ(g_match_players.slots[5].control_kind, kControlComputerMate);  // team with a fixed-player row
  EXPECT_EQ(g_match_players.slots[15].control_kind, kControlComputerTeam);
  Row(0, 2, 4);
  refresh_control_kinds();
  EXPECT_EQ(g_match_players.slots[5].control_kind, kControlPad);
  EXPECT_TRUE(is_pad_controlled_live(&g_match_players.slots[4]));
  EXPECT_EQ(find_controller_of_player(&g_match_players.slots[4]), 0);
  EXPECT_EQ(find_controller_of_player(&g_match_players.slots[5]), 255);
}

// Of the two cheapest for the switch button, the second (ahead of the ball,
// within 1024 of the first, whose place is poor) wins when the first is off
// screen or the second on screen, or when their distances to the ball differ
// by at most 640.
TEST_F(Switching, SecondChoiceFollowsTheView) {
  struct Case {
    float second_x;
    bool first_culled, second_culled;
    std::uint8_t want;
  };
  const Case cases[] = {
      {850.0f, false, false, 7}, {850.0f, false, true, 6}, {850.0f, true, true, 7},
      {850.0f, true, false, 7},  {500.0f, false, true, 7},
  };
  for (const Case& c : cases) {
    SetUp();
    reset_character_models();
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
    kvtest::place_scenario_player(ScenarioPlayer{4, -3000.0f, 3000.0f, 0, 3000, 0, 11, 0, 0});
    kvtest::place_scenario_player(ScenarioPlayer{6, -100.0f, 0.0f, 0, 0, 0, 1, 0, 0});
    kvtest::place_scenario_player(ScenarioPlayer{7, c.second_x, 0.0f, 0, 0, 0, 1, 0, 0});
    charmodel_create(g_match_players.slots[6].motion_slot)->culled = c.first_culled;
    charmodel_create(g_match_players.slots[7].motion_slot)->culled = c.second_culled;
    g_ball_play.out_of_possession[0] = 1;
    Row(0, 1, 4);
    g_match_pads.records[0].held = kSwitchButton;
    Frames(2);
    EXPECT_EQ(g_controller_slots.rows[0].driven_player_id, c.want)
        << c.second_x << " culled " << c.first_culled << c.second_culled;
  }
  reset_character_models();
}

// After the other side's touch an assisted row passes over a team-mate
// who is off screen.
TEST_F(Switching, AssistedRowSkipsOffScreenTeamMatesAfterTheOtherSidesTouch) {
  for (const bool culled : {false, true}) {
    SetUp();
    reset_character_models();
    set_game_state(1, kSituationOpenPlay);
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
    g_ball_play.touch_ids[0] = 13;
    kvtest::place_scenario_player(ScenarioPlayer{4, -4000.0f, 0.0f, 0, 0, 0, 1, 0, 0});
    kvtest::place_scenario_player(ScenarioPlayer{6, -100.0f, 0.0f, 0, 0, 0, 1, 0, 0});
    kvtest::place_scenario_player(ScenarioPlayer{7, -600.0f, 0.0f, 0, 0, 0, 1, 0, 0});
    charmodel_create(g_match_players.slots[6].motion_slot)->culled = culled;
    Row(0, 3, 4);
    Frames(8);
    EXPECT_EQ(g_controller_slots.rows[0].driven_player_id, culled ? 7 : 6);
  }
  reset_character_models();
}

// At a restart a team with two rows hands its players nearest the restart
// point to its rows in link order, and the active pairs follow.
TEST_F(Switching, RestartHandsTheNearestPlayersToTheRowsInLinkOrder) {
  kvtest::place_moving_ball(1000.0f, kBallRestHeight, 0.0f, 0, 0);
  kvtest::place_scenario_player(ScenarioPlayer{5, 1100.0f, 0.0f, 0, 0, 0, 0, 0, 0});
  kvtest::place_scenario_player(ScenarioPlayer{6, 1200.0f, 0.0f, 0, 0, 0, 0, 0, 0});
  Row(3, 3, 9);
  Row(1, 3, 9);
  ASSERT_EQ(g_switch_state.next_row[0], 1);
  update_controlled_players(&g_match_players.slots[0], 3);
  EXPECT_EQ(g_controller_slots.rows[1].driven_player_id, 5);
  EXPECT_EQ(g_controller_slots.rows[3].driven_player_id, 6);
  EXPECT_EQ(g_active_player_pair[0].active, 5);
  EXPECT_EQ(g_active_player_pair[0].second, 6);
}

// Taking the ball moves the cursor of the taker's row to him.
TEST_F(Switching, TakingTheBallClaimsTheRow) {
  Row(0, 2, 4);
  kvtest::place_scenario_player(ScenarioPlayer{4, -3000.0f, 0.0f, 0, 0, 0, 1, 0, 0});
  MatchPlayer& p = kvtest::place_scenario_player(ScenarioPlayer{7, -10.0f, 0.0f, 0, 0, 0, 1, 0, 0});
  update_controlled_players(&p, 8);
  EXPECT_EQ(g_controller_slots.rows[0].driven_player_id, 7);
  EXPECT_EQ(g_active_player_pair[0].active, 7);
  EXPECT_TRUE(is_active_or_controlled(&p));
}

}  // namespace
