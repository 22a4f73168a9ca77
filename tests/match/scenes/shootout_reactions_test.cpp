// The shoot-out figures in state 74: which chain a reaction code starts, the
// walk-back targets, the two lines watching the kicks, the reactions once
// the shoot-out is decided, and the bound on the closing scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "graphics/characters/motion_banks.h"
#include "match/core/action_codes.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/shootout.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/shootout_reactions.h"
#include "match/scenes/shootout_scenes.h"

namespace {

void set_shootout_goals(int a, int b, std::uint32_t kick_index) {
  side_match_record(0).shootout_goals = static_cast<std::int16_t>(a);
  side_match_record(1).shootout_goals = static_cast<std::int16_t>(b);
  g_shootout.kick_index = kick_index;
}

TEST(ShootoutReactions, EachCodeStartsItsChain) {
  const struct {
    std::uint8_t code;
    std::uint16_t first;
  } cases[] = {
      {0, 32},  {4, 32},  {10, 32}, {13, 32}, {17, 32}, {18, 32}, {19, 32},  // motion, follow-up, two ends
      {1, 29},  {3, 29},  {8, 29},  {36, 29},                                // motion, follow-up, end
      {37, 36}, {41, 36}, {45, 36},                                          // turning motions
      {2, 27},  {5, 27},  {9, 27},  {11, 27}, {16, 27}, {20, 27}, {35, 27}, {46, 27}, {49, 27},
  };
  for (const auto& c : cases) EXPECT_EQ(reaction_first_substate(c.code), c.first) << "code " << int(c.code);

  // A code of 50 and up leaves the sub-state as it is.
  kvtest::reset_scenario();
  const PlayerTableEntry e = get_player(4);
  e.player->sub_state = shootout_sub::kOrdinaryStands;
  e.control->reaction_code = 50;
  start_reaction_substate(e);
  EXPECT_EQ(e.player->sub_state, shootout_sub::kOrdinaryStands);
  e.control->reaction_code = 3;
  start_reaction_substate(e);
  EXPECT_EQ(e.player->sub_state, 29);

  // The single-motion codes and the ones that start none.
  const struct {
    std::uint8_t code;
    std::uint16_t motion;
  } motions[] = {{2, 1052}, {21, 1448}, {46, 1448}, {27, 1258}, {47, 1450}, {48, 1449}, {49, 1449}, {3, 0}, {36, 0}};
  for (const auto& m : motions) EXPECT_EQ(reaction_motion_of_code(m.code), m.motion) << "code " << int(m.code);
}

TEST(ShootoutReactions, WalkBackTargetByResult) {
  const struct {
    const char* name;
    std::uint8_t id;
    float x, z;
    int goals0, goals1;
    std::uint32_t kick;
    float tx, tz;
  } cases[] = {
      {"keeper 1 during the kicks", 1, -13000.0f, 0.0f, 1, 1, 2, -12441.0f, -5160.0f},
      {"keeper 12 during the kicks", 12, -13000.0f, 0.0f, 1, 1, 2, -12441.0f, 5160.0f},
      {"side 0 during the kicks", 4, -9000.0f, 100.0f, 1, 1, 2, 0.0f, -5004.5f},
      {"side 1 during the kicks", 15, -9000.0f, 100.0f, 1, 1, 2, 0.0f, 5004.5f},
      {"a loser near the goal walks to the touch line at the halfway line", 15, -9000.0f, 100.0f, 3, 0, 5, 0.0f,
       kTouchLineZ},
      {"a loser nearer the middle keeps his x", 15, -8000.0f, 100.0f, 3, 0, 5, -8000.0f, kTouchLineZ},
      {"a winner goes toward the centre circle", 4, -9000.0f, 100.0f, 3, 0, 5, 0.0f, -2909.6667f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario();
    reset_motion_banks();
    set_shootout_goals(c.goals0, c.goals1, c.kick);
    MatchPlayer& p = player_by_id(c.id);
    p.x = c.x;
    p.z = c.z;
    shootout_return_target(&p);
    EXPECT_FLOAT_EQ(p.target_x, c.tx);
    EXPECT_FLOAT_EQ(p.target_z, c.tz);
    EXPECT_EQ(scene_fields::target_facing(&p), angle_to_point(p.x, p.z, c.tx, c.tz));
  }
}

// Side 0's ids 5, 6 and 7 form the linked trio; the others take ordinary
// places, of which at most three the alternative one; ids 9-11 of each side
// watch from off the screen; the keepers stand by the goal.
TEST(ShootoutReactions, TheLinesWatchingTheKicks) {
  kvtest::reset_scenario(808);
  set_game_state(1, kSituationShootout);
  set_shootout_goals(0, 0, 0);
  g_match_flow.restart_taker = 3;
  g_match_flow.restart_second = 12;
  for (int id = 1; id <= 22; ++id) assign_line_place(get_player(id));
  const auto role = [](int id) { return get_player(id).control->scene_motion; };
  EXPECT_EQ(role(5), 0);
  EXPECT_EQ(role(6), 1);
  EXPECT_EQ(role(7), 2);
  for (int side = 0; side < 2; ++side) {
    int alternative = 0;
    for (int k = 2; k <= 11; ++k) {
      const int id = side * 11 + k;
      if (side == 0 && id >= 5 && id <= 7) continue;
      EXPECT_TRUE(role(id) == 3 || role(id) == 4) << "id " << id;
      alternative += role(id) == 4 ? 1 : 0;
    }
    EXPECT_LE(alternative, 3) << "side " << side;
  }
  const MatchPlayer& lead = player_by_id(5);
  EXPECT_EQ(player_by_id(6).action_param_a, lead.action_param_a + 16);
  EXPECT_EQ(player_by_id(6).action_param_b, lead.action_param_b - 96);
  EXPECT_EQ(player_by_id(7).action_param_b, lead.action_param_b - 192);

  for (int id = 1; id <= 22; ++id) take_line_place(get_player(id));
  for (int id : {9, 10, 11, 20, 21, 22}) EXPECT_EQ(motion_player_of(player_by_id(id))->model_visible, 0) << id;
  const MatchPlayer& keeper = player_by_id(1);
  EXPECT_FLOAT_EQ(keeper.x, -12953.0f);
  EXPECT_FLOAT_EQ(keeper.z, -5160.0f);
  EXPECT_EQ(get_player(1).control->reaction_code, 8);
  EXPECT_EQ(keeper.sub_state, 29);
  // Level shoot-out: nobody leads, so the trio stands in ordinary poses.
  for (int id : {5, 6, 7}) EXPECT_EQ(player_by_id(id).sub_state, 17) << id;
  for (int id = 13; id <= 19; ++id) {
    const std::uint16_t sub = player_by_id(id).sub_state;
    EXPECT_EQ(sub, role(id) == 4 ? 20 : 17) << id;
    EXPECT_FLOAT_EQ(player_by_id(id).z, static_cast<float>(player_by_id(id).action_param_b));
  }
}

TEST(ShootoutReactions, WinnersAndLosersOnceTheShootoutIsDecided) {
  kvtest::reset_scenario(909);
  set_game_state(1, kSituationShootout);
  set_shootout_goals(0, 0, 0);
  for (int id = 1; id <= 22; ++id) assign_line_place(get_player(id));
  set_shootout_goals(3, 0, 5);
  g_match_flow.restart_taker = 2;
  const std::set<std::uint8_t> loser_codes = {8, 1, 17, 9, 10, 6, 2};
  for (int id = 1; id <= 22; ++id)
    if (id != 2) end_reaction(get_player(id));  // 2 took the last kick
  // The winners' keeper leaves the scene; the losers' stands by the goal.
  EXPECT_EQ(motion_player_of(player_by_id(1))->active, 0);
  EXPECT_EQ(motion_player_of(player_by_id(1))->model_visible, 0);
  EXPECT_FLOAT_EQ(player_by_id(12).x, -12953.0f);
  EXPECT_FLOAT_EQ(player_by_id(12).z, 5160.0f);
  // The winners' trio links up: side 0 leads and none of 5, 6, 7 took the kick.
  EXPECT_EQ(player_by_id(5).sub_state, 8);
  EXPECT_EQ(player_by_id(6).sub_state, 11);
  EXPECT_EQ(player_by_id(7).sub_state, 14);
  for (int id = 12; id <= 22; ++id) {
    const PlayerTableEntry e = get_player(id);
    EXPECT_TRUE(loser_codes.count(e.control->reaction_code)) << id;
    EXPECT_EQ(e.player->sub_state, reaction_first_substate(e.control->reaction_code)) << id;
    EXPECT_FLOAT_EQ(e.player->target_z, kTouchLineZ) << id;
  }
}

// Nobody reaches the mark that ends the closing scene: its time limit ends
// it all the same, and the match goes on to the end of the period.
TEST(ShootoutReactions, TheClosingSceneEndsWithinItsLimit) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(17, fps_kind);
    set_game_state(1, kSituationShootout);
    set_game_state(2, 7);
    g_shootout.end_scene_done = 0;
    g_shootout.kicker_id = 2;
    g_shootout.keeper_id = 12;
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = player_by_id(id);
      p.action_state = kActSceneWait;
      p.sub_state = shootout_sub::kLineIdle;  // never reaching anyone
    }
    g_match_frame.frame_counter = 0;
    const int fps = g_sim_rate.sim_fps;
    int frames = 0;
    while (get_game_state(1) == kSituationShootout && frames < 40 * fps) {
      kvtest::run_scenario_frames(1);
      ++frames;
    }
    EXPECT_EQ(get_game_state(1), kSituationPeriodEnd);
    EXPECT_GE(frames, 30 * fps);
  }
}

}  // namespace
