// Action state 34: planning the first-time shot at a high ball, the shot at
// the contact frame, the landing and the recovery turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/action_states.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/receive/meeting_state.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kShooter = 9;  // side 0, attacking +x
constexpr std::uint8_t kAirShotState = 34;
constexpr std::uint16_t kRecoveryTurn = 128;

// A ball crossed along +x in front of the shooter, 750 units up and
// dropping, so that it comes down to the forehead of his headers 12 to 16
// frames on.
struct BallDrop {
  float height = -750.0f;
  float vertical_speed = 2560.0f;
};

class AirShot : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario(12345, GetParam());
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  static MatchPlayer& shooter_at(float x, float z, const BallDrop& drop) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kShooter, .x = x, .z = z});
    kvtest::place_moving_ball(8000.0f, drop.height, 0.0f, 0, 6000);
    g_ball.m.vertical_speed = drop.vertical_speed;
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 100.0f;  // nobody has just played it
    return p;
  }

  // The shooter's contact point depends on the motion the planner picks;
  // find a standing spot along the ball's line from which the dropping
  // ball can be met. Returns false when there is none.
  bool find_spot(float* x, float* z) {
    for (float px = 8100.0f; px <= 8400.0f; px += 10.0f) {
      for (float pz = -40.0f; pz <= 40.0f; pz += 8.0f) {
        SetUp();
        MatchPlayer& p = shooter_at(px, pz, BallDrop{});
        if (try_start_air_shot(&p)) {
          *x = px;
          *z = pz;
          return true;
        }
      }
    }
    return false;
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, AirShot, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

TEST_P(AirShot, HandlerIsRegistered) {
  EXPECT_EQ(action_state_entry(kAirShotState).handler, &player_state_34_update);
  EXPECT_TRUE(action_state_built(kAirShotState));
}

// The plan starts the motion with its contact frame; the ball is struck at
// that frame (or one frame early when the foot is as near as it will get),
// toward the goal; the player comes down and the state hands over when the
// motion is done.
TEST_P(AirShot, PlannedShotMeetsTheBallAtTheContactFrameAndLands) {
  float x = 0.0f, z = 0.0f;
  ASSERT_TRUE(find_spot(&x, &z)) << "no spot met the dropping ball";
  SetUp();
  MatchPlayer& p = shooter_at(x, z, BallDrop{});
  ASSERT_TRUE(try_start_air_shot(&p));
  EXPECT_EQ(p.action_state, kAirShotState);
  EXPECT_EQ(p.sub_state, 0);
  const int contact = p.aim_angle_c;
  EXPECT_TRUE(contact == 16 || contact == 15 || contact == 14) << contact;
  EXPECT_GE(p.vy, -512.0f);
  EXPECT_LE(p.vy, 512.0f);

  int struck_at = -1;
  bool landed = false;
  for (int frame = 0; frame < 120 && p.action_state == kAirShotState; ++frame) {
    kvtest::run_scenario_frames(1);
    if (struck_at < 0 && g_ball_play.touch_ids[0] == kShooter) {
      struck_at = static_cast<int>(motion_player_of(p)->frame + 0.5f);
      EXPECT_GT(g_ball.m.speed, 10000) << "a shot, not a touch";
      EXPECT_LT(angle_gap(g_ball.m.direction, 0), 24u) << "toward the goal it attacks";
      EXPECT_GE(p.sub_state, 2) << "the landing follows the contact frame";
    }
    if (p.action_state == kAirShotState && p.sub_state == 3) {
      EXPECT_EQ(p.y, 0.0f);
      landed = true;
    }
  }
  EXPECT_GE(struck_at, contact - 2) << "struck too early";
  EXPECT_LE(struck_at, contact + 1) << "struck too late";
  EXPECT_TRUE(landed);
  EXPECT_NE(p.action_state, kAirShotState) << "the state ends with the motion";
  EXPECT_EQ(p.y, 0.0f);
}

// A ball at 0.9 m, or one rising faster than 3008, never starts the shot.
// Each row changes only that figure of the dropping ball that the spot was
// found for, so the plan would otherwise go ahead (the control row).
TEST_P(AirShot, NeverStartsForALowOrFastRisingBall) {
  float x = 0.0f, z = 0.0f;
  ASSERT_TRUE(find_spot(&x, &z));
  struct Case {
    const char* what;
    float height_now;      // 0: as the path has it
    float vertical_speed;  // 0: as placed
    bool starts;
  };
  const Case cases[] = {
      {"dropping ball", 0.0f, 0.0f, true},
      {"ball at 0.9 m", -230.0f, 0.0f, false},
      {"ball just above 256", -257.0f, 0.0f, true},
      {"ball rising faster than 3008", 0.0f, -3009.0f, false},
      {"ball rising at 3008", 0.0f, -3008.0f, true},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = shooter_at(x, z, BallDrop{});
    if (c.height_now != 0.0f) g_ball.prediction.y[0] = c.height_now;
    if (c.vertical_speed != 0.0f) g_ball.m.vertical_speed = c.vertical_speed;
    EXPECT_EQ(try_start_air_shot(&p), c.starts) << c.what;
    EXPECT_EQ(p.action_state == kAirShotState, c.starts) << c.what;
  }
}

// The recovery turn plays 126 for a small turn, 128 (mirrored toward the
// run) for a middle one and 127 for a turn about, which sends the run the
// other way.
TEST_P(AirShot, RecoveryTurnPicksItsMotionByTheTurnGap) {
  struct Case {
    std::uint16_t move_angle;
    std::uint16_t motion;
    int mirror;
    std::uint16_t move_after;
  };
  const Case cases[] = {
      {0x1000, 126, 0, 0},
      {0x4000, 128, 1, 0},
      {0xc000, 128, 0, 0},
      {0x8000, 127, 0, 0x8000},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kShooter, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 4000, .motion = 118, .action_state = 14});
    p.move_angle = c.move_angle;
    p.return_state = 255;
    ASSERT_TRUE(start_kick_recovery_turn(&p)) << std::hex << c.move_angle;
    EXPECT_EQ(p.action_state, kAirShotState);
    EXPECT_EQ(p.sub_state, kRecoveryTurn);
    EXPECT_EQ(motion_player_of(p)->motion_id, c.motion) << std::hex << c.move_angle;
    if (c.motion == 128) {
      EXPECT_EQ(motion_player_of(p)->mirror, c.mirror) << std::hex << c.move_angle;
    }
    if (c.motion == 127) {
      EXPECT_EQ(p.move_angle, c.move_after);
    }
  }
}

