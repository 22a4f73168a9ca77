// The keeper meeting the ball close to him, at both rates: a ball struck at
// him so that it reaches his hands on the frame they meet it. The meet (135)
// holds a catch and punches a ball clear, and gives a ball touched again
// before his hands up for a chase; the pick-up (159) holds a ball at its
// contact point and a sliding block takes the pace off the ball; the ground
// ball (158) crouches two to three seconds while a shot is on its way and
// rises into a ball rolled at him. No state holds him longer than its
// motion.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/ground_saves.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_step.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

namespace kf = keeper_fields;

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr float kKeeperX = -12950.0f;
constexpr std::uint16_t kBallStateShot = 4;
constexpr std::uint16_t kBallStateLoose = 11;

struct Outcome {
  bool touched = false;
  bool held = false;
  std::uint8_t end_state = 0;  // his state once he left the save state (0: still in it, or a goal)
  int frames_in_state = 0;
  std::int32_t ball_speed_after = 0;  // the ball's speed the frame after his touch
};

class KeeperGroundSaves : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(1357, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  int rate() const { return GetParam().fps_kind == 0 ? 60 : 50; }

  static MatchPlayer& keeper_in(std::uint8_t state, std::uint16_t motion) {
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0});
    kvtest::give_humanoid_body(k);
    kvtest::set_body_height(k, 185);
    kvtest::place_scenario_player({.id = kShooter, .x = -9000.0f, .z = 2500.0f, .facing = 0x8000});
    k.facing = angle_to_point(k.x, k.z, k.x + 100.0f, k.z);
    k.wanted_angle = k.facing;
    k.move_angle = k.facing;
    kf::keeper_look_angle_word(&k) = k.facing;
    kf::keeper_motion(&k) = motion;
    kf::start_frame(&k) = 0;
    k.action_state = state;
    k.sub_state = 0;
    return k;
  }

  // The ball struck toward his goal so that it crosses x at (z, height over
  // the ground) after `frames` frames of 60 Hz.
  static void fire(float x, float z, float height, std::int32_t speed, float frames, std::uint16_t state) {
    kvtest::strike_through_line({.from_x = x + static_cast<float>(speed) / 256.0f * frames, .from_z = z, .line_x = x,
                                 .side = z, .height = height, .speed = speed, .lowest_vertical_speed = -12000.0f});
    record_ball_touch(kShooter);
    set_ball_state(state);
  }

  Outcome play(MatchPlayer& k, std::uint8_t state, float since, int seconds = 5) {
    g_loose_ball.frames_since_touch = since;
    Outcome o;
    for (int f = 0; f < seconds * rate(); ++f) {
      kvtest::run_scenario_frames(1);
      if (g_ball_play.touch_ids[0] == kKeeper && !o.touched) {
        o.touched = true;
        kvtest::run_scenario_frames(1);
        o.ball_speed_after = g_ball.m.speed;
      }
      if (g_ball_play.ball_controller == kKeeper) o.held = true;
      if (std::fabs(g_ball.m.x) > 13465.0f && std::fabs(g_ball.m.z) < 939.0f) break;  // a goal
      if (k.action_state != state) {
        o.end_state = k.action_state;
        break;
      }
      ++o.frames_in_state;
    }
    return o;
  }
};

// State 135: a catch at the body (948) holds a slow ball and ends with it in
// his hands; a punch (614) sends the ball clear at 0x2400 or more and never
// gives him the ball; a ball touched again just now is chased at once.
TEST_P(KeeperGroundSaves, MeetHoldsACatchPunchesClearAndChasesABallTouchedAgain) {
  {
    MatchPlayer& k = keeper_in(kActKeeperMeet, 948);
    const KeeperContactPoint cp = keeper_contact_point(&k, 948, 12, k.facing, 0);
    fire(cp.x, cp.z, -cp.y, 0x1800, 12.0f, kBallStateLoose);
    const Outcome o = play(k, kActKeeperMeet, 30.0f);
    EXPECT_TRUE(o.held);
    EXPECT_EQ(o.end_state, kActKeeperHolding);
    EXPECT_LE(o.frames_in_state, 2 * rate());
  }
  {
    SetUp();
    MatchPlayer& k = keeper_in(kActKeeperMeet, 614);
    const KeeperContactPoint cp = keeper_contact_point(&k, 614, 12, k.facing, 0);
    fire(cp.x, cp.z, -cp.y, 0x1800, 12.0f, kBallStateLoose);
    const Outcome o = play(k, kActKeeperMeet, 30.0f);
    EXPECT_TRUE(o.touched);
    EXPECT_FALSE(o.held);
    EXPECT_GE(o.ball_speed_after, 0x2000);  // 0x2400 at the punch, less a frame's drag
    EXPECT_NE(o.end_state, 0);
  }
  {
    SetUp();
    MatchPlayer& k = keeper_in(kActKeeperMeet, 948);
    fire(k.x + 300.0f, 0.0f, 30.0f, 0x1800, 20.0f, kBallStateLoose);
    const Outcome o = play(k, kActKeeperMeet, 1.0f);
    EXPECT_EQ(o.frames_in_state, 1);  // the start frame, then the chase
    EXPECT_NE(o.end_state, kActKeeperHolding);
    EXPECT_FALSE(o.held);
  }
}

