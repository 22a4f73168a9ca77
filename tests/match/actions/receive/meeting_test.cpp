// Whether a motion started now meets the ball: the work results, the turn
// limit, the cap and mode 2, the settled branch and the hold-off of a
// player who would run past the ball.
#include <gtest/gtest.h>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"

namespace {

class Meeting : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
  // Puts the ball's predicted point f (and f + 1) `ahead` units from the
  // contact point of the motion at frame 10 along x.
  static void ball_ahead_of_contact(MatchPlayer& p, std::uint16_t motion, int f, float ahead) {
    motion_contact_point(&p, motion, 10, p.facing, 0);
    const float x = g_bone_world_position.x + ahead, z = g_bone_world_position.z;
    kvtest::place_moving_ball(x, kBallRestHeight, z, 0x8000, 0);
    for (int i = f; i <= f + 1; ++i) {
      g_ball.prediction.x[i] = x;
      g_ball.prediction.z[i] = z;
    }
  }
};

constexpr std::int32_t kUnset = -12345;

TEST_F(Meeting, TheMotionAlreadyPlayingIsNoCandidate) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .motion = 17});
  ball_ahead_of_contact(p, 17, 10, 8.0f);
  g_player_frame.meet_speed = kUnset;
  EXPECT_FALSE(motion_meets_ball(&p, 17, 0, 0, 0, 0, 10, 10, 1.0f, 1));
  EXPECT_EQ(g_player_frame.meet_speed, kUnset);
}

TEST_F(Meeting, TurnLimitRefusesButLeavesTheWorkResults) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0, .motion = 0});
  ball_ahead_of_contact(p, 17, 10, 8.0f);
  g_player_frame.meet_speed = kUnset;
  EXPECT_FALSE(motion_meets_ball(&p, 17, 0x8000, 0, 0, 0, 10, 10, 1.0f, 1));
  EXPECT_NE(g_player_frame.meet_speed, kUnset);
  // The same turn is allowed for a motion that turns by itself (mode 2: any
  // speed it needs).
  EXPECT_TRUE(motion_meets_ball(&p, 221, 0x8000, 0, 0, 0, 10, 10, 1.0f, 2));
}

TEST_F(Meeting, SettledPlayerIsAcceptedWhenTheSpeedFits) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0, .motion = 0});
  ball_ahead_of_contact(p, 17, 10, 8.0f);
  EXPECT_TRUE(motion_meets_ball(&p, 17, 0, 0, 0, 0, 10, 10, 1.0f, 1));
  EXPECT_GT(g_player_frame.meet_speed, 0);
  EXPECT_EQ(g_player_frame.meet_direction, 0);
  // Motion 846 is never taken from the settled branch.
  EXPECT_FALSE(motion_meets_ball(&p, 846, 0, 0, 0, 0, 10, 10, 1.0f, 1));
}

TEST_F(Meeting, ModeTwoLiftsTheSpeedCap) {
  // A ball far beyond the contact point needs more than any cap.
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0, .motion = 0,
                                                   .action_state = 36});
  ball_ahead_of_contact(p, 17, 10, 60.0f);
  EXPECT_FALSE(motion_meets_ball(&p, 17, 0, 0, 0, 0, 10, 10, 1.0f, 1));
  EXPECT_GT(g_player_frame.meet_speed, 7424);
  EXPECT_TRUE(motion_meets_ball(&p, 17, 0, 0, 0, 0, 10, 10, 1.0f, 2));
}

TEST_F(Meeting, SettledByMotionAndSpeed) {
  struct Case {
    std::int32_t speed;
    std::uint16_t motion;
    std::uint16_t move_angle;
    float frame;
    bool settled;
  };
  for (const Case c : {Case{1535, 20, 0, 0.0f, true}, Case{1536, 0, 0, 0.0f, true}, Case{3000, 20, 0, 0.0f, false},
                       Case{3000, 191, 0x2000, 0.0f, true}, Case{3000, 191, 0x1000, 0.0f, false},
                       Case{3000, 200, 0, 18.0f, true}, Case{3000, 200, 0, 17.0f, false}}) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0, .speed = c.speed,
                                                     .motion = c.motion});
    p.move_angle = c.move_angle;
    motion_player_of(p)->frame = c.frame;
    EXPECT_EQ(player_is_settled(&p), c.settled) << c.speed << " " << c.motion;
  }
}

}  // namespace

