// The close approach with the slow carry motions: the motion chosen by the
// turn gap f = gap(b, a), the speed and the distance, the hysteresis of the
// motion already playing, and where it differs from the running carry
// steering; at 60 and 50 frames per second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "match/actions/carry/approach_motion.h"
#include "match/actions/carry/ball_carry.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kPlayer = 7;
constexpr std::uint16_t kFace = 0x2000;

struct Case {
  std::uint16_t motion;  // playing before the step
  int f;
  std::int32_t speed, distance;
  std::uint16_t want;
};

std::string describe(const Case& c) {
  return "motion " + std::to_string(c.motion) + " f " + std::to_string(c.f) + " speed " + std::to_string(c.speed) +
         " distance " + std::to_string(c.distance);
}

class ApproachMotion : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // He faces b = kFace and wants to move f (0..128) to its left.
  MatchPlayer& place(std::uint16_t motion, std::int32_t speed) {
    kvtest::reset_scenario(5, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kPlayer, .x = 1000.0f, .z = 500.0f, .facing = kFace, .speed = speed, .motion = motion, .action_state = 7});
    p.move_angle = kFace;
    p.top_speed = 7000;
    kvtest::refresh_player_geometry();
    return p;
  }
  static std::uint16_t wanted(int f) { return static_cast<std::uint16_t>(kFace + f * 256); }
  template <std::size_t N>
  void expect_motions(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      MatchPlayer& p = place(c.motion, c.speed);
      approach_motion_step(&p, wanted(c.f), kFace, c.speed, c.distance);
      EXPECT_EQ(motion_player_of(p)->motion_id, c.want) << describe(c);
    }
  }
};

// From a stand or a plain run the bands choose: small (up to 16) the short
// step 422 near or slow, else 299; sharp (17..32) 301 slow or near, 300 or
// 286 fast by distance; half (33..48) 298, 284 fast and far; wide (49..80)
// 420 near and slow, 421, 978 far; beyond 80 the back run by speed alone.
TEST_P(ApproachMotion, BandsChooseTheSlowCarryMotion) {
  const Case cases[] = {
      {0, 10, 1000, 100, 422},   {0, 10, 3000, 1000, 299},  {0, 16, 3000, 1000, 299},
      {0, 17, 1000, 1000, 301},  {0, 24, 5000, 300, 300},   {0, 24, 5000, 600, 286},
      {0, 32, 3000, 600, 301},   {0, 33, 3000, 300, 298},   {0, 40, 5000, 300, 284},
      {0, 48, 5000, 200, 298},   {0, 49, 2000, 100, 420},   {0, 60, 5000, 400, 421},
      {0, 60, 5000, 1000, 978},  {0, 80, 3000, 200, 420},   {0, 100, 3500, 100, 283},
      {0, 100, 2500, 1000, 296},
  };
  expect_motions(cases);
}

// The motion already playing holds its band at the edges (276 keeps the
// sharp band up to 104; 420/421/978 stay wide from 44 and to 84; 299 keeps
// the small band to 20; 422 turns sharply to 48) and chooses by its own
// thresholds (301 stays below 2561 or within 257, 421 turns into 978 far and
// fast, 978 falls back to 421 near and slow).
TEST_P(ApproachMotion, PlayingMotionHoldsItsBand) {
  const Case cases[] = {
      {276, 90, 1000, 1000, 301}, {420, 46, 2000, 100, 420}, {421, 82, 2000, 100, 420},
      {299, 20, 3000, 1000, 299}, {422, 40, 1000, 300, 301}, {301, 24, 2000, 1000, 301},
      {301, 24, 5000, 1000, 286}, {301, 24, 3000, 400, 300}, {421, 60, 5000, 1000, 978},
      {978, 60, 2000, 200, 421},
  };
  expect_motions(cases);
}

// Where the running steering takes a small turn (285) the approach steps
// sharply, and both steer a half turn alike from a stand.
TEST_P(ApproachMotion, DiffersFromTheRunningSteeringInTheSharpBand) {
  MatchPlayer& p = place(0, 1000);
  steer_player_motion(&p, wanted(24), kFace, 1000, 1000);
  EXPECT_EQ(motion_player_of(p)->motion_id, 285);
  MatchPlayer& q = place(0, 1000);
  approach_motion_step(&q, wanted(24), kFace, 1000, 1000);
  EXPECT_EQ(motion_player_of(q)->motion_id, 301);
}

// A keeper stepping aside to a point beside him (the wide band) closes on it
// with the sideways turns, near and slow (420), further (421) and far and
// fast (978): each travels beside his facing, so the move holds the way to
// the point instead of swinging off it frame by frame.
TEST_P(ApproachMotion, StepsAsideCloseOnAPointBesideHim) {
  struct Aside {
    std::int32_t speed;
    float distance;
    std::uint16_t first;
  };
  const Aside cases[] = {{2000, 200.0f, 420}, {4000, 400.0f, 421}, {5000, 1000.0f, 978}};
  for (const Aside& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " distance " << c.distance);
    MatchPlayer& p = place(0, c.speed);
    p.role = 0;
    const auto d = static_cast<std::int32_t>(c.distance);
    const float tx = p.x + static_cast<float>(dir_step_x(wanted(64), d));
    const float tz = p.z + static_cast<float>(dir_step_z(wanted(64), d));
    // The point lies a quarter turn off his facing.
    ASSERT_EQ(angle_to_point(p.x, p.z, tx, tz) >> 8, wanted(64) >> 8);
    float closest = c.distance;
    for (int f = 0; f < 2 * g_sim_rate.sim_fps && closest > 64.0f; ++f) {
      const float left = std::hypot(tx - p.x, tz - p.z);
      approach_motion_step(&p, angle_to_point(p.x, p.z, tx, tz), kFace, c.speed, static_cast<std::int32_t>(left));
      if (f == 0) {
        EXPECT_EQ(motion_player_of(p)->motion_id, c.first);
      }
      move_player_by_speed(&p);
      advance_motion(motion_player_of(p));
      closest = std::min(closest, std::hypot(tx - p.x, tz - p.z));
    }
    EXPECT_LT(closest, 64.0f) << "never reached the point beside him";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ApproachMotion, ::testing::Values(0, 1));

}  // namespace
