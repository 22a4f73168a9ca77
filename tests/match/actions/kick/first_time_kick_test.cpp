// The first-time pass (action state 8), the first-time kick (states 10 and
// 65) and the own-goal guard of kick directions.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/kick/clearance_kick.h"
#include "match/actions/kick/first_time_kick.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"

namespace {

constexpr std::uint8_t kKicker = 14;  // side 1, defending the goal at +x
constexpr std::uint8_t kMate = 16;

using kvtest::kRates;
using kvtest::RateCase;

class FirstTimeKickFixture : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  static MatchPlayer& kicker(float x, float z, std::uint16_t facing, std::uint8_t state, std::uint16_t sub) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kKicker, .x = x, .z = z, .facing = facing, .action_state = state, .sub_state = sub});
    p.control_kind = 2;
    g_active_player_pair[1].active = kKicker;
    kvtest::refresh_player_geometry();
    return p;
  }
};

// A loose ball rolled at a player told to play it first time is played by
// him: he becomes its newest toucher and has left the state within three
// seconds.
TEST_P(FirstTimeKickFixture, LooseBallRolledAtHimIsPlayed) {
  kvtest::place_moving_ball(2000.0f, kBallRestHeight, 0.0f, 0x0000, 4000);
  g_ball_play.touch_ids[0] = 5;
  g_loose_ball.frames_since_touch = 30.0f;
  const MatchPlayer& p = kicker(5000.0f, 0.0f, 0x8000, 10, 0);
  bool touched = false, left = false;
  for (int i = 0; i < 3 * g_sim_rate.sim_fps && !(touched && left); ++i) {
    kvtest::run_scenario_frames(1);
    touched = touched || g_ball_play.touch_ids[0] == kKicker;
    left = left || (p.action_state != 10 && p.action_state != 65);
  }
  EXPECT_TRUE(touched) << GetParam().name;
  EXPECT_TRUE(left) << GetParam().name;
}

// The entry sub-states 0, 16 and 19 fall into each other: each resets what
// it owns and the run starts in the same frame.
TEST_P(FirstTimeKickFixture, EntrySubStatesResetTheirOwnFields) {
  struct Case {
    std::uint16_t sub;
    bool request_cleared, gauge_cleared;
  };
  const Case cases[] = {{0, true, true}, {16, false, true}, {19, false, false}};
  for (const Case& c : cases) {
    SetUp();
    kvtest::place_moving_ball(-4000.0f, kBallRestHeight, 3000.0f, 0x4000, 500);
    g_ball_play.ball_owner = 5;
    MatchPlayer& p = kicker(3000.0f, 0.0f, 0x8000, 10, c.sub);
    p.speed = 3000;
    p.top_speed = 2500;
    p.state_bytes[0] = 4;
    p.state_bytes[2] = 40;
    p.state_bytes[3] = 99;
    p.action_flags = 7;
    player_state_10_update(&p);
    EXPECT_EQ(p.state_bytes[0] == 0, c.request_cleared) << c.sub;
    EXPECT_EQ(p.state_bytes[2] == 0, c.gauge_cleared) << c.sub;
    EXPECT_EQ(p.action_param_c, 2500) << c.sub;
    EXPECT_EQ(p.action_param_d, 256) << c.sub;
    EXPECT_EQ(p.action_flags, 0) << c.sub;
    EXPECT_LE(p.state_bytes[3], 1) << c.sub;
  }
}