TEST_P(AirShot, RecoveryTurnRefusesBySpeedAndMotion) {
  struct Case {
    std::uint16_t motion;
    std::int32_t speed;
    std::uint8_t contact_flag;
    bool starts;
  };
  const Case cases[] = {
      {125, 8000, 0, false}, {137, 8000, 0, false}, {151, 8000, 0, false}, {118, 900, 0, false},
      {118, 1500, 1, true},  {118, 2100, 0, true},  {882, 700, 0, false},  {882, 6000, 0, true},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kShooter, .facing = 0, .speed = c.speed, .motion = c.motion, .action_state = 14, .sub_state = 21});
    p.move_angle = 0x2000;
    p.contact_flag = c.contact_flag;
    EXPECT_EQ(start_kick_recovery_turn(&p), c.starts) << c.motion << " at " << c.speed;
    if (!c.starts) {
      EXPECT_EQ(p.action_state, 14) << c.motion << " at " << c.speed;
      EXPECT_EQ(motion_player_of(p)->motion_id, c.motion);
    }
  }
}

// Once the turn motion is over, a player off the ball stands (state 0), or
// takes up the state that was queued when the turn started.
TEST_P(AirShot, RecoveryTurnEndsStandingOrInTheQueuedState) {
  for (const std::uint16_t queued : {std::uint16_t{255}, std::uint16_t{1}}) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kShooter, .speed = 3000, .motion = 126, .action_state = kAirShotState, .sub_state = kRecoveryTurn});
    p.return_state = queued;
    motion_player_of(p)->played = kMotionPlayedToEnd;
    player_state_34_update(&p);
    if (queued == 255) {
      EXPECT_EQ(p.action_state, 0);
      EXPECT_EQ(motion_player_of(p)->motion_id, 0);
    } else {
      EXPECT_EQ(p.action_state, queued);
    }
  }
}

// On the ground after the shot the state ends into the state that the
// finished motion names (a shot is followed by standing: state 7).
TEST_P(AirShot, LandingEndsInTheStateTheFinishedMotionNames) {
  for (const std::uint16_t motion : {std::uint16_t{118}, std::uint16_t{125}}) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kShooter, .speed = 500, .motion = motion, .action_state = kAirShotState, .sub_state = 3});
    motion_player_of(p)->played = kMotionPlayedToEnd;
    player_state_34_update(&p);
    EXPECT_EQ(p.action_state, 7) << motion;
    EXPECT_EQ(p.sub_state, 0) << motion;
  }
}

