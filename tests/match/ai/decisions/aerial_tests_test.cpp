// The tests the computer's air decisions share: whether the ball comes
// toward the goal a player attacks, whether a header is free, and where he
// aims for a falling ball (its first descent below a height, or the next
// one when he cannot be at the first in time).
#include <gtest/gtest.h>

#include "match/ai/decisions/challenge_decisions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/match_random.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kPlayer = 5;  // side 0, attacking +x

// A path that flies along +x from x0, 40 units a frame, in two hops: the
// first already rising at frame 0 (585 up), highest near 930 at frame 19 and
// down on the grass at frame 50; the second up to about 430 and down at
// frame 90; then it lies still.
constexpr int kFirstHopEnd = 50, kSecondHopEnd = 90;
void lay_two_hop_path(float x0) {
  BallPrediction& path = g_ball.prediction;
  for (int i = 0; i < kPredictionFrames; ++i) {
    float u = 0.0f, peak = 0.0f;
    if (i < kFirstHopEnd) {
      u = static_cast<float>(i + 12) / 62.0f;
      peak = 900.0f;
    } else if (i < kSecondHopEnd) {
      u = static_cast<float>(i - kFirstHopEnd) / 40.0f;
      peak = 400.0f;
    }
    path.x[i] = x0 + 40.0f * static_cast<float>(i);
    path.z[i] = 0.0f;
    path.y[i] = -4.0f * peak * u * (1.0f - u) + kBallRestHeight;
    path.vertical_speed[i] = i >= kSecondHopEnd ? 0 : (u < 0.5f ? -100 : 100);
  }
  g_ball.m.x = path.x[0];
  g_ball.m.y = path.y[0];
  g_ball.m.z = 0.0f;
}

MatchPlayer& place(float x, float z, std::int32_t speed) {
  kvtest::reset_scenario(11, 0);
  MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = x, .z = z, .speed = speed});
  p.control_kind = 1;
  return p;
}

TEST(AerialTests, BallTowardAttackByAngleOrApproach) {
  struct Case {
    const char* name;
    float player_x;
    float ball_x;
    std::uint16_t ball_direction;
    int expected;
  };
  // The ball runs along the +x axis; the player stands on it.
  const Case cases[] = {
      {"ball ahead of him toward the goal", 0.0f, 1000.0f, 0, 1},
      {"ball behind him running away", 0.0f, -1000.0f, 0x8000, 0},
      {"ball behind him coming at him", 0.0f, -1000.0f, 0, 1},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = place(c.player_x, 0.0f, 0);
    kvtest::place_moving_ball(c.ball_x, kBallRestHeight, 0.0f, c.ball_direction, 4096);
    EXPECT_EQ(ball_toward_attack(&p), c.expected) << c.name;
  }
}

TEST(AerialTests, DropPointIsTheFirstDescentOrTheNextWhenOutOfTime) {
  struct Case {
    const char* name;
    float player_x;
    std::int32_t speed;
    float expected_x;  // where the path comes down below 256
  };
  // From x 0 the ball first comes below 256 at frame 46 (x 1840); once it
  // has risen again (frame 50) the next frame below 256 is 51 (x 2040), the
  // bounce itself.
  const Case cases[] = {
      {"200 short of the first descent", 1640.0f, 4096, 1840.0f},
      {"far behind and slow", -20000.0f, 0, 2040.0f},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = place(c.player_x, 0.0f, c.speed);
    lay_two_hop_path(0.0f);
    p.command_bits = 0x40000;
    aim_at_ball_drop_point(&p, -256.0f, true);
    EXPECT_EQ(g_ball_play.landing_point_x, static_cast<std::int32_t>(c.expected_x)) << c.name;
    EXPECT_EQ(g_ball_play.landing_point_z, 0) << c.name;
    EXPECT_NE(p.command_bits & 0x200u, 0u) << c.name;
    EXPECT_NE(p.command_bits & 0xf0u, 0u) << c.name;
    EXPECT_NE(p.command_bits & 0x40000u, 0u) << c.name;
  }
  // Without the press only the landing point moves.
  MatchPlayer& p = place(0.0f, 0.0f, 4096);
  lay_two_hop_path(0.0f);
  p.command_bits = 0;
  aim_at_ball_drop_point(&p, -256.0f, false);
  EXPECT_EQ(p.command_bits, 0u);
}

TEST(AerialTests, NoHeaderChanceForALowBallOrWithoutALandingPoint) {
  MatchPlayer& p = place(9000.0f, 0.0f, 0);
  lay_two_hop_path(8000.0f);
  g_ball.m.y = -300.0f;  // not above 512
  g_ball_play.landing_point_x = 9000;
  EXPECT_EQ(header_chance_free(&p), 0);
  g_ball.m.y = -700.0f;
  g_ball_play.landing_point_x = kNoPoint;
  EXPECT_EQ(header_chance_free(&p), 0);
}

// A high ball near his side's line is cleared when the lane along his
// guide direction is blocked. The guide direction is the one his record
// keeps, the direction his side attacks in (as the kick-off sets it), so a
// side-1 player looks along -x: mirrored, both sides decide alike, and a
// man behind him (toward his own goal) does not block his lane.
TEST(AerialTests, TheClearanceLaneRunsAlongTheWayHisSideAttacks) {
  struct Case {
    const char* name;
    std::uint8_t id;
    float x;
    float opponent_dx;  // the opponent's x from him
    bool expected;
  };
  const Case cases[] = {
      {"side 0, opponent ahead", 5, -2000.0f, 1200.0f, true},
      {"side 0, opponent behind", 5, -2000.0f, -1200.0f, false},
      {"side 1, opponent ahead", 16, 2000.0f, -1200.0f, true},
      {"side 1, opponent behind", 16, 2000.0f, 1200.0f, false},
  };
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (const Case& c : cases) {
      kvtest::reset_scenario(11, rate.fps_kind);
      const int side = c.id < 12 ? 0 : 1;
      const std::uint16_t attack = side == 0 ? 0 : 0x8000;
      MatchPlayer& p = kvtest::place_scenario_player({.id = c.id, .x = c.x, .z = 0.0f, .facing = attack});
      p.control_kind = 1;
      p.attack_angle = attack;
      const auto opponent = static_cast<std::uint8_t>(side == 0 ? 16 : 5);
      kvtest::place_scenario_player({.id = opponent, .x = c.x + c.opponent_dx, .z = 0.0f});
      g_team_positions.lines.offside_x[side] = c.x;
      // High and slow, over his head.
      kvtest::place_moving_ball(c.x, -900.0f, 0.0f, 0x4000, 1000);
      EXPECT_EQ(wants_clearance(&p, g_ball.m.x, g_ball.m.z), c.expected) << c.name << " at " << rate.name;
    }
  }
}

}  // namespace
