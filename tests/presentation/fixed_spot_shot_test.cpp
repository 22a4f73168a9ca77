// The fixed-spot shots the match asks for (the restart cut-scene, the
// close-ups of the restart reactions): the scene camera kind runs the match
// camera from the spot, looking at the player, with the shot's distance,
// flags and limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "camera_fixture.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/harness/rate_cases.h"
#include "presentation/restart_shots.h"

namespace {

using cameratest::project;

class FixedSpotShots : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    cameratest::reset_cameras();
    kvtest::reset_match_world(7, GetParam().fps_kind);
  }
  void TearDown() override { set_camera_kind_callback(nullptr); }
};

// Each shot places the camera on its spot and frames its player; the scene camera kind leaves the shot with the
// camera reset.
TEST_P(FixedSpotShots, TheCameraStandsOnTheSpotAndFramesThePlayer) {
  struct Case {
    std::uint8_t spot, subject, flags, bands;
    std::uint16_t cleared_limits;
    float zoom, distance, x, z;
  };
  const Case cases[] = {
      {19, 15, 3, 4, 0, 0.1f, 1500.0f, 9000.0f, -5000.0f},   // the cut-scene, far touch line
      {18, 7, 1, 4, 4, 0.8f, 1999.0f, 13300.0f, 8500.0f},    // the corner taker, high opposite
      {12, 9, 3, 3, 4, 0.2f, 900.0f, -9000.0f, 2000.0f},     // a close-up from behind the goal
      {4, 20, 3, 4, 4, 0.2f, 650.0f, -3000.0f, -1500.0f},    // a close-up from the main stand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("spot " + std::to_string(c.spot));
    MatchPlayer& p = kvtest::place_player(c.subject, c.x, c.z);
    set_camera_kind(15);
    ASSERT_EQ(get_camera_kind(), 15);
    FixedSpotShot shot;
    shot.subject = c.subject;
    shot.spot = c.spot;
    shot.flags = c.flags;
    shot.depth_band_mode = c.bands;
    shot.cleared_limits = c.cleared_limits;
    shot.zoom = c.zoom;
    shot.view_distance = c.distance;
    start_fixed_spot_shot(shot);
    EXPECT_EQ(g_match_camera.spot_index, c.spot);
    EXPECT_EQ(camera_subject0(), c.subject);
    EXPECT_EQ(camera_flags() & 0xFFu, c.flags);
    EXPECT_TRUE(camera_flags() & kCamFixedSpot);
    EXPECT_FLOAT_EQ(camera_view_distance(), c.distance);
    EXPECT_EQ(g_match_camera.limit_flags & c.cleared_limits, 0);
    EXPECT_FLOAT_EQ(g_match_camera.response_time[kAxisX], c.zoom);
    for (int i = 0; i < 30; ++i) update_scene_camera();
    // The camera stands on the spot; its zoom may carry the eye forward
    // along the line of sight, never off it.
    const std::int16_t* s = fixed_camera_spot(c.spot);
    const CamVec key = get_path_eye_key(0);
    EXPECT_FLOAT_EQ(key.x, s[0]);
    EXPECT_FLOAT_EQ(key.y, s[1]);
    EXPECT_FLOAT_EQ(key.z, s[2]);
    const plat::D3DXVECTOR4 eye = get_camera_eye(), target = get_camera_target();
    const float sx = target.x - s[0], sz = target.z - s[2], ex = target.x - eye.x, ez = target.z - eye.z;
    const float cross = (sx * ez - sz * ex) / (std::hypot(sx, sz) * std::hypot(ex, ez));
    EXPECT_NEAR(cross, 0.0f, 0.01f) << "the eye on the line from the spot";
    EXPECT_GT(sx * ex + sz * ez, 0.0f);
    // Some of the figure (feet to head) inside the picture, in front of the
    // eye: the close shots frame part of him.
    float best = 1e9f;
    for (float h = 0.0f; h >= -350.0f; h -= 25.0f) {
      const cameratest::ScreenPoint sp = project(p.x, h, p.z);
      if (sp.depth > 0.0f) best = std::min(best, std::max(std::fabs(sp.x), std::fabs(sp.y)));
    }
    EXPECT_LE(best, 1.0f);
    set_camera_kind(0);
    EXPECT_EQ(camera_flags(), 0u) << "leaving the scene kind resets the camera";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FixedSpotShots, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
