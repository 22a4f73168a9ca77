#include <gtest/gtest.h>

#include <vector>

#include "filesys/load_queue.h"
#include "filesys/load_queue_local.h"
#include "graphics/characters/model_instance.h"
#include "match/core/ball.h"
#include "match/core/ball_models.h"
#include "match/core/match_frame.h"
#include "match/harness/match_harness.h"

namespace {

class BallModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    reset_ball_models();
    init_load_queue(-1);  // requests wait in the queue: no file source
  }
  void TearDown() override {
    reset_ball_models();
    reset_model_lists();
    // Back to the match tests' queue that takes no requests.
    for (LoadList3& list : g_load_queue.lists) list = LoadList3{};
  }
  static bool in_list(int list, const ModelInstance* m) {
    for (const ModelInstance* p = g_model_draw.lists[list]; p; p = p->next)
      if (p == m) return true;
    return false;
  }
};

TEST_F(BallModelsTest, ADesignIsLoadedOnce) {
  set_ball_model_files({0x20001, 0x20002});
  set_ball_kind(3);
  EXPECT_EQ(load_ball_model(), nullptr);
  EXPECT_EQ(g_ball_models.loaded_kind, 3);
  EXPECT_EQ(load_finished(0x20001), 0);
  EXPECT_EQ(load_finished(0x20002), 0);
  cancel_all_loads();
  ASSERT_EQ(loads_idle(), 1);
  EXPECT_EQ(load_ball_model(), nullptr);  // on its way: no second load
  EXPECT_EQ(loads_idle(), 1);
  // A block that is no model is refused; the design is then loaded again.
  std::vector<std::uint8_t> junk(200, 0x5a);
  ball_mesh_loaded(junk.data(), static_cast<std::uint32_t>(junk.size()));
  EXPECT_EQ(g_ball_models.mesh, nullptr);
  load_ball_model();
  EXPECT_EQ(loads_idle(), 0);
  cancel_all_loads();
  // A new design frees the old one and loads.
  set_ball_kind(4);
  load_ball_model();
  EXPECT_EQ(g_ball_models.loaded_kind, 4);
  EXPECT_EQ(loads_idle(), 0);
  cancel_all_loads();
  // A texture block that is no image is refused.
  ball_texture_loaded(junk.data(), static_cast<std::uint32_t>(junk.size()));
  EXPECT_EQ(g_ball_models.texture, nullptr);
  ball_texture_loaded(junk.data(), 10);
  EXPECT_EQ(g_ball_models.texture, nullptr);
}

TEST_F(BallModelsTest, ModelsAreMadeOnceAndLinkedToTheBall) {
  ModelInstance* ball = create_ball_models();
  ASSERT_NE(ball, nullptr);
  ModelInstance* under = g_ball_models.under;
  ASSERT_NE(under, nullptr);
  EXPECT_TRUE(in_list(1, ball));
  EXPECT_TRUE(in_list(0, under));
  EXPECT_EQ(ball->mesh_count, 1);
  EXPECT_EQ(ball->meshes[0].visible, 1) << "ready to be drawn";
  EXPECT_EQ(under->meshes[0].visible, 1);
  EXPECT_EQ(ball->extra_count, 2);
  EXPECT_EQ(g_ball.model_slot, 0);
  EXPECT_EQ(g_ball.marker_model_slot, 1);
  EXPECT_EQ(create_ball_models(), ball);
  EXPECT_EQ(g_ball_models.under, under);
  destroy_ball_models();
  EXPECT_EQ(g_ball_models.ball, nullptr);
  EXPECT_EQ(g_ball_models.under, nullptr);
  EXPECT_EQ(g_model_draw.lists[0], nullptr);
  EXPECT_EQ(g_model_draw.lists[1], nullptr);
  EXPECT_EQ(g_ball.model_slot, kNoModelSlot);
  EXPECT_EQ(g_ball.marker_model_slot, kNoModelSlot);
  // Loading another design while the models exist takes them down first.
  create_ball_models();
  set_ball_kind(7);
  load_ball_model();
  EXPECT_EQ(g_ball_models.ball, nullptr);
  EXPECT_EQ(g_model_draw.lists[1], nullptr);
}

// The draw hook puts the ball model where the ball is (render space: x
// mirrored, a fifth of pitch units), turned by the ball's spin, and shows
// the marker only at a focus point.
TEST_F(BallModelsTest, TheDrawHookPlacesTheModelsWhereTheBallIs) {
  ModelInstance* ball = create_ball_models();
  ASSERT_NE(ball, nullptr);
  ModelInstance* marker = g_ball_models.under;
  ASSERT_NE(marker, nullptr);
  set_model_pose_enabled(1);
  g_ball.m.x = 1280.0f;
  g_ball.m.y = -30.0f;
  g_ball.m.z = -640.0f;
  spin_ball_model(g_ball.model_orientation, 0, 0x4000, 2000);
  g_ball_play.focus_point_x = kNoPoint;
  place_ball_model();
  EXPECT_FLOAT_EQ(ball->position[0], -256.0f);
  EXPECT_FLOAT_EQ(ball->position[1], -6.0f);
  EXPECT_FLOAT_EQ(ball->position[2], -128.0f);
  EXPECT_EQ(ball->quaternion_mode, 1);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ball->quaternion[i], g_ball.model_orientation[i]);
  EXPECT_NE(ball->quaternion[3], 1.0f) << "the spin turned it";
  EXPECT_EQ(marker->enabled, 0) << "no focus point: no marker";
  g_ball_play.focus_point_x = 500;
  g_ball_play.focus_point_z = 250;
  place_ball_model();
  EXPECT_EQ(marker->enabled, 1);
  EXPECT_FLOAT_EQ(marker->position[0], -100.0f);
  EXPECT_FLOAT_EQ(marker->position[2], 50.0f);
  // With posing off the hook leaves the models alone.
  set_model_pose_enabled(0);
  g_ball.m.x = 0.0f;
  place_ball_model();
  EXPECT_FLOAT_EQ(ball->position[0], -256.0f);
}

}  // namespace
