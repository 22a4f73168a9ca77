// Action state 1 with the ball not at the player's feet: his side's active
// player goes for a loose ball or the other side's (here nobody has touched
// it yet, so the run to the ball, state 27); a team-mate who is not the active player lets it
// go (state 24); the player whose own ball lies beyond his feet runs at it in
// the state, and the one with the ball at his feet stays on it. Without the
// run the easing off and this state handed a player back and forth beside a
// ball lying still, and play stopped.
#include <gtest/gtest.h>

#include "match/actions/shared/action_states.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kPlayer = 6;
constexpr std::uint8_t kMate = 7;
constexpr std::uint8_t kOpponent = 16;
constexpr std::uint8_t kNobody = 0;

class GoingForTheBall : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(31);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_F(GoingForTheBall, TheActivePlayerRunsToABallOffHisFeet) {
  struct Case {
    const char* name;
    float ball_gap;  // how far ahead of him the ball lies still
    std::uint8_t owner, active;
    std::uint8_t state;
  };
  const Case cases[] = {
      {"loose ball, he is the active player", 800.0f, kNobody, kPlayer, 27},
      // Without a control level he leaves for the walk of state 7.
      {"loose ball, a team-mate is the active player", 800.0f, kNobody, kMate, 7},
      {"his own ball pushed out of reach", 800.0f, kPlayer, kPlayer, 1},
      {"his own ball just beyond a metre", 300.0f, kPlayer, kPlayer, 1},
      {"his own ball at his feet", 100.0f, kPlayer, kPlayer, 1},
      {"an opponent on the ball, he is the active player", 800.0f, kOpponent, kPlayer, 27},
      {"an opponent on the ball, a team-mate is the active player", 800.0f, kOpponent, kMate, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario(31);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = -1000.0f, .action_state = 1});
    kvtest::place_scenario_player({.id = kMate, .x = -3000.0f, .z = 1500.0f});
    kvtest::place_scenario_player({.id = kOpponent, .x = 3000.0f});
    kvtest::place_moving_ball(-1000.0f + c.ball_gap, kBallRestHeight, 0.0f, 0, 0);
    g_ball_play.ball_owner = c.owner;
    g_active_player_pair[0].active = c.active;
    kvtest::refresh_player_geometry();
    run_action_state(&p);
    EXPECT_EQ(p.action_state, c.state);
  }
}

}  // namespace
