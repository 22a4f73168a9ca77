// The challenge mode of the contest states, the ball's depth zone and the
// arrival radius.
#include <gtest/gtest.h>

#include "match/actions/contest/contest_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/core/rule_event.h"

namespace {

class ContestMode : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }

  // A defender (id 4, side 0) and the opposing active player (id 15, side 1,
  // attacking toward -x) at the origin; the defender stands `z` off the line
  // from the opponent to the goal he attacks.
  MatchPlayer& contest(float z, std::uint8_t state = 22) {
    MatchPlayer& o = kvtest::place_scenario_player({.id = 15, .x = 0.0f, .facing = 0x8000});
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 4, .x = -1000.0f, .z = z, .facing = 0, .action_state = state, .sub_state = 1});
    p.control_kind = 2;
    g_active_player_pair[1] = {.active = o.id, .second = 255};
    g_active_player_pair[0] = {.active = p.id, .second = 255};
    kvtest::refresh_player_geometry();
    return p;
  }
};

constexpr std::uint8_t mode_of(const MatchPlayer& p) { return p.state_bytes[0]; }

TEST_F(ContestMode, NoOpposingActivePlayerChangesNothing) {
  MatchPlayer& p = contest(0.0f);
  g_active_player_pair[1].active = 255;
  p.state_bytes[0] = 7;
  p.action_param_b = 3;
  update_challenge_mode(&p);
  EXPECT_EQ(mode_of(p), 7);
  EXPECT_EQ(p.action_param_b, 3);
}

TEST_F(ContestMode, StyleFollowsHowGoalSideHeStands) {
  // Angle from the opponent's goal direction to the defender: 0 (right in
  // the way), about 21 and about 64 angle steps.
  struct Case {
    float z;
    std::uint8_t state;
    std::uint8_t expected;
  } cases[] = {
      {0.0f, 22, 8},      // in the way: tightest
      {600.0f, 22, 6},    // a little off the line: closer
      {6000.0f, 22, 4},   // well off the line: the default
      {0.0f, 23, 5},      // the cover state stands off
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = contest(c.z, c.state);
    update_challenge_mode(&p);
    EXPECT_EQ(mode_of(p), c.expected) << c.z << " state " << int(c.state);
    EXPECT_EQ(p.action_param_b, 48) << "re-decided every 48 frames at the lower levels";
  }
}

TEST_F(ContestMode, KeptUntilTheCountdownRunsOutAndResetAtSubStateZero) {
  MatchPlayer& p = contest(0.0f);
  update_challenge_mode(&p);
  ASSERT_EQ(mode_of(p), 8);
  p.state_bytes[0] = 6;
  update_challenge_mode(&p);
  EXPECT_EQ(mode_of(p), 6);
  EXPECT_EQ(p.action_param_b, 47);
  // A new contest: reset and re-decided at once.
  p.sub_state = 0;
  update_challenge_mode(&p);
  EXPECT_EQ(mode_of(p), 8);
  EXPECT_EQ(p.action_param_b, 48);
}

TEST_F(ContestMode, FlagsAndTimersStandHimOff) {
  {
    MatchPlayer& p = contest(0.0f);
    g_rule_event.open_lane[1] = 1;  // the opponents' run is open
    p.receiver = 0;
    update_challenge_mode(&p);
    EXPECT_EQ(mode_of(p), 6);
  }
  {
    SetUp();
    MatchPlayer& p = contest(0.0f);
    p.chase_timer = 5;
    update_challenge_mode(&p);
    EXPECT_EQ(mode_of(p), 5);
  }
  {
    // Tight marking keeps the tightest style whatever the timers say.
    SetUp();
    MatchPlayer& p = contest(0.0f);
    p.chase_timer = 5;
    p.receiver = 1;
    update_challenge_mode(&p);
    EXPECT_EQ(mode_of(p), 8);
  }
}