// State 159: the pick-up (353) holds a ball that reaches its hands as the
// motion's key frame falls due and ends with it in his hands; the sliding
// block (979) takes the pace off a ball it meets.
TEST_P(KeeperGroundSaves, PickUpHoldsTheBallAndTheSlidingBlockTakesItsPace) {
  {
    MatchPlayer& k = keeper_in(kActKeeperLowPickUp, 353);
    const KeeperContactPoint cp = keeper_contact_point(&k, 353, 12, k.facing, 1);
    fire(cp.x, cp.z, -cp.y, 0x1800, static_cast<float>(12 * 60 / rate()), kBallStateLoose);
    const Outcome o = play(k, kActKeeperLowPickUp, 30.0f);
    EXPECT_TRUE(o.held);
    EXPECT_EQ(o.end_state, kActKeeperHolding);
  }
  {
    SetUp();
    MatchPlayer& k = keeper_in(kActKeeperLowPickUp, 979);
    const KeeperContactPoint cp = keeper_contact_point(&k, 979, 12, k.facing, 0);
    const std::int32_t speed = 0x3000;
    fire(cp.x, cp.z, -cp.y, speed, static_cast<float>(12 * 60 / rate()), kBallStateLoose);
    const Outcome o = play(k, kActKeeperLowPickUp, 30.0f);
    EXPECT_TRUE(o.touched);
    EXPECT_FALSE(o.held);
    EXPECT_LT(o.ball_speed_after, speed);
    EXPECT_LE(o.frames_in_state, 3 * rate());
  }
}

// State 158: while a shot is on its way (ball state 4) he crouches in motion
// 926 for two to three seconds; a ball rolled at him is met by his rise
// (678) and he is out of the state within its motion.
TEST_P(KeeperGroundSaves, GroundBallCrouchesWhileAShotIsOnItsWayAndRisesIntoARolledBall) {
  {
    MatchPlayer& k = keeper_in(kActKeeperGroundBall, 0);
    // A shot on its way far off to his side, crossing the pitch slowly.
    kvtest::place_moving_ball(-11000.0f, 0.0f, 6000.0f, 0x4000, 0x100);
    record_ball_touch(kShooter);
    set_ball_state(kBallStateShot);
    g_loose_ball.frames_since_touch = 30.0f;
    int crouched = 0;
    for (int f = 0; f < 4 * rate(); ++f) {
      kvtest::run_scenario_frames(1);
      if (k.action_state != kActKeeperGroundBall) break;
      if (k.sub_state == static_cast<std::uint16_t>(KeeperGroundStep::kCrouch)) {
        ++crouched;
        EXPECT_EQ(motion_player_of(k)->motion_id, 926);
      }
    }
    EXPECT_GE(crouched, 2 * rate() - 1);
    EXPECT_LE(crouched, 3 * rate() + 1);
  }
  {
    SetUp();
    MatchPlayer& k = keeper_in(kActKeeperGroundBall, 0);
    fire(k.x + 80.0f, 0.0f, 10.0f, 0x1000, 16.0f, kBallStateLoose);
    const Outcome o = play(k, kActKeeperGroundBall, 40.0f);
    EXPECT_NE(o.end_state, 0);
    EXPECT_LE(o.frames_in_state, 2 * rate());
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperGroundSaves, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
