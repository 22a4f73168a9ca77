#include "graphics/renderer/render_camera.h"

#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"

using namespace plat;

namespace {

struct CameraMatrices {
  D3DXMATRIX view, console_projection, device_projection, view_console_projection, view_device_projection;
};
CameraMatrices g_camera;

D3DXMATRIX diag(float a, float b, float c, float d) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, a, b, c);
  m.m[3][3] = d;
  return m;
}

D3DXMATRIX from(const D3DMATRIX& m) {
  D3DXMATRIX out;
  static_cast<D3DMATRIX&>(out) = m;
  return out;
}

void recompute() {
  ScreenValues& s = g_screen;
  if (s.near_clip == 0.0f) s.near_clip = 1.0f;
  if (s.far_clip < s.near_clip + 1.0f) s.far_clip = s.near_clip + 1.0f;
  const float w = static_cast<float>(s.viewport[2] > 0 ? s.viewport[2] : 1);
  const float h = static_cast<float>(s.viewport[3] > 0 ? s.viewport[3] : 1);
  const float d = s.projection_distance;
  CameraMatrices& c = g_camera;
  if (s.projection_override) {
    c.console_projection = from(s.override_matrix[0]);
    c.device_projection = from(s.override_matrix[0]);
  } else {
    make_console_projection(&c.console_projection, d, static_cast<float>(s.screen_width) / w,
                            static_cast<float>(s.screen_height) / h, 2048.0f, 2048.0f, s.depth_range[0],
                            s.depth_range[1], s.near_clip, s.far_clip);
    D3DXMATRIX p, scale = diag(2.0f / w, -2.0f / h, 1.0f, 1.0f);
    make_console_projection(&p, d, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, s.near_clip, s.far_clip);
    D3DXMatrixMultiply(&c.device_projection, &p, &scale);
  }
  c.view = from(s.view_matrix);
  if (Direct3DDevice8* dev = get_d3d_device()) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    dev->SetTransform(D3DTS_PROJECTION, &c.device_projection);
    dev->SetTransform(D3DTS_VIEW, &c.view);
    dev->SetTransform(D3DTS_WORLD, &identity);
  }
  D3DXMATRIX axis = diag(1.0f / s.axis_scale[0], 1.0f / s.axis_scale[1], 1.0f / s.axis_scale[2], 1.0f);
  D3DXMATRIX scaled;
  D3DXMatrixMultiply(&scaled, &axis, &c.console_projection);
  c.console_projection = scaled;
  D3DXMatrixMultiply(&c.view_console_projection, &c.view, &c.console_projection);
  D3DXMatrixMultiply(&c.view_device_projection, &c.view, &c.device_projection);
}

}  // namespace

void make_console_projection(D3DXMATRIX* out, float d, float sx, float sy, float ox, float oy, float a, float b,
                             float near_clip, float far_clip) {
  D3DXMATRIX A, B;
  for (auto& row : A.m)
    for (float& v : row) v = 0.0f;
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

const D3DXMATRIX& view_matrix() {
  recompute();
  return g_camera.view;
}
const D3DXMATRIX& console_projection() {
  recompute();
  return g_camera.console_projection;
}
const D3DXMATRIX& device_projection() {
  recompute();
  return g_camera.device_projection;
}
const D3DXMATRIX& view_console_projection() {
  recompute();
  return g_camera.view_console_projection;
}
const D3DXMATRIX& view_device_projection() {
  recompute();
  return g_camera.view_device_projection;
}
