// Motion hold points: the hands before the chest for a held ball, lowered to
// the ground by a putting-down motion's release frame, turned with the
// figure's facing and mirror.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/match_player.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_hold.h"

namespace {

constexpr std::uint16_t kPlacingLong = 18;  // the restart taker's placing: lets go at frame 150

BoneWorldPosition hold_at(const MatchPlayer& p, std::uint16_t motion, float frame, std::uint16_t facing,
                          std::uint8_t mirror) {
  motion_hold_point(&p, motion, frame, facing, mirror);
  return g_bone_world_position;
}

float ahead_of(const MatchPlayer& p, const BoneWorldPosition& b) {
  return std::hypot(b.x - p.x, b.z - p.z);
}

TEST(MotionHold, AHeldBallSitsBeforeTheChestAndTurnsWithTheFigure) {
  MatchPlayer p{};
  p.x = 1000.0f;
  p.z = -500.0f;
  const BoneWorldPosition a = hold_at(p, 100, 10.0f, 0x0000, 0);
  const BoneWorldPosition b = hold_at(p, 100, 10.0f, 0x4000, 0);
  // Chest height over the ground (negative is up), a short way ahead.
  EXPECT_LT(a.y, -200.0f);
  EXPECT_GT(a.y, -300.0f);
  EXPECT_NEAR(ahead_of(p, a), 72.0f, 1.0f);
  EXPECT_NEAR(ahead_of(p, b), 72.0f, 1.0f);
  // A quarter turn moves the point a quarter round the figure.
  const float dot = (a.x - p.x) * (b.x - p.x) + (a.z - p.z) * (b.z - p.z);
  EXPECT_NEAR(dot, 0.0f, 1.0f);
  // A motion without a track of its own holds still through its frames.
  const BoneWorldPosition c = hold_at(p, 100, 90.0f, 0x0000, 0);
  EXPECT_FLOAT_EQ(c.y, a.y);
}

TEST(MotionHold, PuttingTheBallDownBringsItToTheGroundByItsReleaseFrame) {
  MatchPlayer p{};
  const float start = hold_at(p, kPlacingLong, 0.0f, 0, 0).y;
  const float middle = hold_at(p, kPlacingLong, 120.0f, 0, 0).y;
  const float release = hold_at(p, kPlacingLong, 150.0f, 0, 0).y;
  const float after = hold_at(p, kPlacingLong, 200.0f, 0, 0).y;
  EXPECT_LT(start, -200.0f);
  EXPECT_LT(start, middle);  // lowering (negative is up)
  EXPECT_LT(middle, release);
  EXPECT_NEAR(release, -16.0f, 0.5f);  // the ball's radius over the ground
  EXPECT_FLOAT_EQ(after, release);
  // Frames between two entries mix them.
  const float odd = hold_at(p, kPlacingLong, 141.0f, 0, 0).y;
  EXPECT_GT(odd, hold_at(p, kPlacingLong, 140.0f, 0, 0).y);
  EXPECT_LT(odd, hold_at(p, kPlacingLong, 142.0f, 0, 0).y);
}

TEST(MotionHold, TheTrackIsReadByHalfFrameAndClampedAtItsEnds) {
  EXPECT_EQ(motion_hold_track(100, -5).y, kDefaultHoldPoint.y);
  EXPECT_EQ(motion_hold_track(kPlacingLong, 0).y, kDefaultHoldPoint.y);
  EXPECT_EQ(motion_hold_track(kPlacingLong, 75).y, motion_hold_track(kPlacingLong, 4000).y);
}

}  // namespace
