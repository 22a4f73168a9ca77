// Action state 26: the post guard at set pieces.
#include <gtest/gtest.h>

#include "match/actions/off_ball/post_guard.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kGuard = 3;
constexpr std::uint16_t kTowardMinusX = 0x8000;

class PostGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // The side-0 guard on his station at the near post, facing the play.
  static MatchPlayer& guard(std::uint16_t sub_state, float z = 811.0f) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kGuard, .x = -(kGoalLineX - 32.0f), .z = z, .facing = 0, .action_state = 26, .sub_state = sub_state});
    p.attack_angle = 0;
    p.action_param_c = 811;
    p.wait_timer = 30;
    return p;
  }
};

// With the harness's height field (30) the bands are 373, 249 and 124.
TEST_F(PostGuard, BlockMotionByHeightAndSideDistance) {
  const MatchPlayer& p = guard(1);
  struct Case {
    float h;
    std::int32_t dz;
    std::uint16_t motion;
  };
  const Case cases[] = {{-400, 50, 543}, {-400, 111, 543}, {-400, 112, 544}, {-374, 400, 544},
                        {-373, 95, 546}, {-300, 96, 7},    {-250, 303, 7},   {-249, 95, 545},
                        {-200, 96, 547}, {-200, 255, 547}, {-200, 256, 8},   {-124, 95, 545},
                        {-50, 100, 769}, {-50, 191, 769},  {-50, 192, 768},  {-50, 304, 8}};
  for (const Case& c : cases) EXPECT_EQ(post_block_motion(&p, c.h, c.dz), c.motion) << c.h << " / " << c.dz;
}

// A low ball heading into the goal mouth beside him: he throws himself at it
// before it reaches the line.
TEST_F(PostGuard, BlocksALowBallInTheMouth) {
  MatchPlayer& p = guard(1);
  kvtest::place_moving_ball(-12600.0f, kBallRestHeight, 760.0f, kTowardMinusX, 9000);
  g_loose_ball.frames_since_touch = 10.0f;
  kvtest::refresh_player_geometry();
  bool blocked = false;
  for (int f = 0; f < 60 && !blocked && g_ball.m.x > -kGoalLineX; ++f) {
    kvtest::run_scenario_frames(1);
    blocked = p.action_state == 26 && (p.sub_state == 5 || p.sub_state == 2);
  }
  EXPECT_TRUE(blocked) << "state " << int(p.action_state) << " sub " << p.sub_state;
}

// Standing guard: a ball that will cross the line out of his reach makes
// him leave; a ball far upfield, once the danger has passed, too.
TEST_F(PostGuard, LeavesWhenTheBallIsClearedOrOutOfReach) {
  {
    MatchPlayer& p = guard(1);
    kvtest::place_moving_ball(-12900.0f, kBallRestHeight, -700.0f, kTowardMinusX, 9000);
    g_loose_ball.frames_since_touch = 10.0f;
    kvtest::refresh_player_geometry();
    player_state_26_update(&p);
    EXPECT_EQ(p.action_state, 7) << "a low ball in the mouth 1,500 away";
  }
  {
    SetUp();
    MatchPlayer& p = guard(1);
    kvtest::place_moving_ball(-2000.0f, kBallRestHeight, 0.0f, 0, 9000);
    kvtest::refresh_player_geometry();
    player_state_26_update(&p);
    EXPECT_EQ(p.action_state, 7) << "the ball cleared upfield " << p.ball_dist_sq << " " << g_ball.state << " " << p.sub_state;
  }
  {
    // A ball wide of the goal mouth starts no block and keeps him on guard.
    SetUp();
    MatchPlayer& p = guard(1);
    kvtest::place_moving_ball(-12900.0f, kBallRestHeight, 1400.0f, kTowardMinusX, 9000);
    g_loose_ball.frames_since_touch = 10.0f;
    kvtest::refresh_player_geometry();
    player_state_26_update(&p);
    EXPECT_EQ(p.action_state, 26);
    EXPECT_EQ(p.sub_state, 1);
  }
}

}  // namespace
