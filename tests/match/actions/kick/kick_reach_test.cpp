// Kick and reach helpers of the striking states.
#include <gtest/gtest.h>

#include "graphics/data/skeleton_post.h"
#include "match/actions/kick/kick_reach.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kStriker = 9;   // side 0, attacks +x
constexpr std::uint8_t kDefender = 14;  // side 1

class KickReach : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  static void contact_at(float x, float h, float z) { g_bone_world_position = {x, h, z}; }
  // The contact point ball_play_allowed works out for his current motion.
  static void current_contact(const MatchPlayer& p) {
    const MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    motion_contact_point(&p, mp->motion_id, static_cast<int>(mp->frame + 0.4f), p.facing, mp->mirror);
  }
};

// From his own half a shot aims at the goal's centre with no draw; a ball
// right in front of the mouth is played straight on along x.
TEST_F(KickReach, GoalDirectionWithoutSearch) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = -2000.0f, .z = 300.0f});
  kvtest::place_ball_held_path(-1800.0f, kBallRestHeight, 300.0f, 0, 0);
  const std::uint32_t before = match_random_state();
  EXPECT_EQ(kick_direction_to_goal(&p, 4, 0), angle_to_point(-1800.0f, 300.0f, 13513.0f, 0.0f));
  EXPECT_EQ(match_random_state(), before);

  p.x = 13200.0f;
  p.z = 100.0f;
  kvtest::place_ball_held_path(13400.0f, kBallRestHeight, 500.0f, 0, 0);
  EXPECT_EQ(kick_direction_to_goal(&p, 4, 0), angle_to_point(13400.0f, 500.0f, 13400.0f + 256.0f, 100.0f))
      << "close to the line he aims across his own z";
}

// The fresh-touch gate, the close contact that only needs a jump, and the
// strict kind that refuses a farther ball.
TEST_F(KickReach, ReachTestSteps) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = 0.0f, .z = 0.0f});
  kvtest::place_ball_held_path(30.0f, -100.0f, 0.0f, 0, 9000);
  g_ball_play.touch_ids[0] = kDefender;
  g_loose_ball.frames_since_touch = 2.0f;
  contact_at(30.0f, -80.0f, 0.0f);
  EXPECT_EQ(ball_reach_test(&p, 4, 1, kReachNormal, 36864), 0) << "touched a moment ago by another";

  g_loose_ball.frames_since_touch = 60.0f;
  EXPECT_EQ(ball_reach_test(&p, 4, 0, kReachNormal, 36864), 2) << "close, no height test";
  EXPECT_EQ(ball_reach_test(&p, 4, 1, kReachNormal, 36864), 1) << "close, 20 units of height";
  EXPECT_EQ(p.vy, -5.0f) << "-(dh / n) with dh = 20, n = 4";
  contact_at(30.0f, -20.0f, 0.0f);
  EXPECT_EQ(ball_reach_test(&p, 4, 1, kReachNormal, 36864), 0) << "80 units: outside the normal window";
  EXPECT_EQ(ball_reach_test(&p, 4, 2, kReachNormal, 36864), 1) << "inside the wide window";

  contact_at(-100.0f, -100.0f, 0.0f);
  EXPECT_EQ(ball_reach_test(&p, 4, 1, kReachStrict, 1u << 30), 0) << "strict: only close contacts";
  EXPECT_EQ(ball_reach_test(&p, 4, 1, kReachNearLimit, 20000), 2) << "near-limit inside the limit";
}

// A shot in flight: a player nearer the ball than the shooter's own contact
// distance takes it cleanly and the shooter leaves the touch history; a
// farther one only glances it.
TEST_F(KickReach, ShotTakenCleanlyOrGlanced) {
  MatchPlayer& shooter = kvtest::place_scenario_player({.id = kStriker, .x = -3000.0f, .z = 0.0f});
  MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = 0.0f, .z = 0.0f});
  g_loose_ball.frames_since_touch = 30.0f;
  // The ball is put 10 units from the contact point of his motion.
  current_contact(p);
  const float cx = g_bone_world_position.x, ch = g_bone_world_position.y, cz = g_bone_world_position.z;
  kvtest::place_ball_held_path(cx - p.vx + 10.0f, ch, cz - p.vz, 0x8000, 20000);
  g_ball.m.flight_state = 4;
  g_ball_play.touch_ids[0] = kStriker;
  g_ball_play.touch_ids[1] = kDefender + 1;

  shooter.action_param_f = 4096;
  EXPECT_TRUE(ball_play_allowed(&p, 0, 0));
  EXPECT_EQ(p.action_param_f, 2048);
  EXPECT_EQ(g_ball_play.touch_ids[0], kDefender + 1) << "the shooter is dropped";

  g_ball_play.touch_ids[0] = kStriker;
  shooter.action_param_f = 0;
  const std::int32_t speed = g_ball.m.speed;
  EXPECT_FALSE(ball_play_allowed(&p, 0, 0));
  EXPECT_EQ(g_ball.m.speed, speed - 1504) << "glanced";
  EXPECT_EQ(g_ball_play.touch_ids[0], kStriker);
}

// A ball in flight from a keeper's kick is never taken by the rule of the
// contact distances: none recorded reads as the keeper's slot.
TEST_F(KickReach, ShotWithoutAToucherIsRefused) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = 0.0f, .z = 0.0f});
  current_contact(p);
  const float cx = g_bone_world_position.x, ch = g_bone_world_position.y, cz = g_bone_world_position.z;
  kvtest::place_ball_held_path(cx - p.vx, ch, cz - p.vz, 0x8000, 20000);
  g_ball.m.flight_state = 4;
  g_ball_play.touch_ids[0] = kNoPlayer;
  EXPECT_FALSE(ball_play_allowed(&p, 0, 0));
  g_ball_play.touch_ids[0] = kKeeperIdSide0;
  EXPECT_FALSE(ball_play_allowed(&p, 0, 0));
}

// The error stays within the spread the abilities give, and the same seed
// gives the same aim.
TEST_F(KickReach, AimErrorIsReproducible) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = 8000.0f, .z = 0.0f});
  kvtest::place_ball_held_path(8100.0f, kBallRestHeight, 0.0f, 0x4000, 6000);
  set_match_random_state(7);
  const std::uint16_t a = aim_with_ability_error(&p, 0, 1);
  set_match_random_state(7);
  EXPECT_EQ(aim_with_ability_error(&p, 0, 1), a);
  EXPECT_LE(angle_gap(a, 0), 64u);
}

}  // namespace
