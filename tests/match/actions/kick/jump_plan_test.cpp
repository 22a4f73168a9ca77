// The parts of the jump plan that others decide: a team-mate already
// playing a heading motion makes the player take one of the other two; a
// kick direction back toward his own goal near it is turned toward the
// near touch line; the opposing active player goes up with him only close
// by and facing with him.
#include <gtest/gtest.h>

#include <set>

#include "match/actions/kick/jump_plan.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kPlayer = 5;     // side 0, his own goal at -x
constexpr std::uint8_t kMate = 6;
constexpr std::uint8_t kOpponent = 16;

class JumpPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_F(JumpPlan, AMateOnTheSameHeadingMotionMakesHimTakeAnother) {
  struct Case {
    std::uint16_t k, mate_motion;
    std::set<std::uint16_t> allowed;
  };
  const Case cases[] = {
      {121, 121, {138, 139}}, {138, 138, {121, 139}}, {139, 139, {121, 138}},
      {121, 138, {121}},      {118, 118, {118}},
  };
  for (const Case& c : cases) {
    std::set<std::uint16_t> seen;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
      kvtest::reset_scenario(seed, 0);
      kvtest::place_scenario_player({.id = kMate, .x = 500.0f, .motion = c.mate_motion});
      const MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer});
      g_active_player_pair[0] = {.active = kMate, .second = kPlayer};
      seen.insert(vary_jump_motion(c.k, &p));
    }
    EXPECT_EQ(seen, c.allowed) << c.k << " against " << c.mate_motion;
  }
}

TEST_F(JumpPlan, NearHisGoalAKickBackTowardItTurnsToTheTouchLine) {
  struct Case {
    const char* name;
    float x, z;
    std::uint16_t d;
    bool turned;
  };
  const Case cases[] = {
      {"far from his goal", 0.0f, 0.0f, 0x8000, false},
      {"near his goal, kick up the pitch", -11000.0f, 0.0f, 0x0400, false},
      {"near his goal, kick back at it (left side)", -11000.0f, -500.0f, 0x8000, true},
      {"near his goal, kick back at it (right side)", -11000.0f, 500.0f, 0x8000, true},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(9, 0);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = c.x, .z = c.z});
    kvtest::refresh_player_geometry();
    const std::uint16_t r = jump_direction_off_own_goal(&p, c.d);
    if (!c.turned) {
      EXPECT_EQ(r, c.d) << c.name;
      continue;
    }
    const std::uint16_t line = c.z < 0.0f ? 0x4000 : 0xc000;
    EXPECT_LT(angle_gap(r, line), angle_gap(c.d, line)) << c.name;
    EXPECT_LE(angle_gap(r, c.d), 10240u >> 8) << c.name;
  }
}

TEST_F(JumpPlan, TheOpponentContestsOnlyCloseAndFacingWithHim) {
  struct Case {
    const char* name;
    float opponent_x;
    std::uint16_t opponent_facing;
    std::uint8_t opponent_state;
    bool expected;
  };
  const Case cases[] = {
      {"200 away, facing with him", 200.0f, 0, kActStand, true},
      {"200 away, reeling", 200.0f, 0, kActContactReaction, false},
      {"200 away, facing the other way", 200.0f, 0x8000, kActStand, false},
      {"500 away", 500.0f, 0, kActStand, false},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(9, 0);
    kvtest::place_scenario_player({.id = kOpponent, .x = c.opponent_x, .facing = c.opponent_facing,
                                   .action_state = c.opponent_state});
    g_active_player_pair[1] = {.active = kOpponent, .second = kNoPlayer};
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer});
    p.wanted_angle = 0;
    kvtest::place_moving_ball(-1000.0f, -600.0f, 0.0f, 0, 4096);
    EXPECT_EQ(opponent_contests_jump(&p), c.expected) << c.name;
  }
}

TEST_F(JumpPlan, TheJumpingMotionByTurnDuelAndTheMotionsOthersPlay) {
  struct Case {
    const char* name;
    float ball_speed;
    std::uint16_t ball_direction;
    std::uint32_t m;       // the turn the kick asks for
    float opponent_x;      // the opposing active player on the +x axis
    std::uint16_t opponent_motion, mate_motion;
    std::uint16_t expected;
  };
  // The player at the centre facing +x, the ball met ahead of him at x 1000;
  // e = 40 and no run, so away from his box the plain header follows the turn.
  const Case cases[] = {
      {"straight header", 4096, 0x8000, 0, 5000.0f, 0, 0, 136},
      {"straight header, the mate on it", 4096, 0x8000, 0, 5000.0f, 0, 136, 129},
      {"a fast ball flicked on backward", 0x4000, 0x8000, 100, 5000.0f, 0, 0, 119},
      {"a slow ball flicked on backward", 0x2000, 0x8000, 100, 5000.0f, 0, 0, 120},
      {"the opponent goes up with him", 4096, 0x8000, 0, 200.0f, 0, 0, 145},
      {"the opponent already in that duel motion", 4096, 0x8000, 0, 200.0f, 145, 0, 147},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(9, 0);
    kvtest::place_scenario_player({.id = kOpponent, .x = c.opponent_x, .motion = c.opponent_motion});
    kvtest::place_scenario_player({.id = kMate, .x = -3000.0f, .motion = c.mate_motion});
    g_active_player_pair[0] = {.active = kMate, .second = kPlayer};
    g_active_player_pair[1] = {.active = kOpponent, .second = kNoPlayer};
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .facing = 0});
    p.wanted_angle = 0;
    p.move_angle = 0;
    kvtest::place_moving_ball(1000.0f, -600.0f, 0.0f, c.ball_direction, static_cast<std::int32_t>(c.ball_speed));
    const std::uint16_t k = choose_jump_motion(p.ball_angle, &p, c.m, 1000.0f, 4096, 40, 0, p.ball_angle, 0, false);
    EXPECT_EQ(k, c.expected) << c.name;
  }
}

}  // namespace
