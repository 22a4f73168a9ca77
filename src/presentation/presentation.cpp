#include "presentation/presentation.h"

namespace {
CameraKindCallback g_camera_kind_callback = nullptr;
}  // namespace

void set_camera_kind_callback(CameraKindCallback callback) { g_camera_kind_callback = callback; }
void clear_stadium_effects() {}
void clear_ball_trail() {}
void update_ball_trail() {}
void draw_ball_trail() {}
void stadium_effect_frame_update() {}
void stadium_effect_pass1() {}
void stadium_effect_pass2() {}
void stadium_effect_draw() {}
void set_stadium_effect_setting(int, int) {}

void matrix_rigid_inverse(const plat::D3DXMATRIX* m, plat::D3DXMATRIX* out) {
  plat::D3DXMATRIX r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = m->m[j][i];
    r.m[i][3] = 0.0f;
  }
  for (int j = 0; j < 3; ++j)
    r.m[3][j] = -(m->m[3][0] * r.m[0][j] + m->m[3][1] * r.m[1][j] + m->m[3][2] * r.m[2][j]);
  r.m[3][3] = 1.0f;
  *out = r;
}
