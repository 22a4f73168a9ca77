// The match camera: the automatic broadcast camera of the match and of most
// scene shots.
//
// One record, MatchCamera, holds what the camera looks at (two subject
// lists: framing and heading), how it is locked, which pitch limits apply,
// the camera path or fixed spot that places the eye, the response settings
// and the state of the smoothing filters. match_camera_frame runs once per
// logic frame while the scene camera dispatcher asks for it:
//   1. eye, target, projection distance and roll are read from the view;
//   2. the camera path places the eye (and the target without framing);
//   3. orient_and_frame_camera turns the camera toward its subjects and keeps
//      the target inside the pitch limits (camera_framing.cpp);
//   4. update_camera moves the look-at point across the screen with a
//      velocity profile that reaches the target's screen position within the
//      response time of each axis (pan, tilt, distance) (camera_update.cpp);
//   5. shake and offset are added, the near clip plane and the depth of field
//      follow from the distance, and the result goes back to the view.
// Units: game units (1/256 m, heights negative upward), time in base-rate
// units (60 a second at any frame rate).
#pragma once

#include <cstdint>

#include "graphics/data/anim_data.h"
#include "graphics/data/camera_anim.h"
#include "platform/d3dx8.h"

using CamVec = plat::D3DXVECTOR4;

// Subjects: 0..22 the MatchPlayer slot (0 the referee), 23 the ball, 24 the
// fixed point, 25 the current target (also what an unused list position
// reads as).
inline constexpr int kSubjectBall = 23;
inline constexpr int kSubjectFixedPoint = 24;
inline constexpr int kSubjectTarget = 25;
inline constexpr int kCameraSubjects = 26;

// Lock flags.
inline constexpr std::uint8_t kLockFraming = 1;
inline constexpr std::uint8_t kLockHeading = 2;
inline constexpr std::uint8_t kLockFixedFromLimits = 4;
inline constexpr std::uint8_t kLockHeadingFixed = 8;

// camera_flags bits.
inline constexpr std::uint32_t kCamSpotZoom = 0x001;
inline constexpr std::uint32_t kCamDepthOfField = 0x002;
inline constexpr std::uint32_t kCamKeepFocus = 0x004;
inline constexpr std::uint32_t kCamSpotNearFixed = 0x008;
inline constexpr std::uint32_t kCamAnimProjection = 0x100;
inline constexpr std::uint32_t kCamProjectionSetting = 0x200;
inline constexpr std::uint32_t kCamFixedSpot = 0x400;
inline constexpr std::uint32_t kCamPathRan = 0x800;
inline constexpr std::uint32_t kCamNearView = 0x1000;

// Limit flags.
inline constexpr std::uint16_t kLimitGround = 1;
inline constexpr std::uint16_t kLimitHeightSmooth = 2;
inline constexpr std::uint16_t kLimitCorners = 4;
inline constexpr std::uint16_t kLimitNearGoalLine = 8;
inline constexpr std::uint16_t kLimitFarGoalLine = 16;
inline constexpr std::uint16_t kLimitNearTouchLine = 32;
inline constexpr std::uint16_t kLimitFarTouchLine = 64;

inline constexpr float kCameraScreenDistance = 1375.0f;  // 512 x 384 view, half-width 256
inline constexpr int kFixedCameraSpots = 29;

// A subject's geometry for framing.
struct SubjectRecord {
  CamVec lower;  // w: the margin below
  CamVec upper;  // w: the margin above
  float radius = 0.0f;
  float spare[3] = {};
};

struct WindowFilter {
  float out = 0.0f, sum = 0.0f, base_sum = 0.0f;
  std::uint16_t count = 0, previous_count = 0, flags = 0;
  float max = 0.0f, min = 0.0f, previous_max = 0.0f, previous_min = 0.0f;
  float previous_out = 0.0f;
};

struct HeightSmoother {
  float out = 0.0f, running_sum = 0.0f;
  std::uint16_t count = 0, flags = 0;
  float swing_sum = 0.0f, swing_samples = 0.0f;
  float last_swing_sum = 0.0f, last_swing_samples = 0.0f;
  float swing_start_sum = 0.0f, swing_start_count = 0.0f;
  float max = 0.0f, min = 0.0f;
  float last_change = 0.0f, last_value = 0.0f;
  std::uint16_t still_count = 0;
  float last_output = 0.0f;
};

// A path's data: key path bytes (20-byte keys) or a camera animation.
using CameraPathData = AnimData;

