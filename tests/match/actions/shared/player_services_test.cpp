// The power a touch takes from the arriving ball: each row of the table
// gives the range the power must lie in (the touch's own random spread and
// the ability-scaled random delay make a range, not a value).
#include <gtest/gtest.h>

#include <cstdint>

#include "match/actions/shared/player_services.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/movement_routines.h"

namespace {

// Ball control 70: rescaled above 40 it is 50, so the random delay of x is
// x x 74 / 400 plus up to as much again less one.
constexpr std::uint32_t kBallControl = 70;
std::int32_t delay_low(std::int32_t x) { return x * 74 / 400; }
std::int32_t delay_high(std::int32_t x) { return 2 * delay_low(x); }

struct TouchCase {
  const char* name;
  std::int32_t ball_speed;
  float vertical;
  std::int32_t player_speed;
  std::uint16_t touch_direction;  // the ball runs along 0
  float free_frames;
  bool weak_foot;
  std::uint8_t contact;
};

class BallTouchPower : public ::testing::TestWithParam<int> {};

TEST_P(BallTouchPower, PowerLiesInTheRangeOfItsTerms) {
  const std::int32_t fresh = frames_for_sim_rate(48);
  const TouchCase cases[] = {
      {"hard ball across him", 0x7800, 0.0f, 0, 0x8000, 500.0f, false, 0},
      {"hard ball just played", 0x7800, 0.0f, 0, 0x8000, 0.0f, false, 0},
      {"hard ball met along its way", 0x7800, 0.0f, 0, 0, 500.0f, false, 0},
      {"hard ball on the weaker foot", 0x7800, 0.0f, 0, 0x8000, 500.0f, true, 0},
      {"hard ball after a lost contact", 0x7800, 0.0f, 0, 0x8000, 500.0f, false, 3},
      {"dropping ball", 0x6000, 6000.0f, 0, 0x8000, 500.0f, false, 0},
      {"ball faster than his pace", 0x3000, 0.0f, 0x4000, 0x8000, 500.0f, false, 0},
      {"slow ball", 2000, 0.0f, 0, 0x8000, 500.0f, false, 0},
  };
  for (const TouchCase& c : cases) {
    kvtest::reset_scenario(777, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .speed = c.player_speed});
    kvtest::set_squad_ability(p.team, p.squad_slot, 6, 0, kBallControl);
    kvtest::set_squad_ability(p.team, p.squad_slot, 0, 0, 0);  // right foot
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    mp->mirror = c.weak_foot ? 1 : 0;
    p.contact_flag = c.contact;
    g_ball.m.speed = c.ball_speed;
    g_ball.m.vertical_speed = c.vertical;
    g_ball.m.direction = 0;
    g_loose_ball.frames_since_touch = c.free_frames;

    // The terms, each at its least and its most.
    const std::int32_t s = c.ball_speed, v = static_cast<std::int32_t>(c.vertical), d = s + v;
    const std::int32_t e = 0x5800 - c.player_speed;
    std::int32_t g_lo, g_hi;
    if (d > 0x7000) g_lo = g_hi = (d - 0x7000) / 2 + 512;
    else if (d < e) g_lo = 0, g_hi = (99 - 50) * 4 - 1;
    else g_lo = g_hi = (s - e) / 4 + 512;
    std::int32_t h_lo = g_lo * 12 / 10, h_hi = g_hi * 12 / 10;
    if (d > e * 8 / 10 && c.free_frames <= static_cast<float>(fresh)) {
      h_lo += static_cast<std::int32_t>((static_cast<float>(fresh) - c.free_frames) * static_cast<float>(s) / 256.0f);
      h_hi += static_cast<std::int32_t>((static_cast<float>(fresh) - c.free_frames) * static_cast<float>(s) / 128.0f);
    }
    if (c.contact) h_hi = h_hi * 119 / 100;
    if (v > 4512) {
      h_lo += (v - 4512) * 100 / (2 * 50 + 400);
      h_hi += (v - 4512) * 100 / (2 * 50 + 400);
    }
    if (c.weak_foot) {
      h_lo += ability_bonus_amount(&p, h_lo);
      h_hi += ability_bonus_amount(&p, h_hi);
    }
    std::int32_t lo = delay_low(h_lo), hi = delay_high(2 * h_hi);
    if (c.touch_direction == 0 && s > 10240) {
      lo += delay_low(64 * (s - 10240) / 40);
      hi += delay_high(64 * (s - 10240) / 40);
    }
    const std::int32_t power = ball_touch_power(&p, c.touch_direction);
    EXPECT_GE(power, lo) << c.name;
    EXPECT_LE(power, hi) << c.name;
  }
}

// The head-on extra: nothing from a gap of 64 or for a ball of 10240 and
// slower; the full extra along the ball's own way.
TEST_P(BallTouchPower, OncomingExtraOnlyForAFastBallWithinSixtyFour) {
  kvtest::reset_scenario(777, GetParam());
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7});
  kvtest::set_squad_ability(p.team, p.squad_slot, 6, 0, kBallControl);
  g_ball.m.direction = 0;
  g_ball.m.speed = 20000;
  EXPECT_EQ(oncoming_ball_power(&p, 0x4000), 0);  // gap 64
  const std::int32_t full = oncoming_ball_power(&p, 0);
  EXPECT_GE(full, delay_low(64 * (20000 - 10240) / 40));
  EXPECT_LE(full, delay_high(64 * (20000 - 10240) / 40));
  g_ball.m.speed = 10240;
  EXPECT_EQ(oncoming_ball_power(&p, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(BothRates, BallTouchPower, ::testing::Values(0, 1));

}  // namespace
