// The match view camera: open play seen from one of thirteen user views
// (side views 0-5 and 8, stadium views 6 and 7 with a fixed eye, end views
// 9-11 behind a goal, 12 behind the controlled player). Each frame a new
// camera pair (eye, target) is computed from the old one: it follows the
// ball or the player on it, leads toward the goal being attacked, follows a
// ball in flight to its landing point and frames restarts. New values are
// blended from the old as (W x old + value) / (W + 1), or snapped.
#pragma once

#include <cstdint>

#include "platform/d3dx8.h"

struct ViewCameraPair {
  plat::D3DXVECTOR4 eye, target;
};

// Framing sub-modes (kept by the ball code beside its claim countdown).
inline constexpr int kFramingFollow = 0;
inline constexpr int kFramingFlight = 1;
inline constexpr int kFramingRestart = 3;
inline constexpr int kViewTypes = 13;

// The view camera's state between frames. Lifetime: the whole program;
// reset_view_camera_state (tests) clears it.
struct ViewCameraState {
  bool snap = false;          // the next step does not smooth
  bool pause_flag = false;    // set by the pause and result flow
  // Stadium views 6 and 7.
  std::uint8_t stadium_state = 0;
  std::int32_t stadium_frames = 0;
  std::uint8_t stadium_spot = 0, stadium_spot_last = 0;
  // View 12.
  std::int32_t follow_heading = 0;
  std::uint8_t follow_subject = 255;
  float last_ball[2] = {};
  // Opening zoom.
  std::int32_t zoom_count = 0;
  float zoom_goal = 1430.0f;
};
extern ViewCameraState g_view_camera;
void reset_view_camera_state();

int view_framing();
void set_view_framing(int framing);
std::int32_t claim_countdown();

void view_camera_step(ViewCameraPair* pair);
void apply_view_camera();
void refresh_saved_pair();
bool smoothing_allowed();
void stadium_view_reset(int spot);
int stadium_view_spot();
int stadium_view_state();

// Kinds 1, 6 and 10.
void opening_zoom_step();
void restart_follow_step();
void snap_restart_framing();

// The lead of a view type (0 for view 12).
int view_lead(int view_type);