struct CameraPath {
  std::uint8_t kind = 0;  // bits 0..3 key count - 1 or 4 animation; bit 6, bit 7
  std::uint8_t state = 0;  // 0 off, 1 hold, 2 running
  std::uint8_t end_action = 0;
  std::uint8_t mirror = 0;  // bit 0 mirror z, bit 1 mirror x, bit 2 backwards
  CamVec target_keys[4], eye_keys[4];
  float projection_keys[4] = {};
  float key_times[4] = {};
  float focus_keys[4] = {};
  float focus_spread = 0.0f;
  float roll = 0.0f;
  CameraAnim anim[2];
  float elapsed = 0.0f, duration = 0.0f;
  CameraPathData chain[5];
  float chain_end[5] = {};
  std::uint8_t chain_count = 0, chain_current = 0;
};

// Axis indices of the response stage.
enum CameraAxis : int { kAxisX = 0, kAxisY = 1, kAxisD = 2 };

// The path bank: a shot table (first path, path count; shot n reads entry
// n - 1) over a list of camera animations.
struct CameraPathBank {
  const std::uint8_t (*shots)[2] = nullptr;
  int shot_count = 0;
  const CameraPathData* paths = nullptr;
  int path_count = 0;
};

// Lifetime: the whole program; reset_match_camera clears all but the two
// banks.
struct MatchCamera {
  std::uint16_t spot_index = 0;
  std::uint8_t lock_flags = 0;
  std::uint32_t camera_flags = 0;
  std::uint16_t limit_flags = 0;
  std::uint8_t subjects[2][2] = {};
  std::uint8_t subject_count[2] = {};
  std::uint16_t framing_state = 0;
  std::uint32_t extra_subjects = 0;
  float extra_radius = 0.0f;
  float extra_weight = 0.0f;
  std::uint32_t previous_subject_set = 0;
  SubjectRecord fixed_point;
  CamVec heading_point;
  std::uint16_t heading = 0;
  // Framing working values (camera space).
  SubjectRecord frame_record, extra_record;
  float frame_spread[2] = {}, extra_spread[2] = {};
  float frame_blend = 1.0f;
  CamVec subject_view[kCameraSubjects];
  std::uint8_t offset_mode = 0;
  CamVec offset;
  float elapsed = 0.0f;
  CameraPath path;
  // Response stage, per axis.
  float error[3] = {}, target_motion[3] = {}, velocity[3] = {}, displacement[3] = {};
  WindowFilter filter[4];  // A, B on the target motion x, y; C, D on the velocity x, y
  HeightSmoother height_smoother;
  float last_depth = 1.0f;
  std::uint8_t frame_counter = 0;
  float response_time[3] = {}, hold_time[3] = {}, edge_weight[3] = {};
  float current_time[3] = {};
  std::uint16_t fast_aim[3] = {};
  // Shake.
  std::uint8_t shake_step = 0;
  float shake_amplitude = 0.0f, shake_speed = 0.31f;
  std::uint8_t shake_roll = 0;
  float shake_a[2] = {}, shake_b[2] = {};
  float shake_t = 0.0f, shake_t_step = 0.0f;
  float shake_cubic[2][4] = {};
  float shake_out[2] = {};
  // View distance.
  float view_distance = 0.0f;
  float min_projection = 444.0f;
  float view_width = 0.0f;
  float focus_distance = 0.0f, focus_spread = 2.0f;
  float ground_distance = 0.0f;
  std::uint32_t dof_mode = 0;
  // View basis rows: forward, right, up, eye (w: eye-to-target distance).
  CamVec basis[4], saved_basis[4];
  CamVec target_delta, previous_target, smoothed_target, previous_eye;
  float margins[4] = {};  // left, bottom, right, top
  CamVec target, eye;
  float roll = 0.0f;  // degrees
  float projection_distance = 0.0f;
  CameraAnim anim;
  float anim_time = 0.0f;
  // Limit smoothing counters: x/z, height, corner z.
  std::uint8_t limit_counter[3] = {};
  bool first_frame = false;  // a shot's first frame (limit counters start at 40)
  // Kept by the reset.
  const CameraPathData* anim_bank[2] = {};
  int anim_bank_size[2] = {};
  const CameraPathBank* path_bank = nullptr;
  std::uint8_t view_type = 0;
};
extern MatchCamera g_match_camera;

