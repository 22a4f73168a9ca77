// The jumping headers of the demo data's catalogue, against the jump states:
// the planner meets the ball with the motion's contact point at motion frame
// 16, 14 or 12, the handler plays it from frame 12 up to the key frame and
// lands the player at the loop window's end. The jump's vertical speed is
// capped at 512 a frame (a few units over the run-in), so the leap of the
// motion itself must bring the forehead from the standing head up to the
// reach of the jumping head by those frames; the key frame must not come
// before the last contact frame, and the landing after it. The forehead is
// held where it meets the ball up to the key frame, as the planners aim it
// from the contact point of the planned frame.
#include <gtest/gtest.h>

#include <cstdint>

#include "match/motion/motion_contact.h"
#include "match/motion/motion_contact_tables.h"
#include "writers/motion_catalogue.h"

namespace {

// The motions the jump planner picks and its run and duel variants.
constexpr std::uint16_t kJumpHeaders[] = {118, 119, 120, 121, 122, 123, 124, 125, 129, 130, 131, 135, 136, 137,
                                          138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151,
                                          570, 571, 613};
constexpr int kContactFrames[] = {12, 14, 16};
// The forehead of a standing figure of middle height, and the reach of his
// head in a jump (-544 x (148 + 35) / 183).
constexpr float kStandingHead = -400.0f;
constexpr float kJumpReach = -544.0f;
constexpr float kHeadBand = 48.0f;

TEST(JumpHeaderMotions, TheForeheadMeetsTheBallOnTheContactFrames) {
  const auto rows = writers::motion_catalogue();
  for (std::uint16_t id : kJumpHeaders) {
    SCOPED_TRACE(id);
    const writers::MotionCatalogueRow& r = rows[id];
    EXPECT_EQ(r.family, writers::MotionFamily::Header);
    EXPECT_EQ(kBaseContactChoice[id], r.contact_track);
    EXPECT_EQ(kContactTrackSpecs[r.contact_track].shape, TrackShape::kHeldHead);
    EXPECT_EQ(kContactTrackSpecs[r.contact_track].key_pair, r.key_half);
    EXPECT_EQ(kContactTrackSpecs[r.contact_track].left, r.left);
    EXPECT_EQ(r.action_class & 1, r.left);
    EXPECT_NEAR(motion_contact_table(id, 0, nullptr)->y, kStandingHead, kHeadBand) << "he takes off standing";
    for (int f : kContactFrames) {
      const float y = static_cast<float>(motion_contact_table(id, f / 2, nullptr)->y);
      EXPECT_NEAR(y, kJumpReach, kHeadBand / 2) << "frame " << f << ": the leap lifts the forehead to the jump reach";
    }
    EXPECT_GE(2 * r.key_half, 16) << "the key frame ends the contact before the last contact frame";
    const int landing = 2 * r.window_end_half;
    EXPECT_GT(landing, 2 * r.key_half);
    EXPECT_LT(landing, r.length);
  }
}

}  // namespace
