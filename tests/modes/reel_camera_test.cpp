// The cameras of the replay reel: the tour camera's shot choice from the
// reel seed, its eased move along a shot with the eye and target following,
// and the pair camera beside one figure looking at another.
#include "modes/replay_reel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/memory_area.h"
#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "platform/byte_order.h"
#include "presentation/replay_playback.h"

namespace {

class ReelCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    kvtest::reset_match_world();
    reset_reel_camera();
    reset_replay_playback();
    clear_replay_ring();
  }
  void TearDown() override {
    start_replay_reel(0, nullptr, 0, nullptr);
    kvtest::reset_match_world();
  }
  // The 16-bit field of a ring frame.
  static void set_frame_field(int frame, std::uint32_t field, std::int16_t value) {
    plat::store_u16_le(replay_ring() + kReplayFrameBytes * static_cast<std::uint32_t>(frame) + field,
                       static_cast<std::uint16_t>(value));
  }
};

TEST_F(ReelCameraTest, ShotsFollowTheSeededCyclesAndTheClipsKind) {
  g_reel_camera.seeded = 1;
  g_reel_camera.seed = 9;
  reset_tour_camera();
  EXPECT_EQ(g_reel_camera.seed, 10u) << "after the first draw the seed counts reel starts";
  struct Case {
    int kind, player;
    int shot, target_kind;
  };
  // Seed 10: the six-shot cycle 0, 3, 4, 1, 2, 5 from position 4, the
  // four-shot cycle 0, 3, 1, 2 from position 2.
  const Case cases[] = {{0, 5, 2, 2}, {0, 5, 5, 2}, {4, 5, 1, 1}, {4, 5, 2, 1}, {4, 5, 0, 1}, {1, 5, 6, 0},
                        {2, 7, 7, 1}, {3, 22, 8, 2}, {2, 0, 0, 2}, {3, 23, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.player);
    choose_tour_shot(c.kind, c.player);
    EXPECT_EQ(g_reel_camera.shot, c.shot);
    EXPECT_EQ(g_reel_camera.target_kind, c.target_kind);
  }
  g_reel_camera.seed = 9999;
  reset_tour_camera();
  EXPECT_EQ(g_reel_camera.seed, 0u);
}

TEST_F(ReelCameraTest, TourShotEasesAlongItsPathAndTheTargetFreezesPastTheGoalLine) {
  g_replay_reel.end = 10;
  g_match_players.state.replay_control.current_frame = 0;
  set_frame_field(10, 840, 1);  // the side flag: eye x as in the table
  choose_tour_shot(0, 0);
  g_reel_camera.shot = 0;
  g_ball.m.x = 100.0f;
  g_ball.m.y = -20.0f;
  g_ball.m.z = 50.0f;
  tour_camera_frame();
  // p = 6 of q = 80: l = 0.075, eased 1 - 0.925^2. (The zoom then pulls
  // the camera's eye back along the view: the shot's eye is kept.)
  const float l = 1.0f - 0.925f * 0.925f;
  const float* eye = g_reel_camera.eye;
  EXPECT_NEAR(eye[0], 13000.0f + l * (7000.0f - 13000.0f), 0.01f);
  EXPECT_NEAR(eye[2], 9500.0f + l * (9000.0f - 9500.0f), 0.01f);
  EXPECT_FLOAT_EQ(get_projection_distance(), 3000.0f);
  EXPECT_NEAR(g_reel_camera.view, 50.0f + l * (20.0f - 50.0f), 0.001f);
  EXPECT_FLOAT_EQ(get_camera_target_x(), 100.0f);
  EXPECT_FLOAT_EQ(get_camera_target_y(), -250.0f) << "the ball's spot at least 250 up";
  // The next frame: the eye goes 5 % of the way to the new point.
  const float eye_x = eye[0];
  tour_camera_frame();
  const float l2 = 1.0f - (1.0f - 12.0f / 80.0f) * (1.0f - 12.0f / 80.0f);
  EXPECT_NEAR(eye[0], eye_x + 0.05f * (13000.0f + l2 * -6000.0f - eye_x), 0.01f);
  // Past the goal line the target stays where it was.
  const float target_x = get_camera_target_x();
  g_ball.m.x = 14000.0f;
  tour_camera_frame();
  EXPECT_FLOAT_EQ(get_camera_target_x(), target_x);

  // Side flag 0 mirrors the eye in x.
  set_frame_field(10, 840, 0);
  g_ball.m.x = 0.0f;
  choose_tour_shot(0, 0);
  g_reel_camera.shot = 0;
  tour_camera_frame();
  EXPECT_NEAR(eye[0], -(13000.0f + l * -6000.0f), 0.01f);
}

TEST_F(ReelCameraTest, PairCameraBesideTheFirstLooksAtTheSecond) {
  ReplayClipEntry clip;
  clip.players[0] = 3;
  clip.players[1] = 30;  // none: the ball stands in
  clip.distance = 600;
  clip.angle = 0;
  start_replay_reel(0, &clip, 1, nullptr);
  g_replay_reel.distance = 600;
  g_match_players.slots[3].x = 1000.0f;
  g_match_players.slots[3].z = -500.0f;
  g_ball.m.x = 2000.0f;
  g_ball.m.y = -20.0f;
  g_ball.m.z = 300.0f;
  set_camera_target(0.0f, -400.0f, 0.0f);
  pair_camera_frame();
  // Angle 0 + a quarter turn: the eye 600 along x from the first figure.
  EXPECT_NEAR(get_camera_eye_x(), 1600.0f, 0.01f);
  EXPECT_NEAR(get_camera_eye_z(), -500.0f, 0.01f);
  EXPECT_FLOAT_EQ(get_camera_eye_y(), -164.0f);
  EXPECT_FLOAT_EQ(get_camera_target_x(), 2000.0f);
  EXPECT_FLOAT_EQ(get_camera_target_z(), 300.0f);
  // The height eases from the last one: (-128 / 3 + 9 x -400) / 10.
  EXPECT_NEAR(get_camera_target_y(), (-128.0f / 3.0f - 3600.0f) / 10.0f, 0.01f);
  EXPECT_FLOAT_EQ(get_projection_distance(), 1127.5f);
}

}  // namespace
