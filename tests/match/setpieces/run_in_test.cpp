// Action state 21, the run-in after a set-piece kick: where the run goes
// (the middle of the goal line at a penalty, his own line at a free kick),
// how deep it may go, and the hand-over to the ball chase once the ball has
// been free long enough in play.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch_condition.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/run_in.h"
#include "match/setpieces/run_in_fields.h"

namespace {

constexpr std::uint8_t kRunner = 8;
constexpr std::uint8_t kPenaltyKind = 3, kFreeKickKind = 0;

// Side 0's player 8 released at (x, z) with the ball crossed into the box
// from the right and still in the air.
MatchPlayer& release_runner(float x, float z, std::uint8_t restart_kind, int fps_kind = 0) {
  kvtest::reset_scenario(99, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  kvtest::place_moving_ball(12000.0f, -300.0f, -2500.0f, 0x4000, 3000);
  set_ball_state(kBallPassedIntoBox);
  g_loose_ball.frames_since_touch = 0.0f;
  g_match_flow.restart_kind = restart_kind;
  MatchPlayer& p = kvtest::place_scenario_player(
      {kRunner, x, z, 0, 0, kStandingMotion, kActRunInAfterKick, 0, 0});
  return p;
}

// The figures move by the travel of the catalogue's motions.
class RunIn : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// Runs until he sets off (sub-state 2), then through his sprint (run mode 3,
// the straight sprint) and his jog; the z he started his run at.
float sprint_in(MatchPlayer& p) {
  kvtest::run_scenario_frames(1);
  for (int i = 0; i < 200 && p.action_state == kActRunInAfterKick && p.sub_state != 2; ++i)
    kvtest::run_scenario_frames(1);
  EXPECT_EQ(p.sub_state, 2) << "he never set off";
  run_in_fields::run_mode(p) = 3;
  const float z0 = p.z;
  while (p.action_state == kActRunInAfterKick && (run_in_fields::sprint_frames(p) > 0 || run_in_fields::jog_frames(p) > 0))
    kvtest::run_scenario_frames(1);
  return z0;
}

TEST_F(RunIn, APenaltyRunGoesToTheMiddleOfTheGoalLineAFreeKickRunKeepsItsLine) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    bool to_middle;
  } cases[] = {{"penalty", kPenaltyKind, true}, {"free kick", kFreeKickKind, false}};
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " rate kind " + std::to_string(fps_kind));
      MatchPlayer& p = release_runner(8200.0f, 3600.0f, c.kind, fps_kind);
      const float x0 = p.x;
      const float z0 = sprint_in(p);
      const float dx = p.x - x0, dz = p.z - z0;
      EXPECT_GT(dx, 100.0f) << "he did not run toward the goal line";
      if (c.to_middle) EXPECT_LT(dz, -0.25f * dx);
      else EXPECT_LT(std::fabs(dz), 0.25f * dx);
    }
  }
}

// Released when the ball has long been free in play (not a pass into the
// box): straight after it, in the same frame.
TEST_F(RunIn, ABallLongFreeInPlaySendsHimAfterItAtOnce) {
  MatchPlayer& p = release_runner(8200.0f, 3600.0f, kFreeKickKind);
  set_ball_state(kBallTouched);
  g_loose_ball.frames_since_touch = static_cast<float>(scaled_frames(8));
  player_state_21_update(&p);
  EXPECT_EQ(p.action_state, kActMoveToTarget);
  EXPECT_EQ(p.sub_state, 0);
}

// The depth limit: 12057 less a quarter of his distance to the ball beyond
// 8192, never less than 1024 beyond where he sets off.
TEST_F(RunIn, TheDepthLimitFollowsHisDistanceToTheBall) {
  struct Case {
    float x;
    float ball_distance;
    std::int32_t limit;
  } cases[] = {
      {7000.0f, 6000.0f, 12057},                       // near the ball: the deepest run
      {7000.0f, 16192.0f, 12057 - 2000},               // far: a quarter of the distance beyond 8192 off
      {11500.0f, 16192.0f, 12524},                     // already deep: 1024 beyond him
      {-11500.0f, 6000.0f, 12524},                     // the other end alike
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x) + " distance " + std::to_string(c.ball_distance));
    MatchPlayer& p = release_runner(c.x, 1000.0f, kFreeKickKind);
    p.sub_state = 1;
    p.wait_timer = 0;
    p.ball_dist_sq = static_cast<std::uint32_t>(c.ball_distance * c.ball_distance);
    player_state_21_update(&p);
    ASSERT_EQ(p.sub_state, 2);
    EXPECT_NEAR(run_in_fields::depth_limit(p), c.limit, 1);
    EXPECT_TRUE(run_in_fields::run_mode(p) == 3 || run_in_fields::run_mode(p) == 4);
  }
}

}  // namespace
