/*
 * Keeps one live camera and turns it into the view that drawing reads. Setters change eye, target,
 * angles, clip planes and band settings in g_view, whose cache bits tell which derived values
 * still match; the update functions recompute a value only when its bit is clear. Once a frame
 * snapshot_view_params limits the pitch, builds the matrix, copies the live record into the other
 * snapshot slot and hands it to the renderer. depth_band_update and the render getters then read
 * that copy. setup_projection is the second way in: a camera clip supplies the matrix itself and a
 * cache bit stops it from being rebuilt.
 */
#include "graphics/data/view_params.h"

#include <algorithm>
#include <cmath>

#include "graphics/data/camera_anim.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/depth_bands.h"
#include "platform/math_constants.h"

using plat::D3DXMATRIX;
using plat::D3DXVECTOR3;
using plat::D3DXVECTOR4;

ViewState g_view;
ViewSnapshots g_view_snapshots;

namespace {

// The look-at matrix takes its x axis from the cross product of a vertical up vector and the view
// direction, which vanishes at 90 degrees of pitch; stopping at 85 keeps it well defined.
constexpr float kPitchLimit = 1.4835299f;  // 85 degrees
constexpr float kRenderScale = 0.2f;       // game units to render units
constexpr float kGameScale = 5.0f;         // render units to game units
constexpr float kNoFollowDistance = 10000.0f;

ViewParams& vp() { return g_view.params; }

// An angle outside [-pi, pi] brought into it.
float wrap_angle(float r) {
  if (r >= -kPi && r <= kPi) return r;
  const float f = r / kTwoPi - std::floor(r / kTwoPi);
  return (f > 0.5f ? f - 1.0f : f) * kTwoPi;
}

// Until the first snapshot is taken, current is null and this yields slot 0 with its default
// values.
const ViewParams& snapshot() {
  return g_view_snapshots.current ? *g_view_snapshots.current : g_view_snapshots.copies[0];
}

}  // namespace

// --- matrix functions ---

D3DXMATRIX* matrix_invert_rigid(const D3DXMATRIX* in, D3DXMATRIX* out) {
  // Copying the input first allows in and out to be the same matrix, as matrix_look_at does.
  const D3DXMATRIX m = *in;
  D3DXMATRIX r{};
  // The transpose is the inverse only while the upper 3x3 is a pure rotation; a scaled matrix
  // would give a wrong result.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[j][i];
  // The new translation is the old one negated and turned by the inverse rotation, so r's upper
  // 3x3 has to be filled before this.
  for (int j = 0; j < 3; ++j)
    r.m[3][j] = -(m.m[3][0] * r.m[0][j] + m.m[3][1] * r.m[1][j] + m.m[3][2] * r.m[2][j]);
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
  r.m[3][3] = 1.0f;
  *out = r;
  return out;
}

// Builds the camera's own placement, with axes and eye as rows, then inverts it into a view
// matrix. The third argument is a direction, not a target point, and must not be parallel to up.
D3DXMATRIX* matrix_look_at(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* forward,
                           const D3DXVECTOR3* up) {
  D3DXVECTOR3 x, y, z;
  plat::D3DXVec3Cross(&x, up, forward);
  plat::D3DXVec3Normalize(&x, &x);
  plat::D3DXVec3Normalize(&z, forward);
  plat::D3DXVec3Cross(&y, &z, &x);
  D3DXMATRIX m{};
  const D3DXVECTOR3 rows[4] = {x, y, z, *eye};
  for (int i = 0; i < 4; ++i) {
    m.m[i][0] = rows[i].x;
    m.m[i][1] = rows[i].y;
    m.m[i][2] = rows[i].z;
  }
  m.m[3][3] = 1.0f;
  *out = m;
  return matrix_invert_rigid(out, out);
}

// --- life cycle ---

