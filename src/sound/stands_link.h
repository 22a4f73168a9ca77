// The stands animation link and the stadium part visibility: two per-frame
// operations that tie the stadium model to the match. The first turns the
// crowd mood into the poses of the four animated crowd groups and into the
// stadium's flash, banner and flag effects; the second hides the pieces of
// the stadium model that stand between the camera and the pitch. Both are
// pure functions of their inputs (stands_frame_for, stadium_parts_for); the
// per-frame operations hand the results to the stadium through the hooks
// that the stadium installs.
#pragma once

#include <cstdint>

constexpr int kStadiumPartRows = 27;
constexpr int kCrowdGroups = 4;

// What the stands do this frame.
struct StandsFrame {
  std::uint8_t pose_a = 0;  // pose class 0..6 of groups 0 and 1
  std::uint8_t pose_b = 0;  // of groups 2 and 3
  std::int32_t state_a = 0;  // crowd group state of groups 0 and 1
  std::int32_t state_b = 0;
  std::int32_t flash_level = 0;  // 0 off
  std::uint8_t banner[2] = {};
  std::uint8_t side_flags[2] = {};
  std::int32_t environment_mode = -1;  // -1 left as it is
  std::uint8_t cap_stage = 0;         // the effect's stage is capped at 7
  std::uint8_t crowd_shadow = 0;
  std::int32_t draw_key = 58;
};

StandsFrame stands_frame_for(std::int32_t mood, std::int32_t camera_kind, std::int32_t pause_phase);
// Pose class to crowd group state.
std::int32_t crowd_group_state_of_pose(int pose);

struct StadiumPartRow {
  std::uint8_t visible = 1;
  std::uint32_t dropped = 0;  // sub-parts switched off, bit per sub-part
  std::uint8_t flag0 = 0;
};

struct StadiumParts {
  StadiumPartRow rows[kStadiumPartRows];
  std::uint8_t module64 = 1;
  std::uint8_t shadow_pass = 1;
  std::int32_t result = -1;
};

// The camera and stadium terms the visibility reads.
struct StadiumCameraInputs {
  std::int32_t kind = 0;
  std::uint32_t flags = 0;
  std::int32_t preset = 0;  // match camera preset p
  std::int32_t mode = 0;    // match camera mode
  std::int32_t scene_sub_kind = 0;
  std::uint32_t camera_part_flags = 0;
  std::uint32_t kind_part_flags = 0;
  std::uint8_t scene_camera_active = 0;
  float eye_x = 0.0f, eye_y = 0.0f, eye_z = 0.0f;
  float target_x = 0.0f, target_z = 0.0f;
  float dx = 0.0f, dy = 0.0f, dz = 0.0f;
  float pitch = 0.0f, heading = 0.0f;
  std::int32_t environment_value_a = 0;
  std::uint8_t environment_flag_b = 0;
  std::uint8_t default_flag0[kStadiumPartRows] = {};
};

StadiumParts stadium_parts_for(const StadiumCameraInputs& in);

// The stadium's side of the link; a hook not installed is skipped.
struct StandsHooks {
  void (*reset_crowd_groups)();
  void (*request_crowd_group_state)(int group, int state);
  void (*step_crowd_groups)();
  void (*apply_stands_frame)(const StandsFrame& frame);
  // Fills the camera inputs; false while the stadium effects are suspended.
  bool (*camera_inputs)(StadiumCameraInputs& in);
  void (*apply_stadium_parts)(const StadiumParts& parts, bool reset_part_counter);
  std::int32_t (*camera_kind)();
  std::int32_t (*stadium_kind)();
  void (*set_group_bits)(int group, int repeat_bits);
};
StandsHooks& stands_hooks();

// Lifetime: per match (start_crowd_animation).
struct StandsLinkState {
  std::uint8_t stopped = 0;
  std::int32_t last_result = -1;
};
extern StandsLinkState g_stands_link;

void start_crowd_animation();
void stands_animation_frame();
void stadium_parts_frame();
void reset_stands_link();
