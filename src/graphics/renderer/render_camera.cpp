/*
 * Derives the camera matrices lazily from g_screen and g_render_camera. The setters here store
 * values and mark g_screen dirty; the matrix getters go through current(), which runs recompute()
 * when that flag is set and returns a reference into g_render_camera. Code that reads the matrices
 * straight from g_render_camera skips that check and can see stale ones. The projection, shadow
 * and clamp helpers at the end work on their arguments alone.
 */
#include "graphics/renderer/render_camera.h"

#include <cmath>

#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/data/view_params.h"

using namespace plat;

RenderCamera g_render_camera;

namespace {

D3DXMATRIX zero_matrix() {
  D3DXMATRIX m;
  for (auto& row : m.m)
    for (float& v : row) v = 0.0f;
  return m;
}

D3DXMATRIX diag(float a, float b, float c, float d) {
  D3DXMATRIX m = zero_matrix();
  m.m[0][0] = a;
  m.m[1][1] = b;
  m.m[2][2] = c;
  m.m[3][3] = d;
  return m;
}

void recompute() {
  ScreenValues& s = g_screen;
  RenderCamera& r = g_render_camera;
  s.dirty = false;
  ++r.recomputes;
  // Both corrections are written back to g_screen and keep far above near, because the depth terms
  // below divide by f - n: near 0 and far 0 become 1 and 2.
  if (s.near_clip == 0.0f) s.near_clip = 1.0f;
  if (s.far_clip < s.near_clip + 1.0f) s.far_clip = s.near_clip + 1.0f;
  const float n = s.near_clip, f = s.far_clip;
  // Modes 1 and 2 overwrite the stored distance, so a later switch to mode 0 keeps the last one
  // derived. The angle is in radians: pi/2 gives tan(pi/4) = 1 and a distance of 320.
  if (s.projection_mode == 1) s.projection_distance = 320.0f / std::tan(r.fov_horizontal / 2.0f);
  if (s.projection_mode == 2) s.projection_distance = 240.0f / std::tan(r.fov_vertical / 2.0f);
  const float d = s.projection_distance;
  const float a = s.depth_range[0], b = s.depth_range[1];
  const float w = static_cast<float>(s.viewport[2]), h = static_cast<float>(s.viewport[3]);
  const float sw = static_cast<float>(s.screen_width), sh = static_cast<float>(s.screen_height);
  const float ox = r.screen_offset[0], oy = r.screen_offset[1];
  if (!s.projection_override) {
    make_console_projection(&r.console_projection, d, sw / w, sh / h, ox + 2048.0f, oy + 2048.0f, a, b, n, f);
    D3DXMATRIX p;
    make_console_projection(&p, d, 1.0f, 1.0f, ox, oy, 1.0f, 0.0f, n, f);
    // Turns pixel distances from the centre into clip units and flips y, since screen y grows
    // downwards: with w = 640, x = 320 becomes 1.
    D3DXMATRIX scale = diag(2.0f / w, -2.0f / h, 1.0f, 1.0f);
    D3DXMatrixMultiply(&r.device_projection, &p, &scale);
  } else {
    static_cast<D3DMATRIX&>(r.console_projection) = s.override_matrix[0];
    static_cast<D3DMATRIX&>(r.device_projection) = s.override_matrix[1];
  }
  if (Direct3DDevice8* dev = get_d3d_device()) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    dev->SetTransform(D3DTS_PROJECTION, &r.device_projection);
    dev->SetTransform(D3DTS_VIEW, &s.view_matrix);
    dev->SetTransform(D3DTS_WORLD, &identity);
  }
  // Applied after the device got its transforms, so the axis scale reaches the console projection
  // and its product with the view, not the device projection. No axis scale may be zero.
  D3DXMATRIX axis = diag(1.0f / s.axis_scale[0], 1.0f / s.axis_scale[1], 1.0f / s.axis_scale[2], 1.0f);
  D3DXMatrixMultiply(&r.console_projection, &axis, &r.console_projection);
  static_cast<D3DMATRIX&>(r.view) = s.view_matrix;
  if (r.row_scale)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r.view.m[i][j] *= r.row_scale_vector[i];
  D3DXMatrixMultiply(&r.view_console_projection, &r.view, &r.console_projection);
  D3DXMatrixMultiply(&r.view_device_projection, &r.view, &r.device_projection);
  const float vw = static_cast<float>(s.virtual_width), vh = static_cast<float>(s.virtual_height);
  r.culling_projection = zero_matrix();
  r.culling_projection.m[0][0] = 2.0f * d / vw;
  // The divisor is the virtual height corrected for the screen's shape; on a 640 x 480 screen it
  // is exactly vh.
  r.culling_projection.m[1][1] = 2.0f * d / (sw * 480.0f * vh / (sh * 640.0f));
  r.culling_projection.m[2][2] = (n + f) / (f - n);
  r.culling_projection.m[2][3] = 1.0f;
  r.culling_projection.m[3][2] = -2.0f * n * f / (f - n);
  r.screen = zero_matrix();
  r.screen.m[0][0] = vw / 2.0f;
  r.screen.m[1][1] = vh / 2.0f;
  r.screen.m[2][2] = (a - b) / 2.0f;
  r.screen.m[3][0] = ox + 2048.0f;
  r.screen.m[3][1] = oy + 2048.0f;
  r.screen.m[3][2] = (a + b) / 2.0f;
  r.screen.m[3][3] = 1.0f;
  // The inverse and the culling product start from the view without the row scale, unlike the two
  // products above.
  D3DXMATRIX unscaled;
  static_cast<D3DMATRIX&>(unscaled) = s.view_matrix;
  matrix_invert_rigid(&unscaled, &r.inverse_view);
  D3DXMatrixMultiply(&r.view_culling_projection, &unscaled, &r.culling_projection);
}