void reset_camera() {
  ViewParams& p = vp();
  p = ViewParams{};
  p.near_clip = 50.0f;
  p.far_clip = 16000.0f;
  p.projection_distance = 1430.0f;
  p.colour_scale = D3DXVECTOR4{1.0f, 1.0f, 1.0f, 0.0f};
  p.eye = D3DXVECTOR4{0.0f, -10000.0f, 5000.0f, 1.0f};
  p.target = D3DXVECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
  p.band_focus = 10.0f;
  p.band_near_offset = p.band_far_offset = 1000.0f;
  p.band_near_step = p.band_far_step = 1000.0f;
  g_view.cache = 0;
  // The registered pre-frame callback is kept, since only the parameters and cache are reset here.
  set_camera_roll(0.0f);
  g_view_snapshots.band_reset = 1;
}

void view_snapshot_reset() {
  g_view_snapshots = ViewSnapshots{};
  g_view_snapshots.enabled = 1;
}

void set_view_pre_frame_callback(void (*callback)()) { g_view.pre_frame = callback; }

void view_pre_frame() {
  // The callback runs before the cache is tested because it may move the camera or start using a
  // clip matrix, and the pitch limit must apply to the result.
  if (g_view.pre_frame) g_view.pre_frame();
  if (g_view.cache & kViewCacheMatrixSet) return;
  const float pitch = get_camera_pitch();
  if (pitch > kPitchLimit)
    set_camera_orientation(kPitchLimit, get_camera_yaw());
  else if (pitch < -kPitchLimit)
    set_camera_orientation(-kPitchLimit, get_camera_yaw());
}

void build_view_matrix() {
  if (g_view.cache & kViewCacheMatrixSet) return;
  update_view_direction();
  ViewParams& p = vp();
  // Game x is mirrored as well as scaled: an eye at (100, -50, 200) becomes (-20, -10, 40). The
  // direction needs the same mirroring but no scale.
  const D3DXVECTOR3 eye{p.eye.x * -kRenderScale, p.eye.y * kRenderScale, p.eye.z * kRenderScale};
  const D3DXVECTOR3 forward{-p.direction.x, p.direction.y, p.direction.z};
  const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
  D3DXMATRIX look, roll;
  matrix_look_at(&look, &eye, &forward, &up);
  plat::D3DXMatrixRotationZ(&roll, p.roll);
  // Roll is multiplied in after the look-at matrix, so it turns the picture about the view axis
  // and leaves eye and direction alone.
  plat::D3DXMatrixMultiply(&p.view_matrix, &look, &roll);
}

void apply_view_snapshot() {
  if (!g_view_snapshots.enabled) return;
  const ViewParams& s = snapshot();
  set_render_near_clip(s.near_clip);
  set_render_far_clip(s.far_clip);
  set_render_projection_distance(s.projection_distance);
  const float scale[4] = {s.colour_scale.x, s.colour_scale.y, s.colour_scale.z, s.colour_scale.w};
  set_axis_scale(scale);
  set_view_matrix(s.view_matrix);

  // The term a rises from 0 at pitch -pi / 2 to 40 at level, then to 90 at pi / 4, where it stays.
  // Level pitch with near clip 50 and projection distance 1430 gives a factor of 90 / 1430, about
  // 0.063.
  const float pitch = s.pitch;
  float a;
  if (pitch < 0.0f) {
    a = (pitch * 2.0f / kPi + 1.0f) * 40.0f;
  } else {
    const float b = pitch >= kPi / 4.0f ? 1.0f : pitch * 4.0f / kPi;
    a = (1.0f - b) * 40.0f + b * 90.0f;
  }
  g_view_snapshots.lod_distance_factor = (s.near_clip + a) / s.projection_distance;
}

// The order matters: the callback and pitch limit can still change the camera, so the matrix is
// built after them and the copy comes last. With snapshots disabled the live matrix is still
// built, but nothing is copied or applied.
void snapshot_view_params() {
  view_pre_frame();
  build_view_matrix();
  if (!g_view_snapshots.enabled) return;
  // The draw code reads pitch and direction from the copy: bring them up to
  // date before it is taken.
  update_view_pitch();
  update_view_yaw();
  // Writing to the slot not in use leaves the previous frame's copy intact until current is
  // switched.
  g_view_snapshots.index = 1 - g_view_snapshots.index;
  g_view_snapshots.copies[g_view_snapshots.index] = vp();
  g_view_snapshots.current = &g_view_snapshots.copies[g_view_snapshots.index];
  apply_view_snapshot();
}