namespace {

class MeetingRules : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

TEST_F(MeetingRules, RateFormulasTruncateAfterTheProducts) {
  EXPECT_EQ(angle_rate_over_frames(7, 3, 10), 10 * 3 * 182 / 7);
  EXPECT_EQ(angle_rate_over_frames(0, 3, 10), 10 * 3 * 182);  // no division by zero
  const std::int32_t len = motion_length(17) > 0 ? motion_length(17) : 1;
  EXPECT_EQ(motion_angle_rate(17, 2, 45), 45 * 2 * 182 / len);
}

TEST_F(MeetingRules, ContactVariantTieKeepsTheUnmirroredOne) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0, .motion = 0});
  // A ball straight ahead of him on his facing: both variants equally far.
  motion_contact_point(&p, 0, 0, p.facing, 0);
  const float x0 = g_bone_world_position.x, z0 = g_bone_world_position.z;
  motion_contact_point(&p, 0, 0, p.facing, 1);
  const float x1 = g_bone_world_position.x, z1 = g_bone_world_position.z;
  kvtest::place_moving_ball((x0 + x1) / 2.0f, kBallRestHeight, (z0 + z1) / 2.0f, 0, 0);
  g_ball.prediction.x[0] = (x0 + x1) / 2.0f;
  g_ball.prediction.z[0] = (z0 + z1) / 2.0f;
  EXPECT_EQ(closer_contact_variant(&p, 0, 0, p.facing, 0), 0);
  EXPECT_LE(g_player_frame.meet_contact_gap, 1u);
  // Right on the mirrored variant's contact point: the mirror wins, unless
  // both variants meet at one point.
  g_ball.prediction.x[0] = x1;
  g_ball.prediction.z[0] = z1;
  EXPECT_EQ(closer_contact_variant(&p, 0, 0, p.facing, 0), (x0 != x1 || z0 != z1) ? 1 : 0);
}

TEST_F(MeetingRules, OwnGoalAndTouchLineRules) {
  MatchPlayer& home = kvtest::place_scenario_player({.id = 5, .x = -12000.0f});
  MatchPlayer& away = kvtest::place_scenario_player({.id = 16, .x = 12000.0f});
  // 1600 along -x from x = -12000 ends behind side 0's own goal line.
  EXPECT_TRUE(point_in_own_goal(&home, 0x8000, -12000.0f, 0.0f, 1600));
  EXPECT_FALSE(point_in_own_goal(&home, 0x8000, -12000.0f, 939.0f, 1600));  // on the post line: outside
  EXPECT_FALSE(point_in_own_goal(&away, 0x8000, -12000.0f, 0.0f, 1600));
  EXPECT_TRUE(point_in_own_goal(&away, 0x0000, 12000.0f, 0.0f, 1600));
  // A touch toward the near touch line turns toward the length of the pitch
  // (angle 0x4000 runs toward -z).
  kvtest::place_moving_ball(0.0f, kBallRestHeight, -8000.0f, 0, 0);
  EXPECT_EQ(steer_off_touchline(0x4000, 0x1000), 0x3000);
  EXPECT_EQ(steer_off_touchline(0x4001, 0x1000), 0x5001);
  EXPECT_EQ(steer_off_touchline(0x0000, 0x1000), 0x0000);
}

TEST_F(MeetingRules, OutOfReachAndFirstTouchDirection) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -896.0f, .facing = 0x1000, .motion = 839});
  // Exactly 896 away is never out of reach; beyond it, a ball that stays
  // more than 768 away is.
  p.ball_dist = 896;
  EXPECT_FALSE(ball_out_of_reach(&p));
  p.ball_dist = 897;
  EXPECT_TRUE(ball_out_of_reach(&p));
  // Motion 839 plays the ball along the facing whatever he wants.
  EXPECT_EQ(first_touch_direction(&p), 0x1000);
}

}  // namespace
