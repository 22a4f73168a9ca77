// The ball trail: how its samples follow the ball, the strip it builds and
// its colour ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "presentation/replay/ball_trail.h"

namespace {

class BallTrailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_ball_trail();
    reset_view_state();
    // The broadcast side, looking at the pitch from above the touch line.
    set_camera_eye(0.0f, -3000.0f, 12000.0f);
    set_camera_target(0.0f, 0.0f, 0.0f);
    g_ball_model_placement.ball_shown = 1;
    g_ball.m.x = 0.0f;
    g_ball.m.y = -100.0f;
    g_ball.m.z = 0.0f;
    init_ball_trail();
    start_ball_trail(1);
    clear_ball_trail();
    ASSERT_NE(ball_trail_record(), nullptr);
  }
  void TearDown() override {
    stop_ball_trail();
    reset_ball_trail();
    g_ball_model_placement = BallModelPlacement{};
  }
  static const BallTrail& trail() { return g_ball_trail.trail; }
  // One frame with the ball moved along x.
  static void roll(float dx) {
    g_ball.m.x += dx;
    update_ball_trail();
  }
  static float pair_width(int sample) {
    const PrimVertex& a = trail().vertices[2 * sample];
    const PrimVertex& b = trail().vertices[2 * sample + 1];
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
};

TEST_F(BallTrailTest, AMovingBallGrowsTheTrailToTwentyAndABallAtRestShrinksIt) {
  for (int k = 0; k < 30; ++k) roll(50.0f);
  EXPECT_EQ(trail().count, static_cast<std::uint32_t>(kBallTrailSamples));
  EXPECT_EQ(trail().primitive_count, 2 * (kBallTrailSamples - 1));
  // At rest: one sample fewer each frame, down to one that draws nothing.
  for (int k = 1; k < kBallTrailSamples; ++k) {
    roll(0.0f);
    EXPECT_EQ(trail().count, static_cast<std::uint32_t>(kBallTrailSamples - k)) << k;
  }
  EXPECT_EQ(trail().count, 1u);
  EXPECT_EQ(trail().primitive_count, 0);
}

// The strip is 56 wide with alpha 128 at the ball and 39.2 wide with alpha
// 0 at its oldest end.
TEST_F(BallTrailTest, TheStripNarrowsAndFadesBehindTheBall) {
  for (int k = 0; k < 8; ++k) roll(60.0f);
  ASSERT_EQ(trail().count, 8u);
  EXPECT_NEAR(pair_width(0), 56.0f, 0.01f);
  EXPECT_NEAR(pair_width(7), 39.2f, 0.01f);
  EXPECT_EQ(trail().vertices[0].alpha, 128);
  EXPECT_EQ(trail().vertices[1].alpha, 128);
  EXPECT_EQ(trail().vertices[14].alpha, 0);
  // The newest pair stands around the ball.
  const PrimVertex& a = trail().vertices[0];
  const PrimVertex& b = trail().vertices[1];
  EXPECT_NEAR((a.x + b.x) * 0.5f, g_ball.m.x, 0.01f);
  EXPECT_NEAR((a.z + b.z) * 0.5f, g_ball.m.z, 0.01f);
}

// With the longest hold the newest sample follows the ball for ten frames
// before a new one is added, and the colour turns one step a frame.
TEST_F(BallTrailTest, AHoldOfTenFollowsTheBallTenFramesAndSlowsTheColour) {
  roll(40.0f);
  roll(40.0f);
  ASSERT_EQ(trail().count, 2u);
  set_ball_trail_hold(20);
  EXPECT_EQ(trail().hold_count, kBallTrailMaxHold);
  for (int k = 0; k < 10; ++k) {
    const int phase = trail().colour_phase;
    roll(40.0f);
    EXPECT_EQ(trail().count, 2u) << k;
    EXPECT_EQ(trail().samples[trail().head][0], g_ball.m.x) << k;
    EXPECT_EQ(trail().colour_phase, (phase + 1) % 200) << k;
  }
  roll(40.0f);
  EXPECT_EQ(trail().count, 3u);
  // Not recording: the trail only shrinks.
  clear_ball_trail();
  EXPECT_EQ(trail().count, 0u);
  roll(40.0f);
  EXPECT_EQ(trail().count, 0u);
}

TEST_F(BallTrailTest, TheTrailRunsOnlyWhileSwitchedOnAndTheBallIsShown) {
  roll(40.0f);
  roll(40.0f);
  ASSERT_EQ(trail().count, 2u);
  g_ball_trail.update_enable = 0;
  roll(40.0f);
  EXPECT_EQ(trail().count, 2u);
  g_ball_trail.update_enable = 0xffffffffu;
  g_ball_model_placement.ball_shown = 0;
  roll(40.0f);
  EXPECT_EQ(trail().count, 0u);
  stop_ball_trail();
  EXPECT_EQ(ball_trail_record(), nullptr);
}

TEST(BallTrailColour, TheRampBlendsItsSevenKeysCyclically) {
  struct Case {
    float x;
    std::uint8_t r, g, b;
  };
  const Case cases[] = {
      {0.0f, 255, 0, 255},                // key 0
      {0.5f / 7.0f, 255, 63, 127},        // halfway to key 1
      {3.0f / 7.0f, 0, 255, 0},           // key 3
      {1.0f, 255, 0, 255},                // back to key 0
      {6.5f / 7.0f, 191, 0, 191},         // halfway from key 6 to key 0
  };
  for (const Case& c : cases) {
    std::uint8_t out[4] = {0, 0, 0, 7};
    ball_trail_colour(c.x, false, out);
    EXPECT_EQ(out[0], c.r) << c.x;
    EXPECT_EQ(out[1], c.g) << c.x;
    EXPECT_EQ(out[2], c.b) << c.x;
    EXPECT_EQ(out[3], 7) << "alpha untouched";
  }
  std::uint8_t out[4] = {};
  ball_trail_colour(0.25f, true, out);
  EXPECT_EQ(out[3], 255);
}

}  // namespace
