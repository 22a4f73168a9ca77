// The shoot-out's camera kinds: the kick view of kind 18 and the timed
// shots of kind 17.
#include "presentation/shootout_shots.h"

#include <gtest/gtest.h>

#include "graphics/data/view_params.h"
#include "match/core/match_frame.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "presentation/camera_kinds.h"
#include "presentation/match_camera.h"

namespace {

class ShootoutShots : public ::testing::Test {
 protected:
  // The camera, the frame counter and the rate are globals, so a test starts by clearing them. The
  // timing test calls this again between its two rates.
  void SetUp() override {
    reset_camera();
    g_match_camera = MatchCamera{};
    reset_match_camera();
    reset_scene_camera_state();
    reset_shootout_shots();
    g_sim_rate.sim_fps = 60;
    g_match_frame.frame_counter = 0;
  }
};

TEST_F(ShootoutShots, TheKickViewStandsBehindTheSpot) {
  g_scene_camera.kind = 18;
  update_scene_camera();
  // Eye and target share z = 0, so the view runs straight along x, with the target 5120 units
  // further toward -x.
  const plat::D3DXVECTOR4 eye = get_camera_eye(), target = get_camera_target();
  EXPECT_FLOAT_EQ(eye.x, -5529.0f);
  EXPECT_FLOAT_EQ(eye.y, -768.0f);
  EXPECT_FLOAT_EQ(eye.z, 0.0f);
  EXPECT_FLOAT_EQ(target.x, -10649.0f);
  EXPECT_FLOAT_EQ(target.y, -240.0f);
  EXPECT_FLOAT_EQ(target.z, 0.0f);
  EXPECT_EQ(g_scene_camera.step, 0) << "no kick yet: the fixed view stays";
}

TEST_F(ShootoutShots, TheWaitingShotsChangeAtFifteenAndThirtySeconds) {
  g_scene_camera.kind = 17;
  for (int fps : {60, 50}) {
    SCOPED_TRACE(fps);
    // The second rate needs the frame counter back at 0. The kind is set after the resets so that
    // they cannot clear it.
    SetUp();
    g_scene_camera.kind = 17;
    g_sim_rate.sim_fps = static_cast<std::uint8_t>(fps);
    update_scene_camera();
    EXPECT_EQ(g_scene_camera.step, 1);
    const int first = camera_subject0();
    EXPECT_TRUE(first == 1 || (first >= 8 && first <= 10)) << first;
    // Shots are timed in seconds: 15 s is frame 900 at 60 fps and frame 750 at 50. The accepted
    // subjects are the first shot's plus 11, so 1 gives 12 and 8..10 give 19..21.
    g_match_frame.frame_counter = static_cast<std::uint32_t>(15 * fps);
    update_scene_camera();
    const int second = camera_subject0();
    EXPECT_TRUE(second == 12 || (second >= 19 && second <= 21)) << second;
    g_match_frame.frame_counter = static_cast<std::uint32_t>(30 * fps);
    update_scene_camera();
    EXPECT_EQ(camera_subject0(), 25) << "the overview of the goal end";
  }
}

}  // namespace
