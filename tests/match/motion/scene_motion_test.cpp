// Scene motion sets and the contact points of scene motions: the lookups
// between composite ids and the base motions they stand for, the generated
// set files, the mixed contact keys at fractional frames and the samples
// along a figure's motion.
#include <algorithm>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "graphics/characters/motion_banks.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/match_player.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_fixture.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/scenes/scene_contacts.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"
#include "writers/celebration_scene_motions.h"
#include "writers/foul_scene_motions.h"
#include "writers/stretcher_scene_motions.h"

namespace {

class SceneMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    set_motion_key_table(kMotionSetKeyTable.data());
    reset_scene_contact_samples();
    reset_motion_players();
  }
  void TearDown() override {
    free_motion_bank(5);
    reset_scene_contact_samples();
    reset_motion_players();
    kvtest::reset_motion_world();
  }
  // The generated file of a key position, in the scene-set bank.
  static bool load_set(int position) {
    const std::vector<std::uint8_t> bytes = writers::write_motion_set_file(position);
    void* block = heap_malloc_in(1, bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    set_motion_bank_file(5, motion_key(position));
    return motion_bank_register(5, block, static_cast<std::uint32_t>(bytes.size()));
  }
  static BoneWorldPosition at() { return g_bone_world_position; }
};

TEST_F(SceneMotionTest, VariantTableHoldsEverySceneSet) {
  int sets = 0, entries = 0;
  for (int p = 0; p < kMotionKeyCount; ++p) {
    const auto list = motion_variant_list(p);
    const bool has = p <= 49 || (p >= 71 && p <= 83) || p >= 106;
    EXPECT_EQ(!list.empty(), has) << p;
    if (list.empty()) continue;
    ++sets;
    entries += static_cast<int>(list.size());
    EXPECT_LE(list.size(), 32u);
    std::set<int> seen;
    for (std::uint16_t base : list) {
      EXPECT_LE(base, 776);
      EXPECT_TRUE(seen.insert(base).second) << "base " << base << " twice in set " << p;
    }
  }
  EXPECT_EQ(sets, 117);
  EXPECT_EQ(entries, 1024);
  EXPECT_EQ(motion_variant_list(kMotionKeyCount).size(), 0u);
}

TEST_F(SceneMotionTest, LookupsFollowTheLoadedSet) {
  // Nothing loaded.
  EXPECT_EQ(scene_base_motion(1434), kNoMotionVariant);
  EXPECT_EQ(pick_motion_variant(365), kNoMotionVariant);
  ASSERT_TRUE(load_set(0));
  EXPECT_EQ(scene_base_motion(1434), 365);
  EXPECT_EQ(scene_base_motion(1435), kNoMotionVariant);
  EXPECT_EQ(scene_base_motion(365), kNoMotionVariant);
  EXPECT_EQ(pick_motion_variant(365), 1434);
  ASSERT_TRUE(load_set(1));
  EXPECT_EQ(pick_motion_variant(38), 1441);
  EXPECT_EQ(pick_motion_variant(204), kNoMotionVariant);
  EXPECT_EQ(scene_base_motion(1442), 39);
  // A motion pack in the scene-set bank is no set.
  ASSERT_TRUE(load_set(87));
  EXPECT_EQ(scene_base_motion(1434), kNoMotionVariant);
  EXPECT_EQ(pick_motion_variant(365), kNoMotionVariant);
  free_motion_bank(5);
  EXPECT_EQ(scene_base_motion(1434), kNoMotionVariant);
}

TEST_F(SceneMotionTest, GeneratedSetFilesPlayTheirBaseMotions) {
  for (int p = 0; p < kMotionKeyCount; ++p) {
    const auto list = motion_variant_list(p);
    if (list.empty()) continue;
    SCOPED_TRACE(p);
    ASSERT_TRUE(load_set(p));
    for (std::size_t k = 0; k < list.size(); ++k) {
      const auto id = static_cast<MotionId>(kFirstCompositeMotion + k);
      // The stretcher bearers play their own walk on and carry off, and the
      // injured player his lying, getting up or being carried, held at
      // their end.
      if (writers::stretcher_bearer_motion(p, id) || writers::injured_on_stretcher_motion(p, id)) {
        EXPECT_EQ(motion_length(id), writers::kBearerMotionFrames);
        EXPECT_EQ(record_follow_motion(motion_record(id)), id);
        continue;
      }
      // The foul scenes' sets run their motions past the frames the scene
      // acts on.
      std::int32_t length = motion_length(list[k]);
      if (p >= writers::kFirstFoulSceneKey && p <= writers::kLastFoulSceneKey)
        length = std::max<std::int32_t>(length, writers::foul_scene_motion_length(list[k]));
      // So do the group stunts' sets past the frames their scripts use.
      length = std::max<std::int32_t>(length, writers::celebration_scene_motion_length(p, id));
      // And the assistant's flag past the frame the flag scene ends it.
      length = std::max<std::int32_t>(length, writers::flag_scene_motion_length(p, k));
      // And the restart cut-scene's past the frames its actors act on.
      length = std::max<std::int32_t>(length, writers::restart_scene_motion_length(p, k));
      EXPECT_EQ(motion_length(id), length);
      // The victim-down scene's falls play the fall after a challenge and
      // get up after it.
      if (writers::foul_scene_victim_fall(p, list[k])) {
        EXPECT_EQ(motion_key_frame(id), motion_key_frame(writers::kVictimFallMotion));
        EXPECT_EQ(record_follow_motion(motion_record(id)), writers::kGetUpAfterFallMotion);
        continue;
      }
      EXPECT_EQ(motion_key_frame(id), motion_key_frame(list[k]));
      // Follow-ups stay inside the table; a loop follows itself.
      const std::uint16_t follow = record_follow_motion(motion_record(id));
      EXPECT_LT(follow, kMotionIdCount);
      if (record_follow_motion(motion_record(list[k])) == list[k]) {
        EXPECT_EQ(follow, id);
      }
    }
  }
  EXPECT_EQ(g_motion_banks.refused, 0);
}

