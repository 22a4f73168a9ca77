// View parameters: the single live camera and its per-frame snapshots.
//
// Logic (match presentation, menus, scenes) moves the live ViewParams at any
// time. Derived values (direction and distance, pitch, yaw) are computed
// lazily: every setter of eye or target clears the ViewCache bits and the
// getters bring what they read up to date. At the frame's first drawing step
// `snapshot_view_params` builds the view matrix and copies the record into
// one of two snapshots; the renderer, the level-of-detail choice and the
// draw code read that snapshot, so the live record may change while the
// frame is drawn. Eye and target are game units (y negative upward); the
// view matrix works in render units (x times -0.2, y and z times 0.2).
#pragma once

#include <cstdint>

#include "platform/d3dx8.h"

struct CameraAnim;
struct AnimData;

struct ViewParams {
  float near_clip = 0.0f;
  float far_clip = 0.0f;
  float projection_distance = 0.0f;
  plat::D3DXVECTOR4 colour_scale;
  plat::D3DXVECTOR4 eye;
  plat::D3DXVECTOR4 target;
  float distance = 0.0f;
  plat::D3DXVECTOR4 direction;
  float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
  plat::D3DXMATRIX view_matrix{};
  std::uint32_t band_enable = 0;
  float band_focus = 0.0f;
  float band_near_offset = 0.0f, band_far_offset = 0.0f;
  float band_near_step = 0.0f, band_far_step = 0.0f;
  std::uint32_t band_mode = 0;
};

// Validity bits of the derived values.
inline constexpr std::uint32_t kViewCacheDirection = 1;
inline constexpr std::uint32_t kViewCachePitch = 2;
inline constexpr std::uint32_t kViewCacheYaw = 4;
inline constexpr std::uint32_t kViewCacheMatrixSet = 8;  // view matrix set from a camera clip

// The live camera. Reset: reset_camera (start-up, match camera resets, mode
// set-ups).
struct ViewState {
  ViewParams params;
  std::uint32_t cache = 0;
  void (*pre_frame)() = nullptr;  // registered pre-frame callback
};
extern ViewState g_view;

// The two frame snapshots. Reset: view_snapshot_reset (start-up).
struct ViewSnapshots {
  ViewParams copies[2];
  int index = 0;
  const ViewParams* current = nullptr;
  int enabled = 0;
  int band_reset = 0;
  float lod_distance_factor = 0.0f;
};
extern ViewSnapshots g_view_snapshots;

// Life cycle and frame steps.
void reset_camera();
void view_snapshot_reset();
void view_pre_frame();
void build_view_matrix();
void apply_view_snapshot();
void snapshot_view_params();
void depth_band_update();
void set_view_pre_frame_callback(void (*callback)());

// Setters.
void set_clip_planes(float near_clip, float far_clip);
void set_projection_distance(float d);
float get_projection_distance();
void set_camera_eye(float x, float y, float z);
void set_camera_eye_vec(const plat::D3DXVECTOR4& v);
void set_camera_target(float x, float y, float z);
void set_camera_target_vec(const plat::D3DXVECTOR4& v);
void set_view_direction(float x, float y, float z);
void set_camera_orientation(float pitch, float yaw);
void set_camera_roll(float r);
void set_band_enable(std::uint32_t n);
void set_band_focus(float d);
void set_band_offsets(float near_offset, float far_offset);
void set_band_steps(float near_step, float far_step);
void set_depth_band_mode(std::uint32_t n);

// Derived values.
void update_view_direction();
void update_view_pitch();
void update_view_yaw();

// Getters of the live camera.
plat::D3DXVECTOR4 get_camera_eye();
float get_camera_eye_x();
float get_camera_eye_y();
float get_camera_eye_z();
plat::D3DXVECTOR4 get_camera_target();
float get_camera_target_x();
float get_camera_target_y();
float get_camera_target_z();
plat::D3DXVECTOR4 get_view_direction();
float get_view_direction_x();
float get_view_direction_y();
float get_view_direction_z();
float get_view_distance();
float get_camera_pitch();
float get_camera_yaw();
float get_camera_roll();
plat::D3DXMATRIX get_view_matrix();

// Getters of the frame snapshot.
plat::D3DXVECTOR4 get_render_eye();
float get_render_eye_x();
float get_render_eye_y();
float get_render_eye_z();
plat::D3DXVECTOR4 get_render_view_dir();
float get_render_view_dir_x();
float get_render_view_dir_z();
float get_render_pitch();
float get_render_projection_distance();
plat::D3DXMATRIX get_render_view_matrix();
float get_lod_distance_factor();

// Camera clips.
void camera_anim_start(CameraAnim* anim, const AnimData& clip);
float camera_clip_duration(const AnimData& clip);
// Skip bits: 1 clip planes, 2 projection distance, 4 colour scale.
void setup_projection(CameraAnim* anim, const plat::D3DXMATRIX* extra, float scale, float time, int loop, int follow,
                      std::uint32_t skip);

// Matrix functions.
plat::D3DXMATRIX* matrix_invert_rigid(const plat::D3DXMATRIX* in, plat::D3DXMATRIX* out);
plat::D3DXMATRIX* matrix_look_at(plat::D3DXMATRIX* out, const plat::D3DXVECTOR3* eye,
                                 const plat::D3DXVECTOR3* forward, const plat::D3DXVECTOR3* up);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_view_state();