void depth_band_update() {
  const ViewParams& s = snapshot();
  if (s.band_enable == 0) return;
  if (g_view_snapshots.band_reset) {
    bands_reset_range();
    g_view_snapshots.band_reset = 0;
  }
  // nn and nf are how many steps the near and far bands may spread, 0 to 2. Modes 0 to 8 count nf
  // down first, then nn, so mode 5 gives nf 0 and nn 1; larger modes act like 0.
  int nf, nn;
  switch (s.band_mode) {
    case 1: nf = 1, nn = 2; break;
    case 2: nf = 0, nn = 2; break;
    case 3: nf = 2, nn = 1; break;
    case 4: nf = 1, nn = 1; break;
    case 5: nf = 0, nn = 1; break;
    case 6: nf = 2, nn = 0; break;
    case 7: nf = 1, nn = 0; break;
    case 8: nf = 0, nn = 0; break;
    default: nf = 2, nn = 2; break;
  }
  // Focus, offsets and steps are game units and get scaled, while the clip planes are used as they
  // are. Clamping relies on near not exceeding far, which set_clip_planes ensures.
  const float g = std::clamp(s.band_focus * kRenderScale, s.near_clip, s.far_clip);
  float l = std::max(s.near_clip, g - s.band_near_offset * kRenderScale);
  float o = l;
  // With focus 5000, offsets and steps 1000 and wide clip planes, g is 1000 and bands 0, 1 and 2
  // lie at 800, 600 and 400. An index past nn repeats the last depth, so nn 1 puts band 2 at 600
  // too.
  for (int i = 0; i <= 2; ++i) {
    if (i <= nn) o = std::max(s.near_clip, l - i * s.band_near_step * kRenderScale);
    set_depth_band(i, o);
  }
  const float v = std::min(s.far_clip, g + s.band_far_offset * kRenderScale);
  l = v;
  // Far bands use negative indices. In the same example -1 lies at 1200 and -2 at 1400, or both at
  // 1200 when nf is below 2.
  for (int j = 1; j <= 2; ++j) {
    if (j <= nf) l = std::min(s.far_clip, v + (j - 1) * s.band_far_step * kRenderScale);
    set_depth_band(-j, l);
  }
  bands_run();
}

// --- setters ---

void set_clip_planes(float near_clip, float far_clip) {
  // Near is raised first because the minimum gap of 100 is measured from it: (0.5, 50) is stored
  // as (1, 101).
  if (near_clip < 1.0f) near_clip = 1.0f;
  if (far_clip - near_clip < 100.0f) far_clip = near_clip + 100.0f;
  vp().near_clip = near_clip;
  vp().far_clip = far_clip;
}

void set_projection_distance(float d) { vp().projection_distance = d < 200.0f ? 200.0f : d; }
float get_projection_distance() { return vp().projection_distance; }

void set_camera_eye(float x, float y, float z) { set_camera_eye_vec(D3DXVECTOR4{x, y, z, 1.0f}); }
void set_camera_eye_vec(const D3DXVECTOR4& v) {
  vp().eye = D3DXVECTOR4{v.x, v.y, v.z, 1.0f};
  // Clearing the whole cache also drops a clip's matrix, so the next build works from eye and
  // target again.
  g_view.cache = 0;
}
void set_camera_target(float x, float y, float z) { set_camera_target_vec(D3DXVECTOR4{x, y, z, 1.0f}); }
void set_camera_target_vec(const D3DXVECTOR4& v) {
  vp().target = D3DXVECTOR4{v.x, v.y, v.z, 1.0f};
  g_view.cache = 0;
}

void set_view_direction(float x, float y, float z) {
  // The distance must be measured from the old eye and target before the target is replaced, so
  // that turning the camera keeps it. The direction is stored unnormalized; pass a unit vector.
  update_view_direction();
  ViewParams& p = vp();
  const float d = p.distance;
  p.direction = D3DXVECTOR4{x, y, z, 0.0f};
  g_view.cache = kViewCacheDirection;
  p.target = D3DXVECTOR4{p.eye.x + d * x, p.eye.y + d * y, p.eye.z + d * z, 1.0f};
}

