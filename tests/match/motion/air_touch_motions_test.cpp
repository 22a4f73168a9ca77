// The motions a player plays an arriving ball in the air with when he plays
// it on first time or turns it on with a kick: the volley 237 and the
// standing header 253 straight on, the header 255 and the volley 256 turned
// across the ball's line, and the flick 263 of a ball at the knee. The
// first-time touch and the turning kick time each to meet the ball on motion
// frame 16 from a start frame 0 to 8, aiming the run from the contact point
// of the motion's first frame: the contact point must be held there up to
// the key frame 16, at the height of the body part that meets the ball. The
// touch only tries a ball higher than 88, the meeting rules take 237, 253,
// 255 and 256 within 72 of that contact height and 263 only for a ball below
// 96, and the choices between them go by the nearer contact height.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "match/motion/motion_contact.h"
#include "match/motion/motion_contact_tables.h"
#include "writers/motion_catalogue.h"

namespace {

using writers::MotionFamily;

struct AirTouch {
  std::uint16_t id;
  MotionFamily family;
  std::uint8_t left;
  float highest, lowest;  // the band of the contact height (negative upward)
};

// The thigh lies between a low ball's top (96) and the chest (256); the
// forehead of a standing figure at 400; the knee flick between 88 and 96.
constexpr AirTouch kAirTouches[] = {
    {237, MotionFamily::Volley, 0, -256.0f, -96.0f},
    {253, MotionFamily::Header, 0, -440.0f, -360.0f},
    {255, MotionFamily::Header, 0, -440.0f, -360.0f},
    {256, MotionFamily::Volley, 1, -256.0f, -96.0f},
    {263, MotionFamily::Volley, 0, -96.0f, -88.0f},
};
constexpr int kMeetingFrame = 16;
constexpr float kLowestTriedBall = -88.0f;
constexpr float kHeightWindow = 72.0f;

TEST(AirTouchMotions, EachMeetsTheBallInTheAirOnFrameSixteenFromItsFirstFramesContact) {
  const auto rows = writers::motion_catalogue();
  for (const AirTouch& t : kAirTouches) {
    SCOPED_TRACE(t.id);
    const writers::MotionCatalogueRow& r = rows[t.id];
    EXPECT_EQ(r.family, t.family) << writers::motion_family_name(r.family);
    EXPECT_EQ(r.left, t.left);
    EXPECT_EQ(r.action_class & 1, r.left);
    EXPECT_EQ(2 * r.key_half, kMeetingFrame);
    EXPECT_LT(2 * r.key_half, r.length);
    EXPECT_EQ(kBaseContactChoice[t.id], r.contact_track) << "the data and the game's table agree";
    const ContactKey first = *motion_contact_table(t.id, 0, nullptr);
    for (int pair = 1; pair <= r.key_half; ++pair) {
      const ContactKey* k = motion_contact_table(t.id, pair, nullptr);
      EXPECT_EQ(k->x, first.x) << "pair " << pair;
      EXPECT_EQ(k->y, first.y) << "pair " << pair;
      EXPECT_EQ(k->z, first.z) << "pair " << pair;
    }
    const auto y = static_cast<float>(first.y);
    EXPECT_GE(y, t.highest);
    EXPECT_LE(y, t.lowest);
    // A ball the touch tries (above 88) lies inside the meeting window.
    if (t.id != 263) {
      EXPECT_LT(y - kHeightWindow, kLowestTriedBall);
    }
    // After the touch the body part follows through.
    EXPECT_LT(motion_contact_table(t.id, r.key_half + 2, nullptr)->z, first.z);
  }
}

// The choices by height: straight on, the header for a ball at head height
// and the volley for one at the thigh; turned, 256 for a ball lower than
// 255's contact.
TEST(AirTouchMotions, TheHeightChoicesFindTheBodyPartNearerTheBall) {
  const auto h = [](std::uint16_t id) { return static_cast<float>(motion_contact_table(id, 0, nullptr)->y); };
  const auto nearer_237 = [&](float ball) { return std::fabs(h(237) - ball) < std::fabs(h(253) - ball); };
  EXPECT_TRUE(nearer_237(-150.0f));
  EXPECT_FALSE(nearer_237(-400.0f));
  EXPECT_GT(h(256), h(255));
}

}  // namespace
