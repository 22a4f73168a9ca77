// Motion geometry and contact points: the arctangent and angle distance,
// normalising, the contact key turned into a pitch position (odd-frame
// means, mirror, facing), the tracks of base and pack motions.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/characters/motion_banks.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/match_player.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_fixture.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_table.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"

namespace {

TEST(MotionGeometry, ArctangentAndAngleDistance) {
  const struct {
    int s, c;
    std::uint16_t angle;
  } atan_cases[] = {{0, 100, 0},       {100, 0, 0x4000}, {0, -100, 0x8000}, {-100, 0, 0xC000}, {100, 100, 0x2000},
                    {1, 100, 80},      {0, 0, 0},        {1, 256, 32},      {2, 256, 80},      {128, 256, 4832},
                    {-100, 100, 0xE000}, {100, -100, 0x6000}, {-100, -100, 0xA000}};
  for (const auto& c : atan_cases) EXPECT_EQ(atan2_angle16(c.s, c.c), c.angle) << c.s << "," << c.c;
  // Large components are halved until the product fits.
  EXPECT_EQ(atan2_angle16(1 << 30, 1 << 30), 0x2000);
  EXPECT_EQ(angle_distance(0xF000, 0x1000), 0x2000u);
  EXPECT_EQ(angle_distance(0, 0x8000), 0x8000u);
  EXPECT_EQ(angle_distance(0x8001, 0), 0x7FFFu);
  float v[3] = {3, 0, 4}, n[3];
  EXPECT_FLOAT_EQ(vec3_normalize(n, v), 5.0f);
  EXPECT_FLOAT_EQ(n[0], 0.6f);
  EXPECT_FLOAT_EQ(n[2], 0.8f);
  const float zero[3] = {0, 0, 0};
  EXPECT_EQ(vec3_normalize(n, zero), 0.0f);
  EXPECT_EQ(n[0], 0.0f);
}

class ContactTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    ASSERT_TRUE(kvtest::register_rows(0, kvtest::motion_rows(0, 541)));
    player.x = 1000;
    player.y = 0;
    player.z = 500;
    player.facing = 0;
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  MatchPlayer player{};
};

TEST_F(ContactTest, KeysBecomePitchPositions) {
  const ContactKey a{10, -20, -100}, b{30, -40, -140};
  const float root[3] = {1000, 0, 500};
  ContactPointQuery q;
  q.motion = kvtest::kPlainMotion;  // 30 frames
  q.key_a = &a;
  q.key_b = &b;
  q.root = root;
  float out[3];
  struct Case {
    int frame;
    std::uint16_t facing;
    std::uint8_t mirror;
    float x, y, z;
  } cases[] = {
      {5, 0, 0, 1120, -30, 480},        // odd: the mean of the two keys; facing +x: -z ahead, x to the side
      {4, 0, 0, 1100, -20, 490},        // even: the first key
      {29, 0, 0, 1100, -20, 490},       // odd, but less than two frames before the end: the first key
      {4, 0, 1, 1100, -20, 510},        // mirrored: the side flips
      {4, 0x4000, 0, 990, -20, 400},    // a quarter turn: ahead is -z
  };
  for (const Case& c : cases) {
    q.frame = c.frame;
    q.facing = c.facing;
    q.mirror = c.mirror;
    contact_point_to_pitch(out, q);
    EXPECT_NEAR(out[0], c.x, 0.01f) << c.frame;
    EXPECT_NEAR(out[1], c.y, 0.01f) << c.frame;
    EXPECT_NEAR(out[2], c.z, 0.01f) << c.frame;
  }
}

TEST_F(ContactTest, StandsAndRunsUseTheDefaultPoint) {
  for (std::uint16_t motion : {447, 17, 20, 0}) {
    for (int frame : {0, 7, 20}) {
      motion_contact_point(&player, motion, frame, 0, 0);
      EXPECT_FLOAT_EQ(g_bone_world_position.x, 1152.0f);
      EXPECT_FLOAT_EQ(g_bone_world_position.y, -32.0f);
      EXPECT_FLOAT_EQ(g_bone_world_position.z, 500.0f);
    }
  }
}

