// The fixed-spot shots the match asks for (the restart cut-scene, the
// close-ups of the restart reactions): the scene camera kind runs the match
// camera from the spot, looking at the player, with the shot's distance,
// flags and limits.
#include <gtest/gtest.h>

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

// Each shot places the eye on its spot and frames its player (the upper
// body inside the picture); the scene camera kind leaves the shot with the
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
    const std::int16_t* s = fixed_camera_spot(c.spot);
    const plat::D3DXVECTOR4 eye = get_camera_eye();
    EXPECT_NEAR(eye.x, s[0], 1.0f);
    EXPECT_NEAR(eye.y, s[1], 1.0f);
    EXPECT_NEAR(eye.z, s[2], 1.0f);
    const cameratest::ScreenPoint chest = project(p.x, -250.0f, p.z);
    EXPECT_GT(chest.depth, 0.0f);
    EXPECT_LE(std::fabs(chest.x), 1.0f);
    EXPECT_LE(std::fabs(chest.y), 1.0f);
    set_camera_kind(0);
    EXPECT_EQ(camera_flags(), 0u) << "leaving the scene kind resets the camera";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FixedSpotShots, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