// ---- Record, subjects and flags ----
void reset_match_camera();
void reset_camera_cut();
void camera_cut_refresh();
void set_camera_mode(int subject);
void set_camera_subject(int subject, int list);
void set_camera_subject_at(int index, int subject, int list);
void set_camera_subject_both(int index, int subject);
int camera_subject0();
int camera_subject(int list, int index);  // 25 beyond the count
void set_camera_lock(std::uint8_t flags);
std::uint8_t camera_lock_flags();
void set_extra_subjects(float radius, int selection);
void set_extra_subject_weight(float w);
void set_camera_fixed_subject(float x, float y, float z);
void set_camera_anchor(float x, float y, float z);
void set_camera_anchor_render(float x, float y, float z);
void set_camera_heading(float radians);
CamVec camera_origin();
void set_camera_flags(std::uint32_t low);
void add_camera_flags(std::uint32_t bits);
void clear_camera_flags(std::uint32_t bits);
std::uint32_t camera_flags();
void clear_camera_limits(std::uint16_t bits);
void set_camera_anim_projection(int on);
void set_camera_anim_bank(int row, const CameraPathData* table, int count);
const CameraPathData* camera_anim_bank_entry(int row, int column);
void set_camera_path_bank(const CameraPathBank* bank);
void start_camera_anim(int n);
int camera_view_type();
// The subject record of a subject (players, ball, fixed point, target).
SubjectRecord subject_record(int subject);
// The world position of a subject used for the view positions.
CamVec subject_position(int subject);
bool subject_visible(int subject);

// ---- Frame update and response smoothing ----
int match_camera_frame();
void update_camera();
void reset_camera_filters();
void build_view_basis(CamVec* basis, const CamVec& target, const CamVec& eye);
CamVec world_to_camera(const CamVec* basis, const CamVec& p);
CamVec camera_to_world(const CamVec* basis, const CamVec& p);
void finish_camera_frame();
float ground_view_distance();
struct MotionProfile {
  float t1 = 0.0f, vm = 0.0f, time = 0.0f;
};
MotionProfile solve_motion_profile(float time, float vs, float ve, float dist, float dt);
// Returns the remaining time; velocity and displacement in-out.
float step_motion_profile(float time, float* velocity, float* displacement, float vs, float ve, float dist, float dt);
float window_filter_step(WindowFilter* f, float v, float response);
float height_smoother_step(HeightSmoother* s, float v, float rate, float dead_band);

// ---- Response, view distance, fixed spots, shake and offset ----
void set_camera_response(float x);
void set_camera_response_x(float time, float hold, float weight);
void set_camera_response_y(float time, float hold, float weight);
void set_camera_response_d(float time, float hold, float weight);
void set_camera_view_distance(float a);
void set_camera_projection_target(float p);
float camera_view_distance();
float camera_view_width();
void update_view_width(float distance);
void start_fixed_camera(int n);
const std::int16_t* fixed_camera_spot(int n);  // x, y, z; null outside 0..28
void set_camera_shake(float amplitude);
void set_camera_shake_ex(float amplitude, float speed, int roll_factor);
void set_camera_offset_mode(int mode);
void set_camera_offset(float x, float y, float z);
void apply_camera_shake();

// ---- Paths and splines ----
void start_camera_shot(std::uint8_t lock, int kind, const CameraPathData& data, int mirror, float duration);
void start_camera_shot_default(int kind, const CameraPathData& data, int mirror, float duration);
void start_bank_shot(std::uint8_t lock, int n);
void start_camera_path(int kind, const CameraPathData& data);
void append_camera_path(const CameraPathData& data);
float load_key_path(int kind, const CameraPathData& data);
void set_path_duration(float t);
float path_duration();
float path_elapsed();
void set_path_mirror(int bits);
int get_path_mirror();
void set_path_eye_key(int i, float x, float y, float z);
CamVec get_path_eye_key(int i);
void set_path_target_key(int i, float x, float y, float z);
int step_camera_path();
CamVec spline3_path_eval(const CamVec* keys, int n, float x);
void spline2_path_eval(const float (*pairs)[2], int n, float x, float out[2]);
void bezier_coeffs(const float p0[2], const float p1[2], const float p2[2], const float p3[2], float out[2][4]);
float cubic_arc_length(const float cubic[2][4], int m);
// Returns minus the determinant (0 for parallel lines); t along ab, s along cd.
float line_intersection_2d(const float a[2], const float b[2], const float c[2], const float d[2], float* t, float* s);

// ---- Framing and pitch limits ----
void init_subject_framing();
void update_extra_subjects();
CamVec frame_subjects(float* margins);
void limit_camera_target(CamVec* target, float w);
int pitch_edges_visible();
void orient_and_frame_camera(bool path_ran);

// ---- Depth of field ----
int find_focus_subjects(float* near_depth, float* far_depth);
void update_depth_of_field(float f, float p, float c);
// The values last handed to the view's depth bands (tests).
struct DepthOfFieldOut {
  float focus = 0.0f, c1 = 0.0f, b1 = 0.0f, c2 = 0.0f, b2 = 0.0f;
  float levels[4] = {};  // bands -1, -2, 1, 2
};
extern DepthOfFieldOut g_dof_out;

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_depth_of_field_out();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_match_camera_record();
