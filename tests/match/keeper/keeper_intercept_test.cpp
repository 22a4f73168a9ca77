// The keeper's reaction at both rates: while he may not yet claim the ball
// only the intercept runs (a shot at him brings no save until he may), and
// the intercept brings him out onto a low ball the other side plays into
// his area.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_intercept.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_step.h"

namespace {

namespace kf = keeper_fields;

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr std::uint16_t kBallStateShot = 4;
constexpr std::uint16_t kTowardMinusX = 0x8000;

class KeeperIntercept : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(6161, GetParam().fps_kind);
    g_active_player_pair[0] = {};
    g_active_player_pair[1] = {};
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  static MatchPlayer& keeper_at(float x, float z) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = x, .z = z, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
    kvtest::give_humanoid_body(k);
    kf::keeper_look_angle_word(&k) = 0;  // he watches up the pitch
    return k;
  }
};

// A shot at him from 700 out: with the claim allowed a save test takes it;
// with the claim not yet allowed the same moment leaves him in his
// positioning.
TEST_P(KeeperIntercept, AShotBringsNoSaveUntilHeMayClaimTheBall) {
  struct Case {
    float side, height;
  };
  for (const Case c : {Case{0.0f, 120.0f}, Case{200.0f, 300.0f}, Case{-250.0f, 40.0f}}) {
    for (const std::uint8_t claim : {1, 0}) {
      SetUp();
      SCOPED_TRACE(testing::Message() << "side " << c.side << " height " << c.height << " claim " << int(claim));
      MatchPlayer& k = keeper_at(-12700.0f, 0.0f);
      kvtest::place_scenario_player({.id = kShooter, .x = -11000.0f, .z = 1800.0f, .facing = kTowardMinusX});
      g_active_player_pair[1].active = kShooter;
      kvtest::strike_through_line({.from_x = -12000.0f, .from_z = c.side * 0.5f, .line_x = -12700.0f,
                                   .side = c.side, .height = c.height, .speed = 0x4000,
                                   .lowest_vertical_speed = -9000.0f});
      record_ball_touch(kShooter);
      set_ball_state(kBallStateShot);
      g_loose_ball.frames_since_touch = 20.0f;
      kvtest::refresh_player_geometry();
      kf::claim_allowed(&k) = claim;
      const bool changed = keeper_reaction_check(&k);
      EXPECT_EQ(changed, claim == 1);
      if (claim == 0) {
        EXPECT_EQ(k.action_state, kActKeeperPosition);
      }
      TearDown();
    }
  }
}

// A ball the attacker has pushed on toward him, low and slow, 450 in front
// of him with the attacker just behind it: the keeper comes out to smother it (state
// 145) when he is near enough and may claim it; outside his area, or not
// allowed to claim it, he does not.
TEST_P(KeeperIntercept, HeSmothersALowBallPushedIntoHisArea) {
  struct Case {
    float keeper_x;
    std::uint8_t claim;
    bool smother;
  };
  for (const Case c : {Case{-12400.0f, 1, true}, Case{-12400.0f, 0, false}, Case{-9000.0f, 1, false}}) {
    SetUp();
    SCOPED_TRACE(testing::Message() << "keeper at " << c.keeper_x << " claim " << int(c.claim));
    MatchPlayer& k = keeper_at(c.keeper_x, 0.0f);
    const float ball_x = c.keeper_x + 450.0f;
    kvtest::place_scenario_player(
        {.id = kShooter, .x = ball_x + 50.0f, .z = 0.0f, .facing = kTowardMinusX, .action_state = kActRunWithBall});
    g_active_player_pair[1].active = kShooter;
    kvtest::place_moving_ball(ball_x, kBallRestHeight, 0.0f, kTowardMinusX, 3000);
    record_ball_touch(kShooter);
    g_loose_ball.frames_since_touch = 20.0f;
    kvtest::refresh_player_geometry();
    kf::claim_allowed(&k) = c.claim;
    const bool started = keeper_intercept_check(&k, 0);
    EXPECT_EQ(started, c.smother);
    EXPECT_EQ(k.action_state == kActKeeperSmother, c.smother);
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperIntercept, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

}  // namespace
