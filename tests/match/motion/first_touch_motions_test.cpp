// The motions the first-touch and ball-meeting choices start, as the demo
// data's catalogue and the game's own tables give them: every family the
// choosers look for finds motions that touch the ball (a key frame inside
// the motion, a contact track at the height of the body part the family
// meets the ball with, a travel that carries the player onto the ball), and
// the height picks reach every family for a ball at its height.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/data/skeleton_post.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/core/ball.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_contact_tables.h"
#include "match/motion/motion_table.h"
#include "writers/demo_motions.h"
#include "writers/motion_catalogue.h"

namespace {

using writers::MotionCatalogueRow;
using writers::MotionFamily;

// The body part a family meets the ball with, by the height of its contact
// point as the height picks read it (heights negative upward), on the scale
// of the game's own rules: the chest about 256 over the ground and the head
// about 400.
enum class Body { kFoot, kChest, kHead };

bool height_fits(Body body, float y) {
  switch (body) {
    case Body::kFoot: return y > -60.0f;
    case Body::kChest: return y <= -170.0f && y > -330.0f;
    case Body::kHead: return y <= -330.0f;
  }
  return false;
}

const char* body_name(Body body) {
  static const char* const kNames[] = {"foot", "chest", "head"};
  return kNames[static_cast<int>(body)];
}

bool touches_the_ball(MotionFamily f) {
  switch (f) {
    case MotionFamily::DribbleTouch: case MotionFamily::Pass: case MotionFamily::Volley: case MotionFamily::Header:
    case MotionFamily::Trap:
      return true;
    default:
      return false;
  }
}

struct ChooserFamily {
  const char* name;
  Body body;
  std::vector<std::uint16_t> motions;
};

const std::vector<ChooserFamily>& chooser_families() {
  static const std::vector<ChooserFamily> kFamilies = {
      {"low touch", Body::kFoot, {799, 801, 793, 794, 480, 451}},
      {"trap", Body::kFoot, {835, 840, 841, 864, 839, 454}},
      {"dropping ball", Body::kChest, {877, 457, 886, 878, 879, 880, 881, 885, 865, 866, 871, 883, 884}},
      {"high ball", Body::kHead, {882, 868, 869, 455, 456, 371}},
      {"chest turned by the pad", Body::kChest, {845}},
      {"turned run", Body::kFoot, {846, 847, 848, 850, 851, 852, 853, 854, 855, 856, 857, 858, 859, 860, 861, 862}},
      {"run-on touch", Body::kFoot, {823, 824, 825, 826, 827, 828, 832, 833, 834}},
      {"run-on touch, chest high", Body::kChest, {829, 830, 831}},
      {"reception", Body::kFoot, {492, 493, 494, 495, 496, 497, 887, 888, 889, 891, 892, 793}},
      {"reception, high ball", Body::kHead, {863, 874, 876}},
      {"ground control", Body::kFoot, {452, 453, 502, 511, 471, 791, 792, 803, 804, 805, 806, 807, 808, 809, 810,
                                       811, 812, 813, 814, 815}},
      {"deflecting touch", Body::kFoot, {797, 798, 800}},
      {"aerial control", Body::kHead, {933, 934, 935, 936, 937}},
      {"turning control", Body::kFoot, {820, 821, 822, 867}},
      {"turning control, chest high", Body::kChest, {872, 873, 875}},
      {"turning against the run", Body::kFoot, {476, 478, 480, 482, 484, 486, 488, 490, 780, 782, 784, 786}},
      {"cushioned touch", Body::kFoot, {836, 837, 838, 842, 844}},
      {"turn touch", Body::kFoot, {802}},
      {"dash run-on", Body::kFoot, {894, 895, 896}},
  };
  return kFamilies;
}

TEST(FirstTouchMotions, EveryFamilyFindsMotionsThatTouchTheBall) {
  const auto rows = writers::motion_catalogue();
  for (const ChooserFamily& family : chooser_families()) {
    for (std::uint16_t id : family.motions) {
      SCOPED_TRACE(::testing::Message() << family.name << ", motion " << id);
      const MotionCatalogueRow& r = rows[id];
      EXPECT_TRUE(touches_the_ball(r.family)) << writers::motion_family_name(r.family);
      // The contact frame lies inside the motion.
      EXPECT_GT(r.key_half, 0);
      EXPECT_LT(2 * r.key_half, r.length);
      // A track of its own, the same in the data and in the game's table.
      ASSERT_LT(id, kBaseContactChoice.size());
      EXPECT_EQ(kBaseContactChoice[id], r.contact_track);
      const ContactTrack track = motion_contact_track(id);
      EXPECT_GT(track.count, 1) << "no contact track: the default point alone";
      EXPECT_TRUE(height_fits(family.body, static_cast<float>(track.entries[0].y)))
          << "contact height " << track.entries[0].y << " does not suit the " << body_name(family.body);
      // The ball is met at the key frame: the body part is still there.
      const ContactKey* at_key = motion_contact_table(id, r.key_half, nullptr);
      EXPECT_TRUE(height_fits(family.body, static_cast<float>(at_key->y)))
          << "contact height " << at_key->y << " at the key frame does not suit the " << body_name(family.body);
      // The motion carries the player: a travel speed in the game's table
      // and travel steps before the contact.
      EXPECT_GT(base_motion_speed(id), 0);
      EXPECT_EQ(base_motion_speed(id), r.speed);
      const std::vector<std::uint8_t> steps = writers::motion_travel_steps(r);
      int travel = 0;
      for (int pair = 0; pair < r.key_half; ++pair) travel += steps[static_cast<std::size_t>(2 * pair + 1)];
      EXPECT_GT(travel, 0);
    }
  }
}

// The high-ball touch becomes 371 when the ball passes more than 64 above
// the contact point of 882: 371 rises to meet it there.
TEST(FirstTouchMotions, TheTouchAboveTheHeadMeetsTheBallAboveTheHighBallTouch) {
  const MotionCatalogueRow& r = writers::motion_catalogue()[371];
  const float above = static_cast<float>(motion_contact_table(882, 0, nullptr)->y) - 64.0f;
  EXPECT_LT(static_cast<float>(motion_contact_table(371, r.key_half, nullptr)->y), above);
}

// The trots a player off the ball uses toward his target with the ball
// behind him move him as the other trots do.
TEST(FirstTouchMotions, TrotsWithTheBallBehindTravel) {
  for (int id : {290, 291, 292, 293, 294}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(base_motion_speed(id), 2560);
    EXPECT_EQ(writers::motion_catalogue()[static_cast<std::size_t>(id)].speed, 2560);
  }
}

class FirstTouchHeightPicks : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  static void ball_at_height(float h) {
    for (float& y : g_ball.prediction.y) y = h;
  }
  static MatchPlayer& player() { return kvtest::place_scenario_player({.id = 5, .x = -1500.0f}); }
};