void set_camera_orientation(float pitch, float yaw) {
  pitch = std::clamp(pitch, -kPi / 2.0f, kPi / 2.0f);
  yaw = wrap_angle(yaw);
  vp().pitch = pitch;
  vp().yaw = yaw;
  D3DXMATRIX rx, ry, m;
  plat::D3DXMatrixRotationX(&rx, pitch);
  plat::D3DXMatrixRotationY(&ry, yaw);
  plat::D3DXMatrixMultiply(&m, &rx, &ry);
  // The third row is the view direction (cos pitch sin yaw, -sin pitch, cos pitch cos yaw), so
  // positive pitch looks up, toward negative y.
  set_view_direction(m.m[2][0], m.m[2][1], m.m[2][2]);
  // Set only now, because set_view_direction leaves just the direction bit standing.
  g_view.cache |= kViewCachePitch | kViewCacheYaw;
}

void set_camera_roll(float r) {
  vp().roll = wrap_angle(r);
  // Derived values don't depend on roll, so their bits stay; only a clip's matrix has to give way
  // to a rebuilt one.
  g_view.cache &= ~kViewCacheMatrixSet;
}

void set_band_enable(std::uint32_t n) { vp().band_enable = n; }
void set_band_focus(float d) { vp().band_focus = d; }
void set_band_offsets(float near_offset, float far_offset) {
  vp().band_near_offset = std::max(near_offset, 0.0f);
  vp().band_far_offset = std::max(far_offset, 0.0f);
}
void set_band_steps(float near_step, float far_step) {
  vp().band_near_step = std::max(near_step, 0.0f);
  vp().band_far_step = std::max(far_step, 0.0f);
}
void set_depth_band_mode(std::uint32_t n) { vp().band_mode = n; }

// --- derived values ---

void update_view_direction() {
  if (g_view.cache & kViewCacheDirection) return;
  ViewParams& p = vp();
  const float dx = p.target.x - p.eye.x, dy = p.target.y - p.eye.y, dz = p.target.z - p.eye.z;
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (len > 0.0f) {
    p.distance = len;
    p.direction = D3DXVECTOR4{dx / len, dy / len, dz / len, 0.0f};
  } else {
    // Eye and target coincide, so a forward direction and a default distance stand in and no
    // division by zero occurs.
    p.distance = 10000.0f;
    p.direction = D3DXVECTOR4{0.0f, 0.0f, 1.0f, 0.0f};
  }
  g_view.cache |= kViewCacheDirection;
}

void update_view_pitch() {
  if (g_view.cache & kViewCachePitch) return;
  update_view_direction();
  ViewParams& p = vp();
  // The limits are handled apart because asin is undefined beyond 1, which rounding can reach.
  if (p.direction.y >= 1.0f)
    p.pitch = -kPi / 2.0f;
  else if (p.direction.y <= -1.0f)
    p.pitch = kPi / 2.0f;
  else
    p.pitch = std::asin(-p.direction.y);
  g_view.cache |= kViewCachePitch;
}

void update_view_yaw() {
  if (g_view.cache & kViewCacheYaw) return;
  update_view_direction();
  ViewParams& p = vp();
  // Looking straight up or down has no heading, so yaw is taken as 0.
  p.yaw = (p.direction.x == 0.0f && p.direction.z == 0.0f) ? 0.0f : std::atan2(p.direction.x, p.direction.z);
  g_view.cache |= kViewCacheYaw;
}

// --- getters ---

D3DXVECTOR4 get_camera_eye() { return vp().eye; }
float get_camera_eye_x() { return vp().eye.x; }
float get_camera_eye_y() { return vp().eye.y; }
float get_camera_eye_z() { return vp().eye.z; }
D3DXVECTOR4 get_camera_target() { return vp().target; }
float get_camera_target_x() { return vp().target.x; }
float get_camera_target_y() { return vp().target.y; }
float get_camera_target_z() { return vp().target.z; }
D3DXVECTOR4 get_view_direction() {
  update_view_direction();
  return vp().direction;
}
float get_view_direction_x() { return get_view_direction().x; }
float get_view_direction_y() { return get_view_direction().y; }
float get_view_direction_z() { return get_view_direction().z; }
float get_view_distance() {
  update_view_direction();
  return vp().distance;
}
float get_camera_pitch() {
  update_view_pitch();
  return vp().pitch;
}
float get_camera_yaw() {
  update_view_yaw();
  return vp().yaw;
}
float get_camera_roll() { return vp().roll; }
// Returns the matrix last built or set by a clip; unlike the direction and angle getters it brings
// nothing up to date.
D3DXMATRIX get_view_matrix() { return vp().view_matrix; }

