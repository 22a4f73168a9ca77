// Shared set-up of the camera tests: a clean match world (the match
// harness), the live view at its defaults, the camera records cleared and
// the dispatcher installed as the kind-change callback; and a projection of
// world points onto the screen through the live view.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/harness/match_harness.h"
#include "presentation/camera_kinds.h"
#include "presentation/hud_requests.h"
#include "presentation/match_camera.h"
#include "presentation/presentation.h"
#include "presentation/view_camera.h"

namespace cameratest {

inline void reset_cameras() {
  kvtest::reset_match_world();
  reset_camera();
  reset_scene_camera_state();
  reset_view_camera_state();
  g_match_camera = MatchCamera{};
  reset_match_camera();
  reset_hud_request();
  set_camera_kind_callback(change_camera_kind);
}

// Where a world point lands on the screen of the live view: x and y in
// half-screen units (-1..1 is the 512 x 384 picture), z the depth.
struct ScreenPoint {
  float x, y, depth;
};
inline ScreenPoint project(float wx, float wy, float wz) {
  CamVec basis[4];
  const plat::D3DXVECTOR4 e = get_camera_eye(), t = get_camera_target();
  CamVec eye, target, p;
  eye.x = e.x, eye.y = e.y, eye.z = e.z, eye.w = 1.0f;
  target.x = t.x, target.y = t.y, target.z = t.z, target.w = 1.0f;
  build_view_basis(basis, target, eye);
  p.x = wx, p.y = wy, p.z = wz, p.w = 1.0f;
  const CamVec c = world_to_camera(basis, p);
  const float P = get_projection_distance();
  const float depth = std::max(c.z, 1.0f);
  return {c.x * P / (depth * 256.0f), c.y * P / (depth * 192.0f), c.z};
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_cameras(); }
  void TearDown() override { set_camera_kind_callback(nullptr); }
};

}  // namespace cameratest