bool is_trap_family(std::uint16_t m) { return m == 835 || m == 840 || m == 841 || m == 864; }

// A ball at the height of each family's contact meets that family: the low
// touch at the feet, a trap a little higher, the dropping-ball family at
// the chest and the high-ball family at the head.
TEST_F(FirstTouchHeightPicks, TheFirstTouchFamilyFollowsTheBallsHeight) {
  MatchPlayer& p = player();
  struct Case {
    float height;
    const char* family;
  };
  for (const Case& c : {Case{-30.0f, "low touch"}, Case{-62.0f, "trap"}, Case{-240.0f, "dropping ball"},
                        Case{-420.0f, "high ball"}}) {
    SCOPED_TRACE(c.family);
    ball_at_height(c.height);
    const std::uint16_t m = height_pick_882(&p, 6);
    const std::string family = m == 799 ? "low touch" : is_trap_family(m) ? "trap" : m == 877 ? "dropping ball"
                               : m == 882 ? "high ball" : "none";
    EXPECT_EQ(family, c.family) << "picked " << m;
  }
}

TEST_F(FirstTouchHeightPicks, RunOnAndAerialControlsFollowTheBallsHeight) {
  MatchPlayer& p = player();
  struct Case {
    float height;
    std::uint16_t run_on, aerial;
  };
  for (const Case& c : {Case{-15.0f, 825, 820}, Case{-200.0f, 828, 871}, Case{-256.0f, 831, 871}, Case{-400.0f, 831, 863}}) {
    SCOPED_TRACE(c.height);
    ball_at_height(c.height);
    EXPECT_EQ(height_pick_823(&p, 6), c.run_on);
    EXPECT_EQ(height_pick_820(&p, 6), c.aerial);
  }
}

}  // namespace