const D3DXMATRIX& current(const D3DXMATRIX& m) {
  if (g_screen.dirty) recompute();
  return m;
}

}  // namespace

void reset_render_camera() {
  g_render_camera = RenderCamera{};
  g_screen.dirty = true;
}

void set_projection_fov(int mode, float fov) {
  g_screen.projection_mode = mode;
  if (mode == 1) g_render_camera.fov_horizontal = fov;
  if (mode == 2) g_render_camera.fov_vertical = fov;
  g_screen.dirty = true;
}

void set_view_row_scale(const float* scale) {
  g_render_camera.row_scale = scale != nullptr;
  if (scale)
    for (int i = 0; i < 4; ++i) g_render_camera.row_scale_vector[i] = scale[i];
  g_screen.dirty = true;
}

const D3DXMATRIX& view_matrix() { return current(g_render_camera.view); }
const D3DXMATRIX& inverse_view_matrix() { return current(g_render_camera.inverse_view); }
const D3DXMATRIX& console_projection() { return current(g_render_camera.console_projection); }
const D3DXMATRIX& device_projection() { return current(g_render_camera.device_projection); }
const D3DXMATRIX& culling_projection() { return current(g_render_camera.culling_projection); }
const D3DXMATRIX& view_console_projection() { return current(g_render_camera.view_console_projection); }
const D3DXMATRIX& view_device_projection() { return current(g_render_camera.view_device_projection); }
const D3DXMATRIX& view_culling_projection() { return current(g_render_camera.view_culling_projection); }
const D3DXMATRIX& screen_matrix() { return current(g_render_camera.screen); }

void make_console_projection(D3DXMATRIX* out, float d, float sx, float sy, float ox, float oy, float a, float b,
                             float near_clip, float far_clip) {
  // A moves z into w and leaves 1 in z, so the divide by w yields 1/z, which B then scales and
  // shifts to meet b at near and a at far. With a = 1, b = 0, near 1 and far 2, the scale is -2
  // and the shift 2: z = 1 gives 0 and z = 2 gives 1.
  D3DXMATRIX A = zero_matrix(), B;
  A.m[0][0] = d;
  A.m[1][1] = d;
  A.m[2][3] = 1.0f;
  A.m[3][2] = 1.0f;
  D3DXMatrixIdentity(&B);
  B.m[0][0] = sx;
  B.m[1][1] = sy;
  B.m[2][2] = near_clip * (b - a) * far_clip / (far_clip - near_clip);
  B.m[3][0] = ox;
  B.m[3][1] = oy;
  B.m[3][2] = (a * far_clip - near_clip * b) / (far_clip - near_clip);
  D3DXMatrixMultiply(out, &A, &B);
}

void shadow_matrix(D3DXMATRIX* out, const float L[3], float nx, float ny, float nz, int point) {
  const float n[3] = {nx, ny, nz};
  D3DXMATRIX& M = *out;
  if (point == 0) {
    // Directional case: moves a point p along L onto the plane n.p = 1, as p - L * (n.p - 1) / s.
    // L must not be parallel to the plane, or s is zero.
    float s = L[0] * nx + L[1] * ny + L[2] * nz;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) M.m[i][j] = (i == j ? 1.0f : 0.0f) - n[i] * L[j] / s;
      M.m[i][3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j) M.m[3][j] = L[j] / s;
    M.m[3][3] = 1.0f;
    // With L and n both (0, 1, 0) the y column of the upper 3x3 vanishes; the tiny value keeps it
    // from being all zero.
    if (std::fabs(M.m[0][1]) < 1e-8f && std::fabs(M.m[1][1]) < 1e-8f && std::fabs(M.m[2][1]) < 1e-8f)
      M.m[1][1] = 1e-8f;
  } else {
    // Point case: L is a position and the plane is again n.p = 1. The resulting w is n.p - n.L, so
    // the caller has to divide by it; a point already on the plane comes back unchanged after
    // that.
    float v = 1.0f - (L[0] * nx + L[1] * ny + L[2] * nz);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) M.m[i][j] = n[i] * L[j] + (i == j ? v : 0.0f);
      M.m[i][3] = n[i];
    }
    for (int j = 0; j < 3; ++j) M.m[3][j] = -L[j];
    M.m[3][3] = v - 1.0f;
  }
}

// A NaN fails both comparisons and is returned as it is.
float clamp_float(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }
