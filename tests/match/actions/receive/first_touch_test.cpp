// The first touch of an arriving ball: a pass played straight along the
// ground at a standing team-mate is met with the low first touch, and that
// touch kills the ball at his feet (not run through), at 60 and 50 frames
// per second; and the first-touch families keep their touches within their
// lift limits, so a touch never loses the ball.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/shared/all_players.h"
#include "match/actions/receive/first_touch_choice.h"
#include "match/actions/receive/first_touch_starters.h"
#include "match/actions/receive/meeting_state.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/match_pad_records.h"

namespace {

constexpr std::uint8_t kReceiver = 6;
constexpr std::uint8_t kPasser = 7;
// An action state no handler serves: the test asks the first-touch choice
// itself until the receiver has started his motion.
constexpr std::uint8_t kWaiting = 100;
constexpr float kLoftUnit = -188.0f;

void set_up_pass(int fps_kind, std::int32_t ball_speed) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(2026, fps_kind);
  kvtest::place_scenario_player(
      {.id = kReceiver, .x = 0.0f, .z = 0.0f, .facing = 0x8000, .motion = 0, .action_state = kWaiting});
  kvtest::place_moving_ball(-1400.0f, kBallRestHeight, 0.0f, 0, ball_speed);
  record_ball_touch(kPasser);
  set_ball_state(1);
  g_active_player_pair[0] = {.active = kReceiver, .second = kPasser};
  kvtest::refresh_player_geometry();
}

// Frames until the first-touch choice, asked every frame, starts a motion
// (-1: never).
int frames_to_first_touch(MatchPlayer& p) {
  const int frames = 3 * g_sim_rate.sim_fps;
  for (int i = 0; i < frames; ++i) {
    g_player_frame.player_frame_memo = 0;
    g_match_pads.current_direction = 0;
    if (choose_first_touch_motion(&p, p.ball_angle)) return i;
    kvtest::run_scenario_frames(1);
  }
  return -1;
}

// The tests that load the catalogue's motion banks leave an empty motion
// world behind them for the tests that follow.
class StraightPass : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(StraightPass, StandingReceiverMeetsItWithAFirstTouch) {
  for (std::int32_t speed : {10000, 14000}) {
    SCOPED_TRACE(speed);
    set_up_pass(GetParam(), speed);
    MatchPlayer& p = g_match_players.slots[kReceiver];
    ASSERT_GE(frames_to_first_touch(p), 0) << "no first-touch motion started";
    // A ball along the ground straight at him is met, not turned or run
    // on: the meeting motion of the low touch (or its running form once the
    // meeting run has him moving) in action state 14.
    EXPECT_EQ(p.action_state, 14);
    EXPECT_TRUE(p.sub_state == 16 || p.sub_state == 8) << p.sub_state;
    EXPECT_LE(angle_gap(p.facing, 0x8000), 16u) << "he turned away from the ball";
    // He waits for it close to where he stood.
    EXPECT_LT(std::fabs(p.x), 256.0f);
  }
}

TEST_P(StraightPass, TheLowTouchKillsTheBallAtHisFeet) {
  for (std::int32_t speed : {10000, 14000}) {
    SCOPED_TRACE(speed);
    set_up_pass(GetParam(), speed);
    MatchPlayer& p = g_match_players.slots[kReceiver];
    // A pad drives him and gives no input, so where the ball lies a second
    // later is the touch's doing: a computer player would play it on by then.
    ControllerSlot& row = g_controller_slots.rows[0];
    row.controller_index = 0;
    row.team_index = p.team;
    row.driven_player_id = kReceiver;
    p.action_state = 14;
    p.sub_state = 16;
    set_motion(motion_player_of(p), 799, 0);
    kvtest::place_moving_ball(p.x - 40.0f, kBallRestHeight, 0.0f, 0, speed);
    play_meeting_touch(&p);
    EXPECT_EQ(g_ball.state, 5);
    EXPECT_EQ(g_ball_play.ball_owner, kReceiver);
    // The touch takes the pace off the ball: it stays within his reach
    // rather than running on through.
    EXPECT_LT(g_ball.m.speed, speed / 4);
    kvtest::run_scenario_frames(g_sim_rate.sim_fps);
    EXPECT_LT(std::hypot(g_ball.m.x - p.x, g_ball.m.z - p.z), 512.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, StraightPass, ::testing::Values(0, 1));

class FirstTouchFamilies : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

std::int32_t loft_of_ball() { return static_cast<std::int32_t>(std::lround(g_ball.m.vertical_speed / kLoftUnit)); }

TEST_F(FirstTouchFamilies, TouchesStayWithinTheirLiftLimits) {
  struct Case {
    const char* name;
    std::uint16_t sub_state, motion;
    std::int32_t ball_speed;
    float vertical_speed;
    std::int32_t limit;
  };
  // The lift each touch may pass without losing the ball.
  const Case cases[] = {
      {"deflect a rolling ball", 16, 799, 9000, 0.0f, 20},
      {"deflect a dropping fast ball", 16, 797, 16000, 6000.0f, 20},
      {"low touch onto the ground", 16, 480, 7000, -2500.0f, 20},
      {"pad-turned trap", 17, 835, 8000, 1500.0f, 48},
      {"running trap", 17, 839, 14000, 3000.0f, 48},
      {"cushion on the chest", 18, 836, 12000, 4000.0f, 32},
      {"cushion a rising ball", 18, 838, 15000, -3000.0f, 32},
      {"dropping ball", 19, 877, 9000, 5000.0f, 32},
      {"header-height ball", 19, 880, 11000, 2000.0f, 32},
      {"fixed lift", 20, 878, 9000, 2500.0f, 24},
      {"fixed lift on the thigh", 20, 879, 13000, 6000.0f, 24},
      {"soft touch of a high ball", 21, 882, 7000, 3500.0f, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kReceiver,
                                                    .x = -1000.0f,
                                                    .speed = 2000,
                                                    .motion = c.motion,
                                                    .action_state = 14,
                                                    .sub_state = c.sub_state});
    kvtest::place_moving_ball(-900.0f, -60.0f, 0.0f, 0x8000, c.ball_speed);
    g_ball.m.vertical_speed = c.vertical_speed;
    play_meeting_touch(&p);
    EXPECT_EQ(g_ball.state, 5) << "a touch within its limit keeps the ball";
    EXPECT_EQ(g_ball_play.ball_owner, kReceiver);
    EXPECT_LE(loft_of_ball(), c.limit);
    EXPECT_GE(loft_of_ball(), -48);
    EXPECT_GT(g_ball.m.speed, 0);
  }
}

class DeflectingTouch : public ::testing::Test {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_F(DeflectingTouch, MotionByTheDistanceOfTheBallPoint) {
  struct Case {
    float z;  // how far beside him the ball runs
    std::uint16_t motion;  // 0: no deflecting touch
  };
  // The ball's path is held at one point beside him, 40 units on along
  // its way: about 155, 243 and 303 units from him.
  const Case cases[] = {{150.0f, 0}, {240.0f, 798}, {300.0f, 797}};
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "fps kind " << fps_kind << ", z " << c.z);
      kvtest::reset_motion_world();
      kvtest::register_catalogue_base_banks();
      kvtest::reset_scenario(77, fps_kind);
      MatchPlayer& p = kvtest::place_scenario_player(
          {.id = kReceiver, .x = 0.0f, .z = 0.0f, .facing = 0x8000, .motion = 0, .action_state = kWaiting});
      p.move_angle = 0x8000;
      kvtest::place_ball_held_path(40.0f, kBallRestHeight, c.z, 0, 8000);
      g_loose_ball.frames_since_touch = 20.0f;
      kvtest::refresh_player_geometry();
      g_player_frame.player_frame_memo = 0;
      const bool started = start_deflecting_touch(&p);
      EXPECT_EQ(started, c.motion != 0);
      if (started) {
        EXPECT_EQ(motion_player_of(p)->motion_id, c.motion);
        EXPECT_EQ(p.action_state, 14);
        EXPECT_EQ(p.sub_state, 16);
      }
      // Once per player update.
      EXPECT_FALSE(start_deflecting_touch(&p));
    }
  }
}

TEST_F(FirstTouchFamilies, RunOnFirstTouchRefusals) {
  struct Case {
    const char* name;
    std::uint16_t a;         // the direction to take the ball on
    std::uint16_t ball_dir;  // the ball's direction
    std::int32_t ball_speed;
  };
  // He runs along 0 (facing 0); each case fails one early test, so nothing
  // starts and the player is left as he was.
  const Case cases[] = {
      {"wanted direction too far off his facing", 0x2800, 0, 3000},
      {"fast ball running at him from off his line", 0, 0x9800, 9000},
      {"fast ball along the wanted direction", 0x0200, 0, 12000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kReceiver, .x = 0.0f, .speed = 3000, .motion = 0, .action_state = kWaiting});
    kvtest::place_moving_ball(-600.0f, kBallRestHeight, 200.0f, c.ball_dir, c.ball_speed);
    kvtest::refresh_player_geometry();
    EXPECT_FALSE(start_run_on_first_touch(&p, c.a, p.facing, p.ball_angle, 8, p.speed, 6, 1));
    EXPECT_EQ(p.action_state, kWaiting);
  }
}

}  // namespace
