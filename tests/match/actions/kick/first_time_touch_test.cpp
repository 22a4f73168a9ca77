// Action state 42: waiting for the ball and playing it first time.
#include <gtest/gtest.h>

#include "match/actions/kick/first_time_touch.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kWaiter = 8;
constexpr std::uint8_t kOther = 15;

class FirstTimeTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// Entry: the kick request is cleared and the budget is one second; a ball
// another player holds sends him back to the on-ball state's start.
TEST_F(FirstTimeTouch, WaitsThenGivesUpWhenAnotherHasTheBall) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kWaiter, .x = 2000.0f, .z = 0.0f, .action_state = 42});
  kvtest::place_scenario_player({.id = kOther, .x = -2000.0f, .z = 3000.0f});
  kvtest::place_moving_ball(-2000.0f, kBallRestHeight, 3000.0f, 0, 0);
  g_ball_play.ball_owner = kOther;
  g_loose_ball.frames_since_touch = 60.0f;
  p.state_bytes[0] = 1;
  kvtest::refresh_player_geometry();
  player_state_42_update(&p);
  EXPECT_EQ(p.state_bytes[0], 0) << "the kick request is cleared at the entry";
  EXPECT_EQ(p.action_state, 1);
  EXPECT_EQ(p.sub_state, 0);
}

// A ball touched a moment ago cannot be met first time.
TEST_F(FirstTimeTouch, NoTouchOnAFreshBall) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kWaiter, .x = 2000.0f, .z = 0.0f, .action_state = 7});
  kvtest::place_moving_ball(1000.0f, -120.0f, 0.0f, 0, 6000);
  g_loose_ball.frames_since_touch = 1.0f;
  kvtest::refresh_player_geometry();
  const MatchPlayer before = p;
  EXPECT_EQ(start_first_time_touch(&p), 0);
  EXPECT_TRUE(p == before);
}

}  // namespace
