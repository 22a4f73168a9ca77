// Ability scaling and frame counting: logic frames to cover motion frames at
// the base rate and at other rates, the step cap, the key-frame counts and
// the facing turns.
#include <gtest/gtest.h>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

class FrameCounting : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_match_world(); }
  void TearDown() override { apply_sim_rate(0); }
};

TEST_F(FrameCounting, FramesToCoverAtAndBesideTheBaseRate) {
  for (int kind : {0, 1, 2}) {
    apply_sim_rate(kind);
    const float t = g_motion_table.base_rate;
    SCOPED_TRACE(t);
    EXPECT_EQ(frames_to_cover(0, t), 0);
    EXPECT_EQ(frames_to_cover(0, t * 1.5f), 1);
    EXPECT_EQ(frames_to_cover(0, 0.0f), 1);
    EXPECT_EQ(frames_to_cover(t * 10, 0.0f), kMotionStepCap);  // a frozen motion never gets there: capped
    EXPECT_EQ(frames_to_cover(t * 10, t), 10);
    EXPECT_EQ(frames_to_cover(t * 10, t * 1.0001f), 10);
    EXPECT_EQ(frames_to_cover(100000, 0.5f), kMotionStepCap);
    EXPECT_EQ(frames_to_cover(t * 1000, t), 1000);  // the direct path has no cap
  }
  apply_sim_rate(1);  // T = 1.2
  EXPECT_EQ(frames_to_cover(12, 1.2f), 10);
  EXPECT_EQ(frames_to_cover(12.5f, 1.2f), 10);
  EXPECT_EQ(frames_to_cover(12.7f, 1.2f), 11);
  EXPECT_EQ(frames_to_cover(0.5f, 1.2f), 0);   // below T / 2
  EXPECT_EQ(frames_to_cover(0.7f, 1.2f), 1);
  EXPECT_EQ(frames_to_cover(12, 2.0f), 6);      // 6 x 2 passes 11.4
}

// The action code reads the scaled frame table as the match core does, at
// both rates: an entry inside the table, and a count beyond its 33 entries
// through the rate's conversion, never a read past the table's end.
TEST_F(FrameCounting, TheActionCodeReadsTheScaledFrameTableAsTheCoreDoes) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    apply_sim_rate(kind);
    fill_scaled_frame_table();
    for (int n : {0, 6, 16, 32}) EXPECT_EQ(action_local::st(n), g_scaled_frames.entry[n]) << n;
    for (int n : {33, 40, 224}) EXPECT_EQ(action_local::st(n), frames_for_sim_rate(n)) << n;
  }
}

TEST_F(FrameCounting, FramesUntilAMotionFrame) {
  MatchPlayer& p = kvtest::place_player(5, 0, 0);
  MotionPlayer* mp = motion_player_of(p);
  ASSERT_NE(mp, nullptr);
  apply_sim_rate(1);  // 50 frames per second, T = 1.2
  mp->rate = g_motion_table.base_rate;
  EXPECT_EQ(frames_until_motion_frame(&p, 12.0f), 10);  // trunc(12 x 50 / 60)
  mp->rate = 1.0f;
  EXPECT_EQ(frames_until_motion_frame(&p, 12.0f), 11);  // first i with 12 < (i + 1.5)
  EXPECT_EQ(frames_until_motion_frame(&p, 10.4f), 9);
  mp->rate = 0.0f;
  EXPECT_EQ(frames_until_motion_frame(&p, 12.0f), kMotionStepCap);
  // Steps before the frame comes within half a step of 12; rate 0 steps at T.
  mp->frame = 0;
  EXPECT_EQ(steps_to_motion_frame(&p, 12.0f), 10);
  mp->rate = 2.0f;
  EXPECT_EQ(steps_to_motion_frame(&p, 12.0f), 6);
  mp->frame = 20;
  EXPECT_EQ(steps_to_motion_frame(&p, 12.0f), 0);
}

TEST_F(FrameCounting, AbilityScalingBothWays) {
  MatchPlayer& p = kvtest::place_player(5, 0, 0);  // the harness's height field is 30
  EXPECT_EQ(scale_by_ability(&p, 183), 178);
  EXPECT_EQ(scale_by_ability(&p, -64), -62);
  EXPECT_EQ(unscale_by_ability(&p, 178), 183);
}

TEST_F(FrameCounting, FacingTurns) {
  MatchPlayer& p = kvtest::place_player(5, 0, 0, 0);
  MotionPlayer* mp = motion_player_of(p);
  p.wanted_angle = 0x3000;
  turn_facing_to_wanted_fast(&p);
  EXPECT_EQ(p.facing, 0x1000);
  turn_facing_to_wanted(&p, 0x4000);
  EXPECT_EQ(p.facing, 0x3000);
  // Mirror side: the direction ignores where the wanted angle lies.
  p.facing = 0;
  p.wanted_angle = 0x2000;
  mp->mirror = 1;
  turn_facing_by_mirror_side(&p, 0x400, 0);
  EXPECT_EQ(p.facing, 0xFC00);
  turn_facing_by_mirror_side(&p, 0x400, 1);
  EXPECT_EQ(p.facing, 0);
  p.facing = 0x1F00;
  turn_facing_by_mirror_side(&p, 0x400, 0);
  EXPECT_EQ(p.facing, 0x2000);
}

}  // namespace