// The run gives up: both pass buttons for state 1, a ball running out of
// play for easing off, and a run that has lasted too long without the ball
// for state 1 (easing off while the keeper holds it).
TEST_P(FirstTimeKickFixture, RunGivesUpByItsCase) {
  struct Case {
    const char* name;
    float ball_x, ball_z;
    std::uint32_t buttons;
    std::uint8_t frames;
    bool keeper;
    std::uint8_t state;
  };
  const Case cases[] = {
      {"both buttons", 3000.0f, 2000.0f, 0x200 | 0x800, 0, false, 1},
      {"over the goal line", 13900.0f, 0.0f, 0, 0, false, 24},
      {"over the touchline", 0.0f, -9100.0f, 0, 0, false, 24},
      {"run too long", 3000.0f, 2000.0f, 0, 255, false, 1},
      {"run too long, keeper's ball", 3000.0f, 2000.0f, 0, 255, true, 24},
  };
  for (const Case& c : cases) {
    SetUp();
    kvtest::place_moving_ball(c.ball_x, kBallRestHeight, c.ball_z, 0x4000, 0);
    g_ball_play.ball_owner = 5;
    g_ball_play.keeper_ball_flag = c.keeper ? 1 : 0;
    MatchPlayer& p = kicker(6000.0f, 0.0f, 0x8000, 10, 1);
    p.command_bits = c.buttons;
    p.state_bytes[3] = c.frames;
    player_state_10_update(&p);
    EXPECT_EQ(p.action_state, c.state) << c.name << ", " << GetParam().name;
  }
}

// A still ball at the feet of its owner does not hold the run for ever:
// the run counts the frames it lasts and gives the ball up to the run with
// it after two seconds at the latest.
TEST_P(FirstTimeKickFixture, RunOnAStillBallAtHisOwnFeetEnds) {
  kvtest::place_moving_ball(4960.0f, kBallRestHeight, 0.0f, 0x8000, 0);
  g_ball_play.touch_ids[0] = kKicker;
  g_loose_ball.frames_since_touch = 10.0f;
  MatchPlayer& p = kicker(5000.0f, 0.0f, 0x8000, 10, 1);
  g_ball_play.ball_owner = kKicker;
  int left = -1;
  for (int i = 0; i < 4 * g_sim_rate.sim_fps && left < 0; ++i) {
    kvtest::run_scenario_frames(1);
    if (p.action_state != 10 && p.action_state != 65) left = i;
  }
  EXPECT_GE(left, 0) << "he stood in the run on his own ball, " << GetParam().name;
  EXPECT_LE(left, 2 * g_sim_rate.sim_fps + 2) << GetParam().name;
}

// A first-time pass with the ball running out wide while the player stands
// square to his run becomes a first-time kick up to forward coordinate 4096
// and the kick of state 9 beyond it.
TEST_P(FirstTimeKickFixture, PassTurnsIntoAKickForABallRunningOutWide) {
  struct Case {
    float x;  // side 1 attacks -x: forward coordinate -x
    std::uint8_t state;
    std::uint16_t sub;
  };
  const Case cases[] = {{2000.0f, 10, 19}, {-3000.0f, 10, 19}, {-6000.0f, 9, 2}};
  for (const Case& c : cases) {
    SetUp();
    // Rolling toward the touchline at +z, over it by frame 32.
    kvtest::place_moving_ball(c.x - 800.0f, kBallRestHeight, 8200.0f, angle_to_point(0.0f, 0.0f, 0.0f, 1000.0f),
                              10000);
    g_ball_play.touch_ids[0] = 5;
    g_loose_ball.frames_since_touch = 30.0f;
    MatchPlayer& p = kicker(c.x, 7000.0f, 0x4000, 8, 1);
    p.attack_angle = 0x0000;  // a quarter turn off his facing
    player_state_8_update(&p);
    EXPECT_EQ(p.action_state, c.state) << c.x << ", " << GetParam().name;
    EXPECT_EQ(p.sub_state, c.sub) << c.x << ", " << GetParam().name;
  }
}

// A kick motion started straight into sub-state 7 (as the closing down's
// low first-time meeting does) plays out and hands the player back to play.
TEST_P(FirstTimeKickFixture, KickMotionPlaysOutAndResumes) {
  kvtest::place_moving_ball(-3000.0f, kBallRestHeight, 2000.0f, 0x4000, 0);
  g_ball_play.ball_owner = 5;
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kKicker, .x = 3000.0f, .z = 0.0f, .facing = 0x8000, .motion = 776, .action_state = 10, .sub_state = 7});
  p.control_kind = 2;
  int frames = 0;
  while (p.action_state == 10 && frames < 4 * g_sim_rate.sim_fps) {
    kvtest::run_scenario_frames(1);
    ++frames;
  }
  EXPECT_NE(p.action_state, 10) << GetParam().name;
  EXPECT_GT(frames, 1) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Rates, FirstTimeKickFixture, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

