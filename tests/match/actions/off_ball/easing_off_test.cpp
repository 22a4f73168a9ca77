// Action state 24: easing off, the hand-back once the player stands.
#include <gtest/gtest.h>

#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"

namespace {

class EasingOff : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_scenario(12345, GetParam());
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// Standing still in play at the end of his ease-off, a field player goes on
// to his move to a target and a keeper walks back to his place; a keeper
// left standing here stayed in the state for the rest of the match.
TEST_P(EasingOff, StandingPlayerIsHandedBackAndAKeeperGoesBackToHisPlace) {
  struct Case {
    std::uint8_t id;
    float x;
    std::uint8_t sub_state;
  };
  const Case cases[] = {{kKeeperIdSide0, -12000.0f, sub_code(EaseOffStep::kStand)},
                        {kKeeperIdSide0, -12000.0f, sub_code(EaseOffStep::kStopFacingBall)},
                        {5, -3000.0f, sub_code(EaseOffStep::kStand)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.id));
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = c.id, .x = c.x, .z = 900.0f, .facing = 0, .motion = 0, .action_state = kActEaseOff,
         .sub_state = c.sub_state});
    p.role = is_keeper_id(c.id) ? 0 : 5;
    p.chase_timer = 0;
    bool left = false;
    for (int f = 0; f < 30 && !left; ++f) {
      kvtest::run_scenario_frames(1);
      left = p.action_state != kActEaseOff;
    }
    ASSERT_TRUE(left);
    if (is_keeper_id(c.id)) {
      EXPECT_TRUE(p.action_state == kActKeeperPosition || p.action_state == kActKeeperComeOut) << int(p.action_state);
    } else {
      EXPECT_NE(p.action_state, kActKeeperPosition);
    }
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, EasingOff, ::testing::Values(0, 1));

}  // namespace
