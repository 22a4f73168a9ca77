// The defending keeper's reaction to a free kick: the dive toward his goal's
// side of the kick or the step when the dive would be too slow, the
// computer keeper's delay drawn in its order, a person's keeper diving only
// on his go-for-ball command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "match/actions/shared/action_local.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/free_kick_save.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kKeeper = 12;  // side 1 defends the +x goal
constexpr std::uint8_t kTaker = 9;
constexpr float kSpotX = 7000.0f;

class FreeKickSave : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(77, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // The keeper on his line at z, facing out; the taker at the ball 25 m out
  // aiming at the goal's left half.
  MatchPlayer& set_up(float keeper_z) {
    kvtest::place_ball(kSpotX, -28.0f, 0.0f);
    MatchPlayer& t = kvtest::place_scenario_player({.id = kTaker, .x = kSpotX - 300.0f, .motion = 447});
    t.target_x = 13465.0f;
    t.target_z = 600.0f;
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = 12953.0f, .z = keeper_z, .facing = 0x8000, .motion = 302, .action_state = 130});
    k.wanted_angle = 0x8000;
    kvtest::refresh_player_geometry();
    return k;
  }
  std::int32_t dive_speed_of(const MatchPlayer& k) {
    const auto z = static_cast<std::int32_t>(std::fabs(k.z));
    return static_cast<std::int32_t>(static_cast<float>(z) * action_local::sim_rate_factor()) / motion_length(419);
  }
};

// Near the middle of his goal the dive is too slow: he steps with 1000 at
// seven tenths of its rate, facing on. Far off it he dives with 419, at the
// speed his distance gives less his delay, held in 2560..5632, his wanted
// angle turned from his goal toward the way he faced.
TEST_P(FreeKickSave, DivesTowardHisGoalOrStepsWhenTheDiveIsTooSlow) {
  for (const float z : {0.0f, 1500.0f, -3000.0f}) {
    SCOPED_TRACE("keeper z " + std::to_string(z));
    MatchPlayer& k = set_up(z);
    const MatchPlayer& t = player_by_id(kTaker);
    const std::uint32_t state = match_random_state();
    const std::int32_t c = free_kick_save_delay(k, t);
    set_match_random_state(state);
    const std::int32_t d = dive_speed_of(k) - std::max(c, 0) * 192;
    keeper_free_kick_save_start(&t);
    const MotionPlayer* mp = motion_player_of(k);
    ASSERT_NE(mp, nullptr);
    EXPECT_EQ(k.action_state, kActKeeperComeOut);
    if (d < 2560) {
      EXPECT_EQ(k.sub_state, kFreeKickSaveStep);
      EXPECT_EQ(mp->motion_id, 1000);
      EXPECT_EQ(k.speed, 1536);
      EXPECT_EQ(k.wanted_angle, k.facing);
      EXPECT_EQ(k.move_angle, k.facing);
    } else {
      EXPECT_EQ(k.sub_state, kFreeKickSaveDive);
      EXPECT_EQ(mp->motion_id, 419);
      EXPECT_EQ(k.speed, std::clamp(d, 2560, 5632));
      EXPECT_EQ(k.move_speed, k.speed);
      EXPECT_LE(angle_gap(k.wanted_angle, k.own_goal_angle), 32u);
    }
    if (z == 0.0f) {
      EXPECT_EQ(k.sub_state, kFreeKickSaveStep) << "a keeper in the middle dived";
    }
    if (z == -3000.0f) {
      EXPECT_EQ(k.sub_state, kFreeKickSaveDive) << "a keeper far off the middle stepped";
    }
  }
}

// The computer keeper's delay: the taker's free-kick abilities, his own two,
// his distance to the ball, the turn to the kick's target and his goalkeeping
// roll, drawn in that order from the match stream.
TEST_P(FreeKickSave, TheComputerKeepersDelayIsDrawnInItsOrder) {
  MatchPlayer& k = set_up(2000.0f);
  MatchPlayer& t = player_by_id(kTaker);
  kvtest::set_squad_ability(t.team & 1, t.squad_slot % kSquadSize, 14, 7, 95);
  kvtest::set_squad_ability(t.team & 1, t.squad_slot % kSquadSize, 15, 0, 40);
  kvtest::set_squad_ability(k.team & 1, k.squad_slot % kSquadSize, 6, 21, 10);
  // The target far across makes the turn from his goal more than 64.
  t.target_x = 9000.0f;
  t.target_z = 6000.0f;
  ASSERT_GT(k.ball_dist, 5376u);
  ASSERT_LT(k.ball_dist, 6400u);
  ASSERT_GT(angle_gap(k.own_goal_angle, angle_to_point(k.x, k.z, t.target_x, t.target_z)), 64u);
  const std::int32_t own = (rescale_percent(squad_ability(squad_player_of(k), 5, 14), 50) > 81 ? 1 : 0) +
                           (rescale_percent(squad_ability(squad_player_of(k), 6, 7), 40) < 76 ? 1 : 0);
  const auto g = static_cast<std::int32_t>(rescale_percent(10, 20));
  for (std::uint32_t seed : {1u, 99u, 12345u}) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    set_match_random_state(seed);
    std::int32_t want = 6 + match_random_below(2);
    want += 2 + match_random_below(2);
    want += own;
    want += 8 + match_random_below(4);
    want += 4 + match_random_below(4);
    if (match_random_chance(g * 4 / 5)) want += match_random_below(4) + g / 20;
    if (!match_random_chance(g + match_random_below(20))) {
      const bool plus = (match_random_below(16) & 1) == 0;
      const std::int32_t e = match_random_below(16);
      want += plus ? e : -e;
    }
    const std::uint32_t after = match_random_state();
    set_match_random_state(seed);
    EXPECT_EQ(free_kick_save_delay(k, t), want);
    EXPECT_EQ(match_random_state(), after) << "the delay drew another number of times";
  }
}

// A person's keeper dives without the delay, and only while his commands
// hold the go-for-ball bit; a keeper off the pitch does not react.
TEST_P(FreeKickSave, APersonsKeeperDivesOnlyOnHisCommand) {
  for (const bool go : {false, true}) {
    SCOPED_TRACE(go ? "with the command" : "without the command");
    MatchPlayer& k = set_up(-3000.0f);
    ControllerSlot& row = g_controller_slots.rows[0];
    row.controller_index = 0;
    row.team_index = k.team;
    row.mode = 1;
    row.driven_player_id = kKeeper;
    refresh_controller_rows();
    link_controller_rows();
    k.command_bits = go ? 0x10000u : 0u;
    const std::uint32_t state = match_random_state();
    keeper_free_kick_save_start(&player_by_id(kTaker));
    EXPECT_EQ(match_random_state(), state) << "a person's keeper drew a delay";
    EXPECT_EQ(k.action_state, kActKeeperComeOut);
    EXPECT_EQ(k.sub_state, go ? kFreeKickSaveDive : kFreeKickSaveStep);
    if (go) {
      EXPECT_EQ(k.speed, std::clamp(dive_speed_of(k), 2560, 5632));
    }
  }
  MatchPlayer& k = set_up(-3000.0f);
  k.action_state = kNoActionState;
  keeper_free_kick_save_start(&player_by_id(kTaker));
  EXPECT_EQ(k.action_state, kNoActionState);
}

INSTANTIATE_TEST_SUITE_P(Rates, FreeKickSave, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

}  // namespace
