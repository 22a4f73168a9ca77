// A runner at the ball does not outrun it: the two speed caps by distance
// to the ball's point.
#include <gtest/gtest.h>

#include "match/actions/carry/on_ball_run_services.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"

namespace {

TEST(OnBallRunServices, SpeedIsHeldToTheBallsNearItsPoint) {
  struct Case {
    std::uint32_t dist_sq;
    std::int32_t near_cap, to_cap;
  };
  constexpr std::int32_t kRun = 6000, kBall = 2500;
  const Case cases[] = {
      {0, kBall, kBall},
      {136u * 136u - 1, kBall, kBall},
      {136u * 136u, kRun, kBall},
      {0xc400, kRun, kBall},
      {0xc401, kRun, kRun},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 7});
    g_ball.m.speed = kBall;
    p.ball_dist_sq = c.dist_sq;
    EXPECT_EQ(cap_near_ball_speed(&p, kRun), c.near_cap) << c.dist_sq;
    EXPECT_EQ(cap_to_ball_speed(&p, kRun), c.to_cap) << c.dist_sq;
    // A slower run is never raised.
    EXPECT_EQ(cap_to_ball_speed(&p, 1000), 1000) << c.dist_sq;
  }
}

}  // namespace