TEST_F(SceneMotionTest, SceneContactPointsMixTheBaseMotionsKeys) {
  // Set 107: the 32 motions of one scene family; take a composite whose base
  // motion has a moving track.
  ASSERT_TRUE(load_set(107));
  const auto list = motion_variant_list(107);
  int k = 0;
  while (k < static_cast<int>(list.size()) && motion_contact_track(list[k]).count < 8) ++k;
  ASSERT_LT(k, static_cast<int>(list.size()));
  const auto id = static_cast<std::uint16_t>(kFirstCompositeMotion + k);
  const std::uint16_t base = list[k];
  int bone = -1;
  EXPECT_EQ(scene_contact_table(id, 3, &bone), motion_contact_table(base, 3, nullptr));
  EXPECT_GE(bone, 0);

  MatchPlayer player{};
  player.x = -800;
  player.y = 0;
  player.z = 1200;
  // At even frames and at odd frames the keys are those of the base motion's
  // contact point.
  for (int f : {0, 4, 7}) {
    for (std::uint8_t mirror : {0, 1}) {
      motion_contact_point(&player, base, f, 0x3000, mirror);
      const BoneWorldPosition want = at();
      scene_contact_point(&player, id, static_cast<float>(f), 0x3000, mirror, 0);
      EXPECT_NEAR(at().x, want.x, 0.01f) << f;
      EXPECT_NEAR(at().y, want.y, 0.01f) << f;
      EXPECT_NEAR(at().z, want.z, 0.01f) << f;
    }
  }
  // A quarter of the way from frame 4 to frame 6: weight 1/4 on the later key.
  scene_contact_point(&player, id, 4.0f, 0, 0, 1);
  const BoneWorldPosition p4 = at();
  scene_contact_point(&player, id, 6.0f, 0, 0, 1);
  const BoneWorldPosition p6 = at();
  scene_contact_point(&player, id, 4.5f, 0, 0, 1);
  EXPECT_NEAR(at().x, 0.75f * p4.x + 0.25f * p6.x, 0.01f);
  EXPECT_NEAR(at().y, 0.75f * p4.y + 0.25f * p6.y, 0.01f);
  EXPECT_NEAR(at().z, 0.75f * p4.z + 0.25f * p6.z, 0.01f);
  // Within two frames of the end the first key stands alone.
  const int end = motion_length(id);
  const int last_even = 2 * ((end - 1) / 2);
  scene_contact_point(&player, id, static_cast<float>(last_even), 0, 0, 0);
  const BoneWorldPosition alone = at();
  scene_contact_point(&player, id, static_cast<float>(last_even) + 1.0f, 0, 0, 0);
  EXPECT_FLOAT_EQ(at().x, alone.x);
  EXPECT_FLOAT_EQ(at().z, alone.z);
  // A composite past the set stands for nothing: the default point at the
  // figure.
  const auto none = static_cast<std::uint16_t>(kFirstCompositeMotion + list.size());
  EXPECT_EQ(scene_contact_table(none, 0, &bone)->y, kDefaultContactPoint.y);
  EXPECT_EQ(bone, 0);
  scene_contact_point(&player, none, 0.0f, 0, 0, 0);
  EXPECT_NEAR(at().y, kDefaultContactPoint.y, 0.01f);
}

TEST_F(SceneMotionTest, SamplesFollowTheFiguresCurrentMotion) {
  ASSERT_TRUE(load_set(107));
  MatchPlayer player{};
  player.x = 300;
  player.z = -200;
  player.facing = 0x4000;
  EXPECT_EQ(sample_scene_contact_points(&player), 0) << "no motion player";
  player.motion_slot = 3;
  MotionPlayer* mp = motion_player_of(player);
  ASSERT_NE(mp, nullptr);
  set_motion(mp, 1434 + 5, 0);
  mp->mirror = 1;
  EXPECT_EQ(sample_scene_contact_points(&player), 0) << "the scene set no count";
  g_scene_contact_samples.count = 3;
  ASSERT_EQ(sample_scene_contact_points(&player), 3);
  for (int i = 0; i < 3; ++i) {
    scene_contact_point(&player, 1434 + 5, static_cast<float>(2 * i), 0x4000, 1, 0);
    EXPECT_FLOAT_EQ(g_scene_contact_samples.x[i], at().x) << i;
    EXPECT_FLOAT_EQ(g_scene_contact_samples.y[i], at().y) << i;
    EXPECT_FLOAT_EQ(g_scene_contact_samples.z[i], at().z) << i;
  }
  // Never more than the eight places of the sample arrays.
  g_scene_contact_samples.count = 12;
  EXPECT_EQ(sample_scene_contact_points(&player), kSceneContactSampleCount);
}

}  // namespace