TEST_F(ContestMode, DepthZoneByWhereTheBallWillBe) {
  struct Case {
    std::uint8_t id;
    float bx, bz;
    std::uint8_t open_run;
    int expected;
  } cases[] = {
      {4, -10000.0f, 0.0f, 0, 4},    {4, -10000.0f, 6000.0f, 0, 3}, {4, -5000.0f, 0.0f, 0, 2},
      {4, -1000.0f, 0.0f, 0, 1},     {4, 1000.0f, 0.0f, 0, 0},      {15, 10000.0f, 0.0f, 0, 4},
      {15, -1000.0f, 0.0f, 0, 0},    {4, -8500.0f, 0.0f, 0, 2},     {4, -8500.0f, 0.0f, 1, 4},
      {15, 3500.0f, 0.0f, 1, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = c.id, .x = 0.0f});
    kvtest::place_moving_ball(c.bx, kBallRestHeight, c.bz, 0, 0);
    g_rule_event.open_lane[(p.side & 1) ^ 1] = c.open_run;
    EXPECT_EQ(ball_depth_zone(&p), c.expected) << int(c.id) << " " << c.bx << "," << c.bz << " open " << int(c.open_run);
  }
}

TEST_F(ContestMode, ArrivalRadiusNeverBelowEighty) {
  MatchPlayer& p = contest(0.0f);
  p.form_value = 255;  // the widest press margin
  for (float gx : {-12000.0f, -6000.0f, 0.0f, 9000.0f}) {
    p.x = gx;
    kvtest::refresh_player_geometry();
    for (std::uint8_t wait : {0, 10}) {
      p.wait_timer = wait;
      EXPECT_GE(arrival_radius(&p), 80) << gx << " wait " << int(wait);
    }
  }
  // The active player with a loose ball and no wait arrives at 80.
  p.wait_timer = 0;
  EXPECT_EQ(arrival_radius(&p), 80);
}

TEST_F(ContestMode, TightRunOnlyRightAtTheOpponent) {
  struct Case {
    float gap_to_opponent;
    bool owner;
    bool tight;
  };
  // O stands still straight ahead of P, the ball at rest behind O.
  for (const Case c : {Case{300.0f, false, true}, Case{383.0f, false, true}, Case{500.0f, false, false},
                       Case{300.0f, true, false}}) {
    MatchPlayer& p = contest(0.0f);
    p.x = -c.gap_to_opponent;
    kvtest::place_ball(200.0f, kBallRestHeight, 0.0f);
    g_ball.m.direction = 0x8000;
    g_ball_play.ball_owner = c.owner ? p.id : 0;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(use_tight_locomotion(&p, 0, p.ball_angle, 300), c.tight) << c.gap_to_opponent << " " << c.owner;
  }
}

TEST_F(ContestMode, NoAttackOnTheBallAtTheLowestLevels) {
  // At the lowest match level a contesting player never goes for the ball
  // on his own.
  g_computer_players.skill_setting = 0;
  MatchPlayer& p = contest(0.0f);
  g_loose_ball.frames_since_touch = 500.0f;
  EXPECT_FALSE(should_attack_ball(&p, p.ball_angle, p.ball_angle, 3000));
  EXPECT_EQ(g_ball_play.ball_owner, 0);
}

// A defender who reaches his contain point still in his run stands and faces
// the ball: the stand motion starts in the run's first frames too (he must
// not wait for the run to become breakable, or he would hold the point at
// his running speed for good); a wide turn still comes first.
TEST(HoldAndTurnToBall, StandsFromARunningMotionAndTurnsFirstWhenFacingAway) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario();
  // A ball long loose, so that a wide gap is turned.
  g_loose_ball.frames_since_touch = 500.0f;
  struct Case {
    std::uint16_t facing_off;
    int held;
  };
  for (const Case c : {Case{0, 1}, Case{0x6000, 0}}) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 14, .x = 2000.0f, .facing = 0x8000, .speed = 1024});
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    set_motion(mp, 103, 0);
    const std::uint16_t look = static_cast<std::uint16_t>(p.facing + c.facing_off);
    EXPECT_EQ(hold_and_turn_to_ball(&p, look, 302), c.held) << c.facing_off;
    if (c.held) {
      EXPECT_EQ(motion_player_of(p)->motion_id, 302);
    }
  }
  kvtest::reset_motion_world();
}

}  // namespace
