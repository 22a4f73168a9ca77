#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "match/harness/match_harness.h"

namespace {

// The step on the live ball alone (no contacts, no prediction refresh).
void step_live() { ball_physics_step(g_ball.m, 0, g_sim_rate.motion_rate); }

TEST(BallPhysics, DroppedBallBouncesToAStop) {
  kvtest::reset_match_world();
  kvtest::place_ball(0.0f, -800.0f, 0.0f);  // lands below the hard-impact speed
  int bounces = 0;
  float last_impact = 0.0f;
  for (int frame = 0; frame < 2000 && g_ball.m.flight_state == kBallInFlight; ++frame) {
    const float before = g_ball.m.vertical_speed;
    step_live();
    if (g_ball.m.flight_state == kBallInFlight && before > 0.0f && g_ball.m.vertical_speed < 0.0f) {
      // -136 x impact / 256, then the frame's air drag.
      const float rebound = -136.0f * before / 256.0f;
      EXPECT_NEAR(g_ball.m.vertical_speed, rebound, std::fabs(rebound) * 0.01f);
      EXPECT_EQ(g_ball.m.y, -28.0f);
      ++bounces;
      last_impact = before;
    }
    EXPECT_EQ(g_ball.m.speed, 0);
  }
  EXPECT_GE(bounces, 3);
  EXPECT_GT(last_impact, 0.0f);
  EXPECT_EQ(g_ball.m.flight_state, kBallRolling);
  EXPECT_EQ(g_ball.m.vertical_speed, 0.0f);
  step_live();
  EXPECT_EQ(g_ball.m.flight_state, kBallAtRest);
  EXPECT_EQ(g_rule_event.bounce_count, bounces + 1);
}

// Horizontal speed kept after one bounce of a ball arriving at vertical
// speed v with horizontal speed s.
std::int32_t speed_after_bounce(std::int32_t s, float v, int pitch_flag) {
  kvtest::reset_match_world();
  g_pitch_condition.pitch_condition_bits = static_cast<std::uint8_t>(pitch_flag);
  kvtest::place_ball(0.0f, -29.0f, 0.0f);
  g_ball.m.flight_state = kBallInFlight;
  g_ball.m.speed = s;
  g_ball.m.vertical_speed = v;
  g_ball.m.spin = s / 2;  // no spin exchange
  step_live();
  return g_ball.m.speed;
}

// Exact integer speeds after one bounce and the frame's air drag (60 frames
// per second, t = 1, drag constant a = 4551266). Derivations:
//   flat, s 20000, v 600: k = 28 (s / v >= 14); s = 20000 - 12 x 20000 / 256
//     = 19063; spin 10000 against half speed 9531: d = -469 / 8 = -58,
//     m = 20 x 58 x 58 / 512 / 28 = 4, s = 19067; v = -160 x 600 / 256 - 933 x
//     56 / 256 = -579; drag |(579, 19067)| = 19075: s = trunc(19067 - 19067 x
//     19075 / a) = 18987.
//   steep, s 2000, v 3000: k = 0; s = 2000 - 40 x 2000 / 256 = 1688; d = -19,
//     m = 34 x 361 / 512 / 28 = 0; v = -139 x 3000 / 256 - 68 = -1696.9; drag
//     2393: s = trunc(1688 - 0.89) = 1687.
//   steep on the soft pitch: k = 2; s = 2000 - 38 x 2000 / 256 = 1704; m = 0;
//     v = -1628.9 - 64; drag 2401: s = trunc(1704 - 0.90) = 1703.
// The same values came out of the seeded runs; a change to any rounding
// step moves at least one of them.
TEST(BallPhysics, FlatBounceLosesLessThanSteep) {
  const std::int32_t flat = speed_after_bounce(20000, 600.0f, 0);
  const std::int32_t steep = speed_after_bounce(2000, 3000.0f, 0);
  const std::int32_t steep_soft = speed_after_bounce(2000, 3000.0f, 1);
  EXPECT_EQ(flat, 18987);
  EXPECT_EQ(steep, 1687);
  EXPECT_EQ(steep_soft, 1703);
  EXPECT_GT(flat * 2000, steep * 20000);  // the flat bounce keeps a larger share
  EXPECT_GT(steep_soft, steep);
}

TEST(BallPhysics, BackspinReversesTheBall) {
  kvtest::reset_match_world();
  kvtest::place_ball(0.0f, -29.0f, 0.0f);
  g_ball.m.flight_state = kBallInFlight;
  g_ball.m.speed = 1000;
  g_ball.m.vertical_speed = 4000.0f;
  g_ball.m.spin = -40000;
  g_ball.m.direction = 0x1000;
  g_goal_contact.player = 255;
  step_live();
  EXPECT_EQ(g_ball.m.direction, 0x9000);
  EXPECT_GT(g_ball.m.speed, 0);
  EXPECT_GT(g_ball.m.spin, 0);  // -4/10 of a negative spin
  EXPECT_EQ(g_goal_contact.player, 0);
}

TEST(BallPhysics, WindActsOnlyHigh) {
  kvtest::reset_match_world();
  g_match_environment.wind_strength = 100;
  g_match_environment.wind_direction[0] = 0.0f;
  g_match_environment.wind_direction[1] = 1.0f;  // blows toward +z
  kvtest::place_ball(0.0f, -100.0f, 0.0f);
  g_ball.m.vertical_speed = -2000.0f;
  step_live();
  const float high_z = g_ball.m.z;
  EXPECT_GT(high_z, 0.0f);
  kvtest::place_ball(0.0f, -50.0f, 0.0f);
  g_ball.m.vertical_speed = -100.0f;
  step_live();
  EXPECT_EQ(g_ball.m.z, 0.0f);
  // A rolling ball is never pushed.
  kvtest::place_ball(0.0f, -28.0f, 0.0f);
  g_ball.m.flight_state = kBallRolling;
  g_ball.m.speed = 3000;
  step_live();
  EXPECT_EQ(g_ball.m.z, 0.0f);
}

TEST(BallPhysics, ZeroTimeScaleCountsAsOne) {
  kvtest::reset_match_world();
  kvtest::place_ball(0.0f, -500.0f, 0.0f);
  g_ball.m.speed = 5000;
  g_ball.m.vertical_speed = -1000.0f;
  BallMotion a = g_ball.m, b = g_ball.m;
  ball_physics_step(a, 1, 0.0f);
  ball_physics_step(b, 1, 1.0f);
  EXPECT_EQ(a, b);
}

TEST(BallPhysics, RollingBallStopsBelow256) {
  kvtest::reset_match_world();
  kvtest::place_ball(0.0f, -28.0f, 0.0f);
  g_ball.m.flight_state = kBallRolling;
  g_ball.m.speed = 4000;
  int frames = 0;
  while (g_ball.m.flight_state == kBallRolling && frames < 1000) {
    step_live();
    ++frames;
    if (g_ball.m.flight_state == kBallRolling) {
      EXPECT_GE(g_ball.m.speed, 256);
    }
    EXPECT_LE(g_ball.m.spin, g_ball.m.speed);
  }
  EXPECT_EQ(g_ball.m.flight_state, kBallAtRest);
  EXPECT_GT(frames, 10);
  EXPECT_GT(g_ball.m.x, 100.0f);
}

TEST(BallPhysics, HeldBallFollowsHolder) {
  kvtest::reset_match_world();
  MatchPlayer& keeper = kvtest::place_player(1, -12000.0f, 100.0f, 0x4000);
  keeper.speed = 300;
  keeper.team = 0;
  kvtest::place_ball(-11900.0f, -28.0f, 100.0f);
  g_ball_play.ball_owner = 1;
  g_ball.m.flight_state = kBallHeld;
  motion_player_of(keeper)->motion_id = 0;  // standing with the ball on the ground
  step_live();
  EXPECT_EQ(g_ball.m.x, -11900.0f);
  EXPECT_EQ(g_ball.m.y, -28.0f);
  EXPECT_EQ(g_ball.m.direction, 0x4000);
  EXPECT_EQ(g_ball_play.out_of_possession[0], 0);
  EXPECT_EQ(g_ball_play.out_of_possession[1], 1);
  motion_player_of(keeper)->motion_id = 50;
  for (int i = 0; i < 10; ++i) step_live();
  EXPECT_NEAR(g_ball.m.x, -12000.0f, 0.01f);  // eased into the hands
  EXPECT_EQ(g_ball.hold_frames, 10);
}

TEST(BallPhysics, PlacedBallBecomesRollingOrFlying) {
  kvtest::reset_match_world();
  kvtest::place_ball(0.0f, -28.0f, 0.0f);
  g_ball.m.flight_state = kBallPlaced;
  step_live();
  EXPECT_EQ(g_ball.m.flight_state, kBallRolling);
  g_ball.m.flight_state = kBallPlaced;
  g_ball.m.y = -200.0f;
  step_live();
  EXPECT_EQ(g_ball.m.flight_state, kBallInFlight);
  EXPECT_EQ(g_ball.m.y, -200.0f);
}

TEST(BallPhysics, ModelSpinAxisFromTiltAndHeading) {
  const float half_pi = 1.5707964f;
  const std::int32_t quarter_turn = static_cast<std::int32_t>(half_pi * 10240.0f);
  const float h = std::sqrt(0.5f);
  const struct {
    std::uint16_t tilt, heading;
    float x, y, z, w;
  } cases[] = {
      {0, 0, 0.0f, 0.0f, h, h},            // about z
      {0, 0x4000, -h, 0.0f, 0.0f, h},      // z turned about y by minus a quarter turn: -x
      {0x4000, 0, 0.0f, -h, 0.0f, h},      // z turned about x by a quarter turn: -y
      {0, 0xc000, h, 0.0f, 0.0f, h},       // three quarters wrap to minus a quarter: +x
  };
  for (const auto& c : cases) {
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    spin_ball_model(q, c.tilt, c.heading, quarter_turn);
    EXPECT_NEAR(q[0], c.x, 1e-4f) << c.tilt << "," << c.heading;
    EXPECT_NEAR(q[1], c.y, 1e-4f) << c.tilt << "," << c.heading;
    EXPECT_NEAR(q[2], c.z, 1e-4f) << c.tilt << "," << c.heading;
    EXPECT_NEAR(q[3], c.w, 1e-4f) << c.tilt << "," << c.heading;
  }
  // The new rotation follows the orientation: a quarter turn about z, then
  // one about +x.
  float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  spin_ball_model(q, 0, 0, quarter_turn);
  spin_ball_model(q, 0, 0xc000, quarter_turn);
  EXPECT_NEAR(q[0], 0.5f, 1e-4f);
  EXPECT_NEAR(q[1], -0.5f, 1e-4f);
  EXPECT_NEAR(q[2], 0.5f, 1e-4f);
  EXPECT_NEAR(q[3], 0.5f, 1e-4f);
}

// A lofted ball flies the same path at both rates: where and when it first
// comes down and how high it rises, from a low chip to a high ball, agree within
// a frame's travel and a few units of height (a step that scaled gravity,
// drag or travel by the wrong rate moves them by a fifth).
TEST(BallPhysics, ALoftedBallFliesTheSamePathAtBothRates) {
  struct Flight {
    float landing_x = 0.0f, peak = 0.0f, seconds = 0.0f;
  };
  const auto fly = [](int fps_kind, std::int32_t speed, std::int32_t loft) {
    kvtest::reset_match_world(12345, fps_kind);
    kvtest::place_ball(0.0f, kBallRestHeight, 0.0f);
    g_ball.m.flight_state = kBallInFlight;
    g_ball.m.direction = 0;
    g_ball.m.speed = speed;
    g_ball.m.spin = speed / 2;
    g_ball.m.vertical_speed = static_cast<float>(loft) * -188.0f;  // loft units, as a kick sets them
    Flight f;
    for (int frame = 0; frame < 1000; ++frame) {
      const float before = g_ball.m.vertical_speed;
      const float x0 = g_ball.m.x;
      step_live();
      f.peak = std::min(f.peak, g_ball.m.y);
      if (before > 0.0f && g_ball.m.vertical_speed <= 0.0f) {
        f.landing_x = x0;
        f.seconds = static_cast<float>(frame) / static_cast<float>(g_sim_rate.sim_fps);
        break;
      }
    }
    return f;
  };
  for (const auto& [speed, loft] : {std::pair{5740, 20}, std::pair{14000, 6}, std::pair{20000, 40}}) {
    const Flight a = fly(0, speed, loft), b = fly(1, speed, loft);
    ASSERT_GT(a.landing_x, 0.0f) << speed << " " << loft;
    // The landing is known to a frame's travel (the 50 Hz frame's, 1.2 of
    // the 60 Hz frame's).
    const float frame_travel = static_cast<float>(speed) / 256.0f * 1.2f;
    EXPECT_NEAR(b.landing_x, a.landing_x, frame_travel) << speed << " " << loft;
    EXPECT_NEAR(b.peak, a.peak, 0.01f * -a.peak + 4.0f) << speed << " " << loft;
    EXPECT_NEAR(b.seconds, a.seconds, 1.0f / 50.0f) << speed << " " << loft;
  }
}

}  // namespace
