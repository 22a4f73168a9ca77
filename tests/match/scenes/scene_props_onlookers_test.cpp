// The five onlookers of an event scene: posed in front of the camera, each
// with an idle motion drawn from the match random stream, looping for ever.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/game_time.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/view_params.h"
#include "match/core/match_random.h"
#include "match/harness/match_harness.h"
#include "match/motion/motion_player.h"
#include "match/scenes/scene_props.h"
#include "platform/math_constants.h"
#include "writers/scene_prop_writer.h"

namespace {

// The onlooker figures' builder: a node model of resource slot 0.
void build_onlooker(SceneProp* prop, const std::uint8_t*) {
  ModelInstance* inst = create_model_instance(0, 1, 1);
  if (!inst) return;
  scene_model_build_nodes(inst, nullptr);
  inst->enabled = 0;
  prop->instance = inst;
}

class Onlookers : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world(31, 0);
    init_memory_areas();
    reset_resource_slots();
    reset_model_lists();
    reset_main_scene_props();
    reset_scene_props();
    const std::vector<std::uint8_t> stored = writers::demo_held_flag_file(writers::DemoContext{});
    void* block = unpack_block(stored.data(), stored.size(), 1, nullptr, 0);
    ASSERT_NE(block, nullptr);
    const std::uint32_t size = packed_block_output_size(stored.data(), stored.size());
    ASSERT_TRUE(resource_model_fixup(0, block, size));
    g_resource_slots.slots[0].block = block;
    g_resource_slots.slots[0].block_size = size;
    set_camera_eye(1000.0f, -300.0f, 2000.0f);
  }
  void TearDown() override {
    release_scene_props();
    reset_resource_slots();
    reset_scene_props();
    // The clips' clock goes back to the process's own for the tests after.
    init_animation_time_scale();
  }
  static ScenePropSlot& onlooker(int i) { return g_main_scene_props.slots[kFirstOnlookerSlot + i]; }
};

// Onlooker 3 stands half a step across and a full row back; the yaw turns
// the crowd to face the camera, the rows run across the view.
TEST_F(Onlookers, TheCrowdStandsInFrontOfTheCameraFacingIt) {
  g_scene_props.entries[8].setup = build_onlooker;
  struct Case {
    float ux, uz, yaw, x, z;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0.0f, -220.0f, 720.0f},
      {0.0f, -1.0f, kPi, -220.0f, 80.0f},
      {1.0f, 0.0f, -kHalfPi, -360.0f - 160.0f, 420.0f},
      {-1.0f, 0.0f, kHalfPi, -40.0f + 160.0f, 420.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ux << "," << c.uz);
    set_view_direction(c.ux, 0.0f, c.uz);
    create_onlookers();
    for (int i = 0; i < kOnlookers; ++i) {
      ASSERT_NE(onlooker(i).model, nullptr) << i;
      EXPECT_EQ(onlooker(i).model->enabled, 1) << i;
      EXPECT_EQ(onlooker(i).instance_number, i);
      ASSERT_NE(onlooker(i).data, nullptr);
      EXPECT_EQ(onlooker(i).data[0], 17 + i);
      EXPECT_NEAR(onlooker(i).model->angles[1], c.yaw, 1e-5f) << i;
      EXPECT_EQ(onlooker(i).loops, 0);
    }
    EXPECT_NEAR(onlooker(3).position[0], c.x, 1e-3f);
    EXPECT_NEAR(onlooker(3).position[1], 64.0f, 1e-3f);
    EXPECT_NEAR(onlooker(3).position[2], c.z, 1e-3f);
  }
}

// Two draws an onlooker, motion first, from the match random stream; the
// motion starts 10 to 40 percent into its loop window.
TEST_F(Onlookers, EachDrawsItsMotionAndStartInOrder) {
  g_scene_props.entries[8].setup = build_onlooker;
  set_view_direction(0.0f, 0.0f, 1.0f);
  constexpr std::uint16_t kMotions[kOnlookers] = {1213, 1284, 1216, 1322, 1214};
  for (const std::uint32_t word : {12345u, 987654321u}) {
    SCOPED_TRACE(word);
    set_match_random_state(word);
    std::uint16_t expected[kOnlookers];
    for (std::uint16_t& m : expected) {
      m = kMotions[match_random_below(kOnlookers)];
      const int ratio = 1000 + match_random_below(3000);
      EXPECT_GE(ratio, 1000);
      EXPECT_LT(ratio, 4000);
    }
    const std::uint32_t after = match_random_state();
    set_match_random_state(word);
    create_onlookers();
    EXPECT_EQ(match_random_state(), after) << "ten draws";
    for (int i = 0; i < kOnlookers; ++i) EXPECT_EQ(onlooker(i).motion, expected[i]) << i;
  }
}

// Without the figure builder the onlookers stay empty: nothing is placed
// and nothing drawn; creating them releases the table's other props.
TEST_F(Onlookers, WithoutFiguresNothingIsPlacedOrDrawn) {
  const ScenePropListRow rows[] = {{0, 1, nullptr, {1, 1, 1, 1}}, {}};
  ASSERT_EQ(create_main_scene_props(rows), 1);
  ASSERT_NE(g_main_scene_props.slots[0].model, nullptr);
  set_match_random_state(4242);
  create_onlookers();
  EXPECT_EQ(g_main_scene_props.slots[0].model, nullptr) << "released first";
  EXPECT_EQ(match_random_state(), 4242u);
  for (int i = 0; i < kOnlookers; ++i) EXPECT_EQ(onlooker(i).model, nullptr);
  step_onlookers();
}

// The motions loop for ever: each clip runs to its end frame (or its end)
// and goes back, the loop count rising without end.
TEST_F(Onlookers, TheMotionsLoopForEver) {
  g_scene_props.entries[8].setup = build_onlooker;
  const std::vector<std::uint8_t> stored = writers::demo_team_flag_clips(writers::DemoContext{});
  void* block = unpack_block(stored.data(), stored.size(), 1, nullptr, 0);
  ASSERT_NE(block, nullptr);
  const std::uint32_t size = packed_block_output_size(stored.data(), stored.size());
  ASSERT_TRUE(resource_table_fixup(2, block, size));
  g_resource_slots.slots[2].block = block;
  g_resource_slots.slots[2].block_size = size;
  set_animation_time_scale(kModelFrameRate);
  set_view_direction(0.0f, 0.0f, 1.0f);
  create_onlookers();
  // The test data's motion records carry no clips of their own: each
  // onlooker plays a prop clip in their place.
  for (int i = 0; i < kOnlookers; ++i) {
    scene_model_start_slot_clip(onlooker(i).model, 0, 0.0f);
    ASSERT_GT(scene_model_clip_rate(onlooker(i).model), 0.0f);
  }
  for (int f = 0; f < 2000; ++f) step_onlookers();
  for (int i = 0; i < kOnlookers; ++i) EXPECT_GT(onlooker(i).loops, 1) << onlooker(i).motion;
}

}  // namespace
