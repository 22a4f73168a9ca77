// The two skill readings of the computer players: the match's computer skill
// setting (match_level) and the skill of the decisions for the player on the
// ball (ai_skill_level), which the ball player's input step sets each frame.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/shared/action_local.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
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

INSTANTIATE_TEST_SUITE_P(Rates, SkillLevels, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind ? "50Hz" : "60Hz"); });

}  // namespace