D3DXVECTOR4 get_render_eye() { return snapshot().eye; }
float get_render_eye_x() { return snapshot().eye.x; }
float get_render_eye_y() { return snapshot().eye.y; }
float get_render_eye_z() { return snapshot().eye.z; }
D3DXVECTOR4 get_render_view_dir() { return snapshot().direction; }
float get_render_view_dir_x() { return snapshot().direction.x; }
float get_render_view_dir_z() { return snapshot().direction.z; }
float get_render_pitch() { return snapshot().pitch; }
float get_render_projection_distance() { return snapshot().projection_distance; }
D3DXMATRIX get_render_view_matrix() { return snapshot().view_matrix; }
float get_lod_distance_factor() { return g_view_snapshots.lod_distance_factor; }

// --- camera clips ---

void camera_anim_start(CameraAnim* anim, const AnimData& clip) {
  camera_anim_init(anim);
  anim->speed = 0.0f;
  camera_anim_set(anim, clip, 0.0f);
}

float camera_clip_duration(const AnimData& clip) { return anim_duration(clip); }

void setup_projection(CameraAnim* anim, const D3DXMATRIX* extra, float scale, float time, int loop, int follow,
                      std::uint32_t skip) {
  // Without a clip the live camera stays as it was.
  if (!anim->clip) return;
  camera_anim_seek(anim, time);
  camera_anim_update(anim, loop);
  if (!(skip & 1)) set_clip_planes(anim->near_clip, anim->far_clip);
  // A field of view of pi / 2 gives a distance of 320; wide angles stop at 200, the same floor as
  // set_projection_distance.
  if (!(skip & 2)) vp().projection_distance = std::max(320.0f / std::tan(anim->fov / 2.0f), 200.0f);
  if (!(skip & 4))
    vp().colour_scale = D3DXVECTOR4{anim->colour[0], anim->colour[1], anim->colour[2], anim->colour[3]};

  D3DXMATRIX turn, m;
  plat::D3DXMatrixRotationY(&turn, kPi);
  plat::D3DXMatrixMultiply(&m, &anim->matrix, &turn);
  if (extra) {
    const D3DXMATRIX t = m;
    plat::D3DXMatrixMultiply(&m, &t, extra);
  }
  // Only the translation is scaled; scaling the axes would distort the view matrix and the
  // direction read from it.
  m.m[3][0] *= scale;
  m.m[3][1] *= scale;
  m.m[3][2] *= scale;

  float d = kNoFollowDistance;
  if (follow) {
    // Both the matrix and the distance must come from the live camera before its eye and target
    // are overwritten below.
    build_view_matrix();
    const D3DXMATRIX t = m;
    plat::D3DXMatrixMultiply(&m, &t, &vp().view_matrix);
    d = get_view_distance();
  }
  ViewParams& p = vp();
  p.eye = D3DXVECTOR4{m.m[3][0] * -kGameScale, m.m[3][1] * kGameScale, m.m[3][2] * kGameScale, 1.0f};
  // The target goes along the matrix's third row, with x mirrored back, at the live distance when
  // following and 10000 units otherwise.
  p.target = D3DXVECTOR4{p.eye.x + d * -m.m[2][0], p.eye.y + d * m.m[2][1], p.eye.z + d * m.m[2][2], 1.0f};
  g_view.cache = 0;
  p.view_matrix = m;
  // Direction and angles will be derived afresh from the new eye and target, while this bit keeps
  // build_view_matrix and the pitch limit off the clip's matrix until a camera setter clears it.
  g_view.cache |= kViewCacheMatrixSet;
}

void reset_view_state() {
  g_view = ViewState{};
}
