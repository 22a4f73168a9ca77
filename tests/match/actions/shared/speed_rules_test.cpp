// The speed and turn rules of the running action states.
#include <gtest/gtest.h>

#include "match/actions/shared/stopping.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

// Checks the speed and turn helpers against fixed numbers, using one player placed afresh before
// each test. The tests overwrite his speed or motion and then call a helper, so each expectation
// depends on the assignments above it. The division checks need no player and stand outside the
// fixture.
class SpeedRules : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario(11, 0);
    p = &kvtest::place_scenario_player({.id = 6, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 4096});
    p->fatigue = 0;
    p->top_speed = 7000;
  }
  MatchPlayer* p = nullptr;
};

TEST_F(SpeedRules, SpeedAfterTurnEasesByTheGap) {
  struct Case {
    std::int32_t running;
    std::uint16_t to;
    std::int32_t expected;
  } cases[] = {
      {2048, 0x8000, 5000},                   // slow players keep the speed
      {4096, 0x8000, 1024},                   // half a turn: at most 1024
      {4096, 0x5800, 5000 * 64 / (64 + 88)},  // wide: eased by the gap
      {4096, 0x1800, 5000 * 64 / (64 + 12)},  // moderate: by half the gap
      {4096, 0x1000, 5000},                   // small turns keep it
  };
  for (const Case& c : cases) {
    p->speed = c.running;
    // Gaps count in 1/256 turns: 0x5800 is 88, giving 5000 x 64 / 152 = 2105; 0x1800 is 24, halved
    // to 12, giving 4210.
    EXPECT_EQ(speed_after_turn(p, 0, c.to, 5000, 64), c.expected) << c.to;
  }
}

TEST_F(SpeedRules, SpeedForBallGapFallsOffBeyondAQuarterTurn) {
  g_ball.m.y = -300.0f;  // a raised ball: no low-ball shortcut
  record_ball_touch(17);
  p->speed = 7000;
  EXPECT_EQ(speed_for_ball_gap(p, 10), 7000) << "straight on at full pace";
  p->speed = 5000;
  const std::int32_t e = 6400;  // max(speed x 0.97, 6400)
  EXPECT_EQ(speed_for_ball_gap(p, 64), e);
  EXPECT_EQ(speed_for_ball_gap(p, 100), e * 64 / 66);
  // He still runs at 5000, but this value starts from 7000, his top speed: 6790 x 64 / 76 = 5717.
  EXPECT_EQ(speed_for_ball_gap(p, 120), 7000 * 97 / 100 * 64 / 76);
}

TEST_F(SpeedRules, MoveGapScalingAndKickFloor) {
  p->move_angle = 0;
  p->speed = 4096;
  speed_scale_by_move_gap(p, 0x4000);
  EXPECT_EQ(p->speed, 2048);
  // Starts from the 2048 left by the call above.
  speed_scale_by_move_gap(p, 0x0010);
  EXPECT_EQ(p->speed, 2048) << "within 16 nothing changes";
  motion_player_of(*p)->motion_id = 10;
  EXPECT_EQ(kick_turn_floor(p, 0x100), 0x5800u);
  motion_player_of(*p)->motion_id = 201;
  EXPECT_EQ(kick_turn_floor(p, 0x100), 0x4400u);
  // 0x6000 already exceeds both floors seen above, so it comes back unchanged.
  motion_player_of(*p)->motion_id = 0;
  EXPECT_EQ(kick_turn_floor(p, 0x6000), 0x6000u);
}

TEST(DivisionGuards, NeverDivideByZero) {
  EXPECT_EQ(divide_if_below(100, 10, 5), 20);
  // The third argument divides when it is below the second; equal values leave 100 undivided.
  EXPECT_EQ(divide_if_below(100, 5, 5), 100);
  EXPECT_EQ(div_with_remainder(17, 5).quotient, 3);
  EXPECT_EQ(div_with_remainder(17, 5).remainder, 2);
  // A zero divisor hands back the dividend with remainder 0.
  EXPECT_EQ(div_with_remainder(17, 0).quotient, 17);
  EXPECT_EQ(div_with_remainder(17, 0).remainder, 0);
}

}  // namespace