TEST_F(ContactTest, OddFramesTakeTheMidpointAndFractionsInterpolate) {
  // A right-foot pass: its foot holds the strike point up to the key frame
  // 14, then swings through, so the frames after it move from pair to pair.
  const std::uint16_t pass = 53;
  const int length = motion_length(pass);
  motion_contact_point(&player, pass, 16, 0, 0);
  const BoneWorldPosition p16 = g_bone_world_position;
  motion_contact_point(&player, pass, 18, 0, 0);
  const BoneWorldPosition p18 = g_bone_world_position;
  motion_contact_point(&player, pass, 17, 0, 0);
  EXPECT_NEAR(g_bone_world_position.x, (p16.x + p18.x) / 2, 0.01f);
  EXPECT_NEAR(g_bone_world_position.z, (p16.z + p18.z) / 2, 0.01f);
  EXPECT_NE(p16.x, p18.x);
  // The last odd frame reads its own pair alone.
  motion_contact_point(&player, pass, length - 2, 0, 0);
  const BoneWorldPosition last_even = g_bone_world_position;
  motion_contact_point(&player, pass, length - 1, 0, 0);
  EXPECT_FLOAT_EQ(g_bone_world_position.x, last_even.x);
  // Frames far past the track read its last entry.
  motion_contact_point(&player, pass, 5000, 0, 0);
  motion_contact_height(&player, pass, 16);
  EXPECT_FLOAT_EQ(g_bone_world_position.y, p16.y);
  motion_contact_point_at(&player, pass, 16.0f, 0, 0);
  const BoneWorldPosition at16 = g_bone_world_position;
  motion_contact_point(&player, pass, 16, 0, 0);
  EXPECT_FLOAT_EQ(at16.x, g_bone_world_position.x);
  motion_contact_point(&player, pass, 17, 0, 0);
  const BoneWorldPosition at17 = g_bone_world_position;
  motion_contact_point_at(&player, pass, 16.5f, 0, 0);
  EXPECT_NEAR(g_bone_world_position.x, (at16.x + at17.x) / 2, 0.01f);
}

TEST_F(ContactTest, PackTracksOfKindFiveStopAtPair53) {
  set_motion_key_table(kMotionSetKeyTable.data());
  const std::vector<std::uint8_t> bytes = writers::write_motion_set_file(86);
  void* block = heap_malloc_in(1, bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  set_motion_bank_file(4, motion_key(86));
  ASSERT_TRUE(motion_bank_register(4, block, static_cast<std::uint32_t>(bytes.size())));
  const ContactKey expected[] = {{-73, -524, 0}, {-73, -528, 0}, {-73, -532, 0}, {-72, -534, 0}};
  for (int n = 0; n < 4; ++n) {
    const ContactKey* k = motion_contact_table(1482, n, nullptr);
    EXPECT_EQ(k->x, expected[n].x);
    EXPECT_EQ(k->y, expected[n].y);
    EXPECT_EQ(k->z, expected[n].z);
  }
  EXPECT_EQ(motion_contact_table(1482, 60, nullptr), motion_contact_table(1482, 53, nullptr));
  EXPECT_NE(motion_contact_table(1482, 52, nullptr), motion_contact_table(1482, 53, nullptr));
  // Past the pack, or without one: the default point.
  EXPECT_EQ(motion_contact_table(1483, 3, nullptr)->z, kDefaultContactPoint.z);
  EXPECT_EQ(motion_contact_table(3, 3, nullptr)->z, kDefaultContactPoint.z);
  EXPECT_EQ(motion_contact_table(1200, 3, nullptr)->z, kDefaultContactPoint.z);
}

}  // namespace
