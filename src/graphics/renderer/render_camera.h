// Renderer camera and projection matrices.
//
// The camera values (projection distance, clip planes, screen, virtual
// screen and viewport sizes, depth range, view matrix, projection override)
// live in the screen values written by the device layer's setters, each of
// which marks them dirty. The first getter called afterwards recomputes
// every derived matrix at once and hands the device its projection, view
// and world transforms:
//   console projection  view space to console screen coordinates (centre
//                       2048 + offset), depth near -> b, far -> a
//   device projection   Direct3D clip space, depth near -> 0, far -> 1
//   culling projection  symmetric perspective with depth -1..1
// and their products with the view matrix, the inverse view matrix and the
// screen matrix. While the 3D clip rectangle sets a projection override,
// the console and device projections are the override matrix.
#pragma once

#include "platform/d3dx8.h"

// Derived matrices and the values the screen values do not hold. Reset:
// reset_render_camera (from reset_renderer_values, per session).
struct RenderCamera {
  float fov_horizontal = 0.0f, fov_vertical = 0.0f;  // projection modes 1 and 2
  float screen_offset[2] = {0, 0};
  bool row_scale = false;
  float row_scale_vector[4] = {1, 1, 1, 1};
  plat::D3DXMATRIX console_projection, device_projection, culling_projection, view, view_console_projection,
      view_device_projection, view_culling_projection, inverse_view, screen;
  int recomputes = 0;  // count of recomputations (tests)
};
extern RenderCamera g_render_camera;

void reset_render_camera();
// Projection modes: 0 uses the distance; 1 d := 320 / tan(fov / 2)
// horizontally; 2 d := 240 / tan(fov / 2) vertically.
void set_projection_fov(int mode, float fov);
void set_view_row_scale(const float* scale);  // null turns it off

const plat::D3DXMATRIX& view_matrix();
const plat::D3DXMATRIX& inverse_view_matrix();
const plat::D3DXMATRIX& console_projection();
const plat::D3DXMATRIX& device_projection();
const plat::D3DXMATRIX& culling_projection();
const plat::D3DXMATRIX& view_console_projection();
const plat::D3DXMATRIX& view_device_projection();
const plat::D3DXMATRIX& view_culling_projection();
const plat::D3DXMATRIX& screen_matrix();

void make_console_projection(plat::D3DXMATRIX* out, float d, float sx, float sy, float ox, float oy, float a, float b,
                             float near_clip, float far_clip);
void shadow_matrix(plat::D3DXMATRIX* out, const float light[3], float nx, float ny, float nz, int point);
float clamp_float(float x, float lo, float hi);