// The jump is held within 512 either way, and a climb within the player's
// jump limit, which a fast run along the kick direction raises.
TEST_P(AirShot, JumpSpeedStaysWithinTheLimits) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kShooter, .facing = 0, .speed = 0});
  p.move_angle = 0;
  const std::int32_t standing_climb = air_shot_jump_speed(&p, 118, -100000, 0);
  EXPECT_GE(standing_climb, -512);
  EXPECT_LT(standing_climb, -300);
  EXPECT_EQ(air_shot_jump_speed(&p, 118, 100000, 0), 512);
  EXPECT_EQ(air_shot_jump_speed(&p, 118, -100, 0), -100);
  p.speed = 8000;
  EXPECT_EQ(air_shot_jump_speed(&p, 118, -100000, 0), -512) << "the run adds speed / 16 to the limit";
  EXPECT_EQ(air_shot_jump_speed(&p, 118, -100000, 0x4000), standing_climb) << "not along the run";
}

TEST_P(AirShot, KickTurnIsLimitedForAFastRunner) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kShooter, .facing = 0, .speed = 1000});
  p.move_angle = 0;
  std::uint16_t limited = 0;
  EXPECT_TRUE(limit_kick_turn(&p, 0x4000, &limited)) << "a slow runner turns freely";
  p.speed = 7000;
  EXPECT_TRUE(limit_kick_turn(&p, 20 * 256, &limited));
  EXPECT_FALSE(limit_kick_turn(&p, 0x4000, &limited));
  EXPECT_EQ(limited, 24 * 128) << "turned from the run by the allowed gap";
}

// The soft first touch of a high ball (motion 882) ends, for a player
// still running fast, in the recovery turn; a slow one is left alone.
TEST_P(AirShot, FastReceiverTurnsAtTheEndOfTheTouchMotion) {
  for (const std::int32_t speed : {6000, 1500}) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kShooter, .facing = 0, .speed = speed, .motion = 882, .action_state = 14, .sub_state = 21});
    p.move_angle = 0;
    p.return_state = 255;
    MotionPlayer* mp = motion_player_of(p);
    mp->frame = static_cast<float>(motion_window_end(882));
    mp->rate = 1.0f;
    player_state_14_update(&p);
    const bool turned = p.action_state == kAirShotState && p.sub_state == kRecoveryTurn;
    EXPECT_EQ(turned, speed > 2048) << speed;
  }
}

// At the contact frame with the ball at his foot the shot is struck; a
// back-heel (119) or a header (131) stays below the ball's speed + 8192 and
// 0x5900. With the ball out of reach nothing is struck, and the landing
// follows all the same.
TEST_P(AirShot, ShotAtTheContactFrameAndTheMissedBall) {
  struct Case {
    std::uint16_t motion;
    bool ball_at_foot;
  };
  constexpr std::int32_t kIncoming = 3000;
  for (const Case& c : {Case{119, true}, Case{131, true}, Case{119, false}}) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kShooter, .x = 6000.0f, .facing = 0x8000, .motion = c.motion, .action_state = kAirShotState, .sub_state = 1});
    constexpr int kContact = 16;
    MotionPlayer* mp = motion_player_of(p);
    mp->frame = static_cast<float>(kContact);
    mp->rate = 1.0f;
    p.aim_angle_c = kContact;
    p.action_param_f = kContact;
    p.wanted_angle = p.facing;
    motion_contact_point(&p, c.motion, kContact, p.facing, 0);
    const float bx = c.ball_at_foot ? g_bone_world_position.x : 7000.0f;
    kvtest::place_ball_held_path(bx, g_bone_world_position.y, g_bone_world_position.z, 0x8000, kIncoming);
    g_loose_ball.frames_since_touch = 100.0f;
    player_state_34_update(&p);
    EXPECT_EQ(p.sub_state, 2) << c.motion;
    const bool struck = g_ball_play.touch_ids[0] == kShooter;
    EXPECT_EQ(struck, c.ball_at_foot) << c.motion;
    if (struck) {
      EXPECT_GT(g_ball.m.speed, kIncoming) << c.motion;
      EXPECT_LE(g_ball.m.speed, std::min(kIncoming + 8192, 0x5900)) << c.motion;
    }
  }
}

}  // namespace
