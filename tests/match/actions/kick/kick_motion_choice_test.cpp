// Aim windows of the air kicks and the variant choice of an air-kick motion.
#include <gtest/gtest.h>

#include <cstdint>

#include "match/actions/kick/kick_motion_choice.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kKicker = 9;

class KickMotionChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario();
    kvtest::register_catalogue_base_banks();
    reset_kick_motion_choice();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// The kick leaves within the motion's window around its base direction:
// the base moved toward the aim by at most the window. A motion without a
// window kicks along the facing whatever the aim; 145 keeps the aim.
TEST_F(KickMotionChoiceTest, AimIsHeldWithinTheMotionsWindow) {
  struct Case {
    std::uint16_t motion;
    int mirror;
    std::uint16_t aim;
    std::uint16_t expected;
  };
  constexpr std::uint16_t kFacing = 0x1000;
  const Case cases[] = {
      {118, 0, 0x1800, 0x1800},                 // inside the window
      {118, 0, 0x5000, kFacing + 0x1200},       // held at the window's edge
      {119, 0, 0x5000, 0x8000},                 // behind him: the back-heel
      {125, 0, 0xd000, 0xd000},                 // base F - 0x4000, aim within 0x0c00
      {125, 1, 0x5000, 0x5000},                 // mirrored: F + 0x4000
      {125, 1, 0x2000, kFacing + 0x4000 - 0x0c00},
      {145, 0, 0x7777, 0x7777},
      {17, 0, 0x7777, kFacing},                 // a run: no window
  };
  for (const Case& c : cases) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .facing = kFacing, .motion = c.motion});
    motion_player_of(p)->mirror = static_cast<std::uint8_t>(c.mirror);
    EXPECT_EQ(clamp_aim_to_motion(&p, c.aim), c.expected) << c.motion << " mirror " << c.mirror;
  }
}

// The facing must be near the tested direction; near both the ball and the
// facing it is playable; far from the direction to the ball it is not.
TEST_F(KickMotionChoiceTest, AcceptableAimNeedsTheFacingAndTheBall) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .facing = 0});
  p.ball_angle = 0;
  EXPECT_TRUE(aim_direction_acceptable(0x0400, &p, 0x0200, 0, 0));
  EXPECT_FALSE(aim_direction_acceptable(0x3000, &p, 0x3000, 0, 0)) << "the facing is off by gap 48";
  p.ball_angle = 0x6000;
  EXPECT_FALSE(aim_direction_acceptable(0x1c00, &p, 0xc000, 0, 0)) << "ball and its point far apart";
}

// A request that no rule fits keeps the motion and writes the run that was
// asked for.
TEST_F(KickMotionChoiceTest, UnknownMotionIsKeptWithTheRunAskedFor) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .facing = 0, .motion = 17});
  kvtest::place_ball_held_path(500.0f, -100.0f, 0.0f, 0, 4000);
  const std::uint16_t m = choose_kick_motion_variant(&p, 200, 3000, 3100, 3200, 0x0100, 0x0200, 0, 0, 1, 16, 16);
  EXPECT_EQ(m, 200);
  EXPECT_EQ(g_kick_motion_choice.run_speed, 3000);
  EXPECT_EQ(g_kick_motion_choice.run_direction, 0x0100);
  EXPECT_EQ(g_kick_motion_choice.facing, 0x0200);
  EXPECT_EQ(g_kick_motion_choice.mirror, 1);
}

// A fast run straight at the ball turns a plain shot into the running
// volley 140/141/142 by how far the aim lies off the run.
TEST_F(KickMotionChoiceTest, FastRunAtTheBallPicksTheRunningVolleyByTheAimGap) {
  struct Case {
    std::uint16_t aim;
    std::uint16_t motion;
  };
  for (const Case& c : {Case{0x0800, 140}, Case{0x1c00, 141}, Case{0x3400, 142}}) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .facing = 0, .speed = 6000, .motion = 17});
    p.move_angle = 0;
    p.ball_angle = 0;
    kvtest::place_ball_held_path(1500.0f, -100.0f, 0.0f, 0, 4000);
    // The facing f of the request lies far off the aim so the first rule
    // (the run on to the ball) does not apply.
    const std::uint16_t m = choose_kick_motion_variant(&p, 118, 6000, 6000, 6000, 0, 0x8000, 0, c.aim, 0, 16, 16);
    EXPECT_EQ(m, c.motion) << std::hex << c.aim;
  }
}

}  // namespace
