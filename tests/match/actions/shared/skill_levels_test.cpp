// The two skill readings of the computer players: the match's computer skill
// setting (match_level) and the skill of the decisions for the player on the
// ball (ai_skill_level), which the ball player's input step sets each frame.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_gates.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/computer_input.h"

namespace {

constexpr std::uint8_t kCarrier = 7;

class SkillLevels : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_scenario(31, GetParam().fps_kind); }
  void TearDown() override { set_match_run_kind(0); }
};

// Each accessor reads its own byte; a stored value above 5 reads as 5.
TEST_P(SkillLevels, EachReadingHasItsOwnByte) {
  struct Case {
    std::uint8_t setting, decision, match, ai;
  };
  for (const Case& c : {Case{2, 3, 2, 3}, Case{5, 0, 5, 0}, Case{0, 4, 0, 4}, Case{9, 7, 5, 5}}) {
    g_computer_players.skill_setting = c.setting;
    g_computer_players.skill_level = c.decision;
    EXPECT_EQ(action_local::match_level(), c.match) << int(c.setting);
    EXPECT_EQ(action_local::ai_skill_level(), c.ai) << int(c.decision);
  }
}

// The ball player's input step sets the decisions' skill: 3 for a player of
// a computer controller row or in the demo run, else the match setting; the
// match setting itself is left alone.
TEST_P(SkillLevels, TheBallPlayersInputSetsTheDecisionSkill) {
  struct Case {
    const char* name;
    std::uint8_t control_kind;
    std::uint32_t run_kind;
    std::uint8_t setting;
    int expected;
  };
  const Case cases[] = {
      {"computer side, ordinary match", kControlComputerTeam, 0, 2, 2},
      {"computer side, strongest", kControlComputerTeam, 0, 5, 5},
      {"computer side, weakest", kControlComputerTeam, 0, 1, 1},
      {"computer controller row", kControlComputerMate, 0, 1, 3},
      {"computer controller row, strongest", kControlComputerMate, 0, 5, 3},
      {"demo run", kControlComputerTeam, 4, 5, 3},
  };
  for (const Case& c : cases) {
    SetUp();
    set_match_run_kind(c.run_kind);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kCarrier, .action_state = 11});
    p.control_kind = c.control_kind;
    g_ball_play.ball_owner = kCarrier;
    g_computer_players.skill_setting = c.setting;
    g_computer_players.skill_level = 0;
    // A running move that writes nothing: the frame ends after the skill.
    g_computer_players.side[0].hold_countdown = 2;
    g_computer_players.side[0].hold_parameter = 9;
    run_ai_task(&p);
    EXPECT_EQ(action_local::ai_skill_level(), c.expected) << c.name;
    EXPECT_EQ(action_local::match_level(), c.setting) << c.name;
  }
}

// The lane from the ball to a point is judged with a narrower cone for a
// computer player who decides at skill 4 or more: an opponent standing 2000
// off the ball, 17/256 of a turn off the lane, shuts it below that skill and
// leaves it open from it on; he always shuts it for a pad player.
TEST_P(SkillLevels, TheLaneToAPointNarrowsFromDecisionSkillFour) {
  struct Case {
    std::uint8_t control_kind, setting, decision;
    bool open;
  };
  const Case cases[] = {
      {kControlComputerTeam, 2, 2, false}, {kControlComputerTeam, 5, 2, false}, {kControlComputerTeam, 2, 4, true},
      {kControlComputerTeam, 0, 5, true},  {kControlComputerMate, 5, 3, false}, {kControlPad, 5, 5, false},
  };
  // Across the pitch, clear of the players parked on both halves.
  constexpr std::int16_t kToX = 0, kToZ = 4000;
  constexpr std::uint32_t kOffLane = 17 * 256;
  for (const Case& c : cases) {
    SetUp();
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kCarrier, .x = -500.0f});
    p.control_kind = c.control_kind;
    g_computer_players.skill_setting = c.setting;
    g_computer_players.skill_level = c.decision;
    const std::string name = std::to_string(c.control_kind) + " " + std::to_string(c.decision);
    const std::uint16_t lane = lane_to_point_open(&p, kToX, kToZ);
    ASSERT_NE(lane, 0) << name << ": open with nobody near";
    kvtest::place_scenario_player({.id = 15,
                                   .x = static_cast<float>(dir_step_x(lane + kOffLane, 2000)),
                                   .z = static_cast<float>(dir_step_z(lane + kOffLane, 2000))});
    EXPECT_EQ(lane_to_point_open(&p, kToX, kToZ), c.open ? lane : 0) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SkillLevels, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind ? "50Hz" : "60Hz"); });

}  // namespace
