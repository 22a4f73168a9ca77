// The scene shots' aim points, goal-line test and zoom.
#include "presentation/camera_points.h"

#include <gtest/gtest.h>

#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"

namespace {

TEST(CameraPoints, AimHeightFollowsTheEyeAndTheGoalLineIsTested) {
  kvtest::reset_match_world();
  g_ball.m.x = 500.0f;
  g_ball.m.z = -40.0f;
  struct Case {
    float eye, height;
  };
  // Up to 300 high: 300 up; higher: -(eye) - 600 but at least 250 up.
  for (const Case& c : {Case{-100.0f, -300.0f}, Case{-300.0f, -300.0f}, Case{-320.0f, -280.0f}, Case{-340.0f, -260.0f},
                        Case{-1000.0f, -250.0f}}) {
    SCOPED_TRACE(c.eye);
    float out[3];
    ball_target_point(c.eye, out);
    EXPECT_FLOAT_EQ(out[0], 500.0f);
    EXPECT_FLOAT_EQ(out[1], c.height);
    EXPECT_FLOAT_EQ(out[2], -40.0f);
  }
  MatchPlayer& p = g_match_players.slots[7];
  p.x = -900.0f;
  p.z = 120.0f;
  float out[3];
  player_target_point(&p, -100.0f, out);
  EXPECT_FLOAT_EQ(out[0], -900.0f);
  EXPECT_FLOAT_EQ(out[2], 120.0f);
  for (float x : {13465.0f, -13465.0f}) {
    g_ball.m.x = x;
    EXPECT_EQ(ball_past_goal_line(), 0) << x;
    g_ball.m.x = x * 1.001f;
    EXPECT_EQ(ball_past_goal_line(), 1) << x;
  }
  kvtest::reset_match_world();
}

TEST(CameraPoints, ZoomSetsProjectionAndClipPlanes) {
  reset_camera();
  // A level view 5600 long: 5600 x 0.2 x 20 / 11.2 = 2000.
  set_camera_eye(0.0f, 0.0f, -5600.0f);
  set_camera_target(0.0f, 0.0f, 0.0f);
  apply_camera_zoom(20.0f);
  EXPECT_FLOAT_EQ(get_projection_distance(), 2000.0f);
  EXPECT_NEAR(g_view.params.near_clip, 10.0f + 90.0f * 0.6f, 0.001f);
  EXPECT_FLOAT_EQ(g_view.params.far_clip, 15000.0f);
  // Looking steeply down: the far plane comes in; too wide a view is held
  // at 3000 and the eye pulled back along the view.
  set_camera_eye(0.0f, -5600.0f, -5600.0f);
  apply_camera_zoom(40.0f);
  EXPECT_FLOAT_EQ(get_projection_distance(), 3000.0f);
  const float slope = 0.70710678f;
  EXPECT_NEAR(g_view.params.far_clip, 15000.0f - 5000.0f * (slope - 0.2f) * 1.25f, 0.5f);
  EXPECT_LT(get_camera_eye_y(), -5600.0f);
  reset_camera();
}

}  // namespace