class OwnGoalGuardFixture : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

// The guard changes only a direction into the player's own goal mouth from
// inside his own third, and only one more than 56 off his body direction.
TEST_F(OwnGoalGuardFixture, OnlyKicksIntoTheOwnGoalMouthAreTurned) {
  const float gx = 13465.0f;  // side 1's own goal line
  struct Case {
    const char* name;
    float x, z;
    bool body_to_goal;  // body direction toward his own goal line, else away
    float aim_x, aim_z;  // the direction is the one toward this point
    bool changed;
    float expect_x, expect_z;  // the replacement points here (wide: 0, 0)
  };
  const Case cases[] = {
      {"outside the own third", 5000.0f, 0.0f, false, gx, 0.0f, false, 0, 0},
      {"toward the goal, body the same way", 11000.0f, 0.0f, true, gx, 0.0f, false, 0, 0},
      {"beside the goal mouth", 11000.0f, 0.0f, false, gx, 3000.0f, false, 0, 0},
      {"in front of the goal", 11000.0f, 500.0f, false, gx, 0.0f, true, gx, 5160.0f},
      {"in front, left of centre", 11000.0f, -500.0f, false, gx, 200.0f, true, gx, -5160.0f},
      {"near the line", 13300.0f, 300.0f, false, gx, 0.0f, true, 0.9f * 13300.0f, 5160.0f},
      {"wide of the posts", 12000.0f, 3000.0f, false, gx, 0.0f, true, 0, 0},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .x = c.x, .z = c.z});
    p.attack_angle = angle_to_point(c.x, c.z, c.body_to_goal ? gx : 0.0f, c.z);
    const std::uint16_t a = angle_to_point(c.x, c.z, c.aim_x, c.aim_z);
    const std::uint16_t r = avoid_own_goal_direction(&p, a);
    if (!c.changed) {
      EXPECT_EQ(r, a) << c.name;
    } else if (std::fabs(c.z) > 1067.0f) {
      EXPECT_EQ(r, static_cast<std::uint16_t>(p.attack_angle + 0x8000)) << c.name;
    } else {
      EXPECT_EQ(r, angle_to_point(c.x, c.z, c.expect_x, c.expect_z)) << c.name;
    }
  }
}

// The kick of state 10 at its contact frame is a clearance: it leaves at
// clearance speed and never into his own goal mouth, whatever the aim.
TEST_F(OwnGoalGuardFixture, ContactKickNeverGoesIntoHisOwnGoalMouth) {
  const std::uint16_t to_goal = angle_to_point(11000.0f, 0.0f, 13465.0f, 0.0f);
  for (std::uint16_t aim : {static_cast<std::uint16_t>(to_goal + 0x8000), static_cast<std::uint16_t>(to_goal + 0x4000),
                            to_goal}) {
    kvtest::place_moving_ball(11060.0f, kBallRestHeight, 0.0f, 0, 0);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .x = 11000.0f, .z = 0.0f});
    p.attack_angle = static_cast<std::uint16_t>(to_goal + 0x8000);
    p.facing = p.attack_angle;
    p.action_param_a = p.facing;
    p.action_param_b = aim;
    p.action_param_c = 0;
    p.action_flags = 0;
    p.action_param_d = 256;
    execute_clearance(&p);
    EXPECT_GE(g_ball.m.speed, 0x2800);
    EXPECT_EQ(g_ball_play.touch_ids[0], kKicker);
    EXPECT_GT(angle_distance(g_ball.m.direction, to_goal), 0x1000u) << aim;
  }
}

}  // namespace
