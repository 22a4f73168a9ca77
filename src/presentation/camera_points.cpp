/*
 * Works out where a scene shot looks and how strongly it zooms. The aim points take x and z from
 * the ball or a player and their height from the eye, while the zoom reads the live view and
 * writes projection, clip planes and sometimes the eye back to it.
 */
#include "presentation/camera_points.h"

#include <algorithm>

#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"

namespace {

constexpr float kEyeLift = 600.0f;
constexpr float kHighEye = -300.0f;
constexpr float kLowestTarget = -250.0f;
constexpr float kNearestProjection = 500.0f, kFarthestProjection = 3000.0f;
constexpr float kPullBack = 33600.0f * 5.0f;
constexpr float kSteepView = 0.2f;

float target_height(float eye_height) {
  // Between eye heights -300 and -350 the target rises or falls against the eye: -320 gives -280.
  // From -350 upwards it stays at -250.
  return eye_height < kHighEye ? std::min(-eye_height - kEyeLift, kLowestTarget) : kHighEye;
}

}  // namespace

int ball_past_goal_line() { return g_ball.m.x > kGoalLineX || g_ball.m.x < -kGoalLineX ? 1 : 0; }

void ball_target_point(float eye_height, float out[3]) {
  out[0] = g_ball.m.x;
  out[1] = target_height(eye_height);
  out[2] = g_ball.m.z;
}

void player_target_point(const MatchPlayer* player, float eye_height, float out[3]) {
  if (!player) return ball_target_point(eye_height, out);
  out[0] = player->x;
  out[1] = target_height(eye_height);
  out[2] = player->z;
}

void apply_camera_zoom(float view) {
  // Must run before the distance and direction are read.
  update_view_direction();
  const float distance = get_view_distance();
  const plat::D3DXVECTOR4 direction = get_view_direction();
  float projection = distance * 0.2f * view / 11.2f;
  if (projection > kFarthestProjection && view != 0.0f) {
    // View 20 pulls the eye back by 8400.
    const float back = kPullBack / view;
    const plat::D3DXVECTOR4 eye = get_camera_eye();
    set_camera_eye(eye.x - direction.x * back, eye.y - direction.y * back, eye.z - direction.z * back);
  }
  projection = std::clamp(projection, kNearestProjection, kFarthestProjection);
  set_projection_distance(projection);
  const float e = (projection - kNearestProjection) * 0.0004f;
  const float d = direction.y > kSteepView ? (direction.y - kSteepView) * 1.25f : 0.0f;
  // Projection 2000 gives e = 0.6 and a near plane of 64. A view straight down gives d = 1 and
  // brings the far plane in to 10000.
  set_clip_planes(10.0f + 90.0f * e, 15000.0f - 5000.0f * d);
}
