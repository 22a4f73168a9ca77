// The walk back to a kept point and the keeper's walk to his target point
// (state 153), in play and at a stoppage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/core/action_codes.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/actions/shared/ball_action_contexts.h"
#include "match/keeper/keeper_states.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kKeeper = 1;
constexpr std::uint8_t kForward = 9;

class KeeperWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(99, 0);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// In play the player slows into standing and goes to the keeper's
// positioning with his kept point where his velocity carries him in eight
// scaled frames; at a stoppage he walks to his restart place instead.
TEST_F(KeeperWalk, BackToAKeptPointInPlayToTheRestartPlaceOtherwise) {
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = -11000.0f, .z = 300.0f, .speed = 3000, .motion = 20});
  k.vx = 40.0f;
  k.vz = -10.0f;
  start_walk_to_point(&k);
  EXPECT_EQ(k.action_state, kActKeeperPosition);
  EXPECT_EQ(k.sub_state, 0);
  EXPECT_EQ(k.speed, 3000 - 1024);
  const float ahead = static_cast<float>(g_scaled_frames.entry[8]);
  EXPECT_EQ(k.action_param_a, static_cast<std::int32_t>(-11000.0f + 40.0f * ahead));
  EXPECT_EQ(k.action_param_b, static_cast<std::int32_t>(300.0f - 10.0f * ahead));

  MatchPlayer& f = kvtest::place_scenario_player({.id = kForward, .x = 2000.0f, .speed = 3000, .motion = 20});
  set_game_state(1, kSituationThrowIn);
  start_walk_to_point(&f);
  EXPECT_EQ(f.action_state, kActWalkToRestart);
  EXPECT_EQ(f.sub_state, 0);
  EXPECT_EQ(motion_player_of(f)->motion_id, 447);
}

// State 153 walks the keeper to his target point, where the walk turns him
// to a stand; his body only deflects the ball meanwhile.
TEST_F(KeeperWalk, WalksToTheTargetPoint) {
  MatchPlayer& k = kvtest::place_scenario_player(
      {.id = kKeeper, .x = -12000.0f, .z = 0.0f, .motion = 0, .action_state = kActKeeperWalkToTarget});
  k.target_x = -11000.0f;
  k.target_z = 600.0f;
  float nearest = std::hypot(k.x - k.target_x, k.z - k.target_z);
  for (int i = 0; i < 6 * g_sim_rate.sim_fps; ++i) {
    kvtest::run_scenario_frames(1);
    nearest = std::min(nearest, std::hypot(k.x - k.target_x, k.z - k.target_z));
  }
  EXPECT_EQ(k.action_state, kActKeeperWalkToTarget);
  EXPECT_EQ(k.collision_class, 3);
  EXPECT_LT(nearest, 128.0f) << k.x << "," << k.z;
}

}  // namespace

// The ground control's motion ends for a keeper who no longer controls the
// ball in the walk back to his kept point; a field player runs on.
TEST_F(KeeperWalk, AControlMotionEndsInTheWalkBackForAKeeperWithoutTheBall) {
  struct Case {
    std::uint8_t id;
    std::uint8_t state_after;
  };
  for (const Case c : {Case{kKeeper, kActKeeperPosition}, Case{kForward, kActRunWithBall}}) {
    kvtest::reset_scenario(99, 0);
    MatchPlayer& p = kvtest::place_scenario_player({.id = c.id, .x = -11000.0f, .motion = 837, .action_state = kActStand});
    p.return_state = 255;
    motion_player_of(p)->frame = 35.0f;
    start_context_ball_action(&p, 6);
    EXPECT_EQ(p.action_state, c.state_after) << "player " << int(c.id);
  }
}
