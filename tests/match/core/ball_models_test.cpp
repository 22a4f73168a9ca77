#include <gtest/gtest.h>

#include <vector>

#include "filesys/load_queue.h"
#include "filesys/load_queue_local.h"
#include "graphics/characters/model_instance.h"
#include "match/core/ball.h"
#include "match/core/ball_models.h"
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

}  // namespace
