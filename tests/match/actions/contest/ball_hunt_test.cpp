// The ball hunt (action states 15 and 67), joining it, and the knock-on run
// (action state 18).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/carry/knock_on_run.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kCarrier = 5;
constexpr std::uint8_t kHunter = 14;
constexpr std::uint8_t kSecond = 16;

class HuntFixture : public ::testing::Test {
 protected:
  // The hunters run through the locomotion, which plays the catalogue's
  // motions.
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario();
  }
  // Side 0's player 5 on the ball at (x, z), heading for the +x goal.
  static MatchPlayer& carrier_at(float x, float z) {
    MatchPlayer& c = kvtest::place_scenario_player({.id = kCarrier, .x = x, .z = z, .speed = 3000});
    kvtest::place_moving_ball(x + 60.0f, -28.0f, z, 0, 3000);
    g_ball_play.ball_owner = kCarrier;
    g_ball_play.touch_ids[0] = kCarrier;
    g_active_player_pair[0].active = kCarrier;
    kvtest::refresh_player_geometry();
    return c;
  }
};

float dist(const MatchPlayer& a, const MatchPlayer& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(HuntFixture, EntrySetsTheBudgetAndGroundsThePlayer) {
  carrier_at(0.0f, 0.0f);
  MatchPlayer& h = kvtest::place_scenario_player({.id = kHunter, .x = 2000.0f, .z = 300.0f, .facing = 0x8000,
                                                  .action_state = 15, .sub_state = 0});
  h.y = -40.0f;
  h.control_kind = 2;
  player_state_15_update(&h);
  EXPECT_EQ(h.y, 0.0f);
  if (h.action_state == 15) {
    EXPECT_EQ(h.sub_state, 1);
    // F(32) at the start, one frame spent.
    EXPECT_EQ(h.state_bytes[3], g_scaled_frames.entry[32] - 1);
    EXPECT_EQ(h.state_bytes[4], kCarrier);  // the player on the ball when it began
  }
}

// Every frame the hunt records how deep in the hunter's half the ball lies:
// 0 in the half he attacks, 3 or 4 in his own box's depth.
TEST_F(HuntFixture, HuntRecordsTheContestedBallsDepth) {
  struct Case {
    float ball_x, ball_z;
    std::uint8_t zone;
  };
  // The hunter is of side 1, which defends the +x goal.
  const Case cases[] = {{-3000.0f, 0.0f, 0}, {11000.0f, 6000.0f, 3}, {11000.0f, 0.0f, 4}};
  for (const Case& c : cases) {
    SetUp();
    carrier_at(c.ball_x, c.ball_z);
    g_team_analysis.contest_ball_zone = 9;
    MatchPlayer& h = kvtest::place_scenario_player(
        {.id = kHunter, .x = c.ball_x + 800.0f, .z = c.ball_z, .facing = 0x8000, .action_state = 15, .sub_state = 0});
    h.control_kind = 2;
    player_state_15_update(&h);
    EXPECT_EQ(g_team_analysis.contest_ball_zone, c.zone) << c.ball_x << ", " << c.ball_z;
  }
}

TEST_F(HuntFixture, NearPlayerHuntsTheHolder) {
  MatchPlayer& c = carrier_at(0.0f, 0.0f);
  MatchPlayer& h = kvtest::place_scenario_player({.id = kHunter, .x = 2500.0f, .z = 800.0f, .facing = 0x8000,
                                                  .action_state = 15, .sub_state = 0});
  h.control_kind = 2;
  // His team-mates have just left a chase (their chase timers run), so
  // none of them takes the hunt over from him.
  for (std::uint8_t id = 13; id <= 22; ++id)
    if (id != kHunter) player_by_id(id).chase_timer = 255;
  const float before = dist(h, c);
  // After his reaction time he runs at the carrier. Closing down he speeds
  // up and brakes to hold his distance, so the speed of one frame says
  // little: his top speed over the second is checked.
  std::int32_t top_speed = 0;
  for (int frame = 0; frame < 60; ++frame) {
    kvtest::run_scenario_frames(1);
    top_speed = std::max(top_speed, static_cast<std::int32_t>(h.speed));
  }
  EXPECT_LT(dist(h, c), before - 300.0f);
  EXPECT_GT(top_speed, 2048);
}

TEST_F(HuntFixture, GoalSideShiftIsAtLeast128AndAtMostSevenTenthsOfTheWay) {
  // Side 1 defends the +x goal; its hunter stands level with the carrier
  // but wide, behind the play of its nearer team-mate.
  carrier_at(6000.0f, 0.0f);
  g_ball_play.out_of_possession[0] = g_ball_play.out_of_possession[1] = 1;
  MatchPlayer& near = kvtest::place_scenario_player({.id = kSecond, .x = 6400.0f, .z = 100.0f});
  for (float hz : {1500.0f, 2500.0f, 4000.0f}) {
    MatchPlayer& h = kvtest::place_scenario_player({.id = kHunter, .x = 5000.0f, .z = hz, .facing = 0xc000});
    kvtest::refresh_player_geometry();
    g_ball.sim.x = 6100.0f;
    g_ball.sim.z = 0.0f;
    const float way = std::hypot(h.x - 6100.0f, h.z);
    const std::int32_t moved = hunt_goal_side_shift(&h, near);
    ASSERT_GT(moved, 0) << hz;
    EXPECT_GE(moved, 127) << hz;
    EXPECT_LE(static_cast<float>(moved), std::max(128.0f, way * 0.7f) + 2.0f) << hz;
  }
}

TEST_F(HuntFixture, OnlyComputerPlayersShootTheBallClear) {
  // Side 1's box lies at +x; a fast ball in it.
  MatchPlayer& h = kvtest::place_scenario_player({.id = kHunter, .x = 11000.0f, .z = 0.0f});
  kvtest::place_moving_ball(10800.0f, -28.0f, 0.0f, 0, 18000);
  h.control_kind = 2;
  EXPECT_TRUE(should_clear_ball(&h, 10800.0f, 0.0f));
  h.control_kind = 0;
  EXPECT_FALSE(should_clear_ball(&h, 10800.0f, 0.0f));
}

TEST_F(HuntFixture, JoinedHuntGainsOneFrameAndNeverWrapsTheBudget) {
  MatchPlayer& c = carrier_at(3000.0f, 0.0f);
  c.facing = 0;
  g_active_player_pair[1].active = kHunter;
  g_active_player_pair[1].second = kSecond;
  kvtest::place_scenario_player({.id = kHunter, .x = 5000.0f, .z = 2000.0f});
  MatchPlayer& s = kvtest::place_scenario_player({.id = kSecond, .x = 3800.0f, .z = -600.0f, .facing = 0x8000,
                                                  .action_state = 67, .sub_state = 1});
  s.control_kind = 2;
  s.state_bytes[4] = kCarrier;  // hunting this carrier since the start
  kvtest::refresh_player_geometry();
  for (std::uint8_t start : {std::uint8_t{20}, std::uint8_t{254}, std::uint8_t{255}}) {
    s.state_bytes[3] = start;
    ASSERT_TRUE(join_ball_hunt(&s));
    EXPECT_EQ(s.action_state, 67);
    EXPECT_EQ(s.state_bytes[3], start == 255 ? 255 : start + 1);
  }
  // Facing the carrier's way, the reason to stay goes.
  s.facing = 0;
  EXPECT_FALSE(join_ball_hunt(&s));
}

TEST_F(HuntFixture, HuntStopsPayingWithTheBallFreeForExactlySixteenFrames) {
  kvtest::place_moving_ball(-8300.0f, -28.0f, 0.0f, 0x8000, 3000);
  // The hunter is the second of the pair, so he is not free to support.
  g_active_player_pair[0].active = 3;
  g_active_player_pair[0].second = 4;
  kvtest::place_scenario_player({.id = 3, .x = -2000.0f, .z = 3000.0f});
  MatchPlayer& h = kvtest::place_scenario_player({.id = 4, .x = -8000.0f, .z = 0.0f, .action_state = 15});
  kvtest::refresh_player_geometry();
  g_loose_ball.frames_since_touch = static_cast<float>(g_scaled_frames.entry[16]);
  EXPECT_FALSE(ball_hunt_worthwhile(&h));
  g_loose_ball.frames_since_touch += 1.0f;
  EXPECT_TRUE(ball_hunt_worthwhile(&h));
}

TEST_F(HuntFixture, KnockOnRunKicksALowBallAtHisFeetAlongHisFacing) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kCarrier, .x = 0.0f, .z = 0.0f, .facing = 0x2000,
                                                  .speed = 1000, .action_state = 18, .sub_state = 0});
  p.move_angle = 0x2000;
  kvtest::place_moving_ball(50.0f, -28.0f, -50.0f, 0x2000, 0);
  g_ball_play.ball_owner = kCarrier;
  kvtest::refresh_player_geometry();
  player_state_18_update(&p);
  EXPECT_EQ(g_ball.m.direction, 0x2000);
  EXPECT_GE(g_ball.m.speed, 1000 * 12 / 10 + 1024);
  EXPECT_GE(p.speed, 4352 - 12 * p.speed_cap);
  EXPECT_EQ(p.move_speed, p.speed);
  EXPECT_NE(p.sub_state, 0);
}

TEST_F(HuntFixture, KnockOnRunKeepsARunMotionAlreadyPlaying) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kCarrier, .x = 0.0f, .z = 0.0f, .speed = 5000,
                                                  .motion = 266, .action_state = 18, .sub_state = 0});
  player_state_18_update(&p);
  ASSERT_NE(motion_player_of(p), nullptr);
  EXPECT_EQ(motion_player_of(p)->motion_id, 266);
  EXPECT_EQ(p.sub_state, 1);
}

}  // namespace
