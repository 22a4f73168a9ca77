// The landing from a jump for a high ball: the plain headers stumble when
// run fast straight ahead, never when turned off the run or in another
// motion; the clash with an opponent who went up alongside is judged about
// one time in ten, never in the player's own box or against an opponent
// who did not jump.
#include <gtest/gtest.h>

#include <cstdint>

#include "match/actions/kick/jump_plan.h"
#include "match/actions/shared/action_states.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kJumper = 5;     // side 0, his own goal at -x
constexpr std::uint8_t kOpponent = 16;  // side 1

class JumpLanding : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_F(JumpLanding, PlainHeadersStumbleWhenRunStraightAtPace) {
  struct Case {
    const char* name;
    std::uint16_t motion;
    std::uint16_t move_angle;
    bool ever;
  };
  const Case cases[] = {
      {"plain header, straight on", 118, 0, true},
      {"standing header, straight on", 129, 0, true},
      {"header turned off the run", 118, 0x3000, false},
      {"a duel header", 145, 0, false},
  };
  for (const Case& c : cases) {
    int stumbles = 0;
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
      kvtest::reset_scenario(seed, 0);
      MatchPlayer& p =
          kvtest::place_scenario_player({.id = kJumper, .x = 0.0f, .facing = 0, .speed = 4000, .motion = c.motion});
      p.move_angle = c.move_angle;
      if (jump_landing_stumble(&p)) {
        ++stumbles;
        EXPECT_EQ(p.action_state, kActContactReaction) << c.name;
        EXPECT_EQ(p.sub_state, sub_code(ContactReactionStep::kLandingStumble)) << c.name;
        EXPECT_EQ(motion_player_of(p)->motion_id, 153) << c.name;
      }
    }
    if (c.ever) {
      EXPECT_GT(stumbles, 10) << c.name << ": two in three at pace";
      EXPECT_LT(stumbles, 30) << c.name;
    } else {
      EXPECT_EQ(stumbles, 0) << c.name;
    }
  }
}

TEST_F(JumpLanding, ClashWithAJumpingOpponentAheadOutsideHisBox) {
  struct Case {
    const char* name;
    float x;
    std::uint16_t opponent_motion;
    bool ever;
  };
  const Case cases[] = {
      {"both up in midfield", 0.0f, 121, true},
      {"in his own box", -11000.0f, 121, false},
      {"the opponent did not jump", 0.0f, 0, false},
  };
  for (const Case& c : cases) {
    int clashes = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
      kvtest::reset_scenario(seed, 0);
      kvtest::place_scenario_player({.id = kOpponent, .x = c.x + 150.0f, .z = 0.0f, .motion = c.opponent_motion});
      g_active_player_pair[1] = {.active = kOpponent, .second = 255};
      MatchPlayer& p = kvtest::place_scenario_player({.id = kJumper, .x = c.x, .z = 0.0f, .facing = 0, .motion = 118});
      kvtest::place_moving_ball(c.x + 50.0f, -400.0f, 0.0f, 0, 1000);
      kvtest::refresh_player_geometry();
      if (landing_contest(&p)) ++clashes;
    }
    if (c.ever) {
      EXPECT_GT(clashes, 5) << c.name;
      EXPECT_LT(clashes, 45) << c.name;
    } else {
      EXPECT_EQ(clashes, 0) << c.name;
    }
  }
}

}  // namespace
