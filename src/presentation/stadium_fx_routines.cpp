/*
 * Gives the effects their visibility tests, a screen scale, throwing points in the stands, a
 * particle step and a sorted insertion. The view tests share one path: points are scaled to render
 * units, transformed to clip space and compared with the absolute value of w. Nothing here keeps
 * state between calls, but several routines read the current camera, so their answers hold only
 * for the view set at that moment.
 */
#include "presentation/stadium_fx_routines.h"

#include <cmath>

#include "graphics/data/view_params.h"
#include "graphics/renderer/render_camera.h"
#include "presentation/stadium_areas.h"

namespace {

// The negative x mirrors the pitch axis, so directions taken from pitch units need their x negated
// as well.
constexpr float kPitchScale[3] = {-0.2f, 0.2f, 0.2f};
constexpr float kTwentiethScale[3] = {-20.0f, -20.0f, 20.0f};

int outcode(const plat::D3DXVECTOR4& p) {
  const float w = std::fabs(p.w);
  int bits = 0;
  if (p.x > w) bits |= 1;
  if (p.x < -w) bits |= 2;
  if (p.y > w) bits |= 4;
  if (p.y < -w) bits |= 8;
  if (p.z > w) bits |= 16;
  if (p.z < -w) bits |= 32;
  return bits;
}

// Row vector times matrix with an implied w of 1, so the translation sits in row 3.
plat::D3DXVECTOR4 transform(const plat::D3DXMATRIX& m, float x, float y, float z) {
  plat::D3DXVECTOR4 out;
  out.x = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
  out.y = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
  out.z = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
  out.w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
  return out;
}

}  // namespace

int point_outside_view(const plat::D3DXMATRIX& vp, const float p[3]) {
  const plat::D3DXVECTOR4 t = transform(vp, p[0], p[1], p[2]);
  const float w = std::fabs(t.w);
  // The comparisons are strict: a point exactly on a border counts as inside.
  return std::fabs(t.x) > w || std::fabs(t.y) > w || std::fabs(t.z) > w ? 1 : 0;
}

int box_outside_view(int unit, const float* box, int kind) {
  static const float kUnit[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
  const float* scale = kind == 0 ? kPitchScale : kind == 1 ? kTwentiethScale : nullptr;
  const plat::D3DXMATRIX& vp = view_culling_projection();
  // Starts with all bits set and is ANDed with each corner's outcode. A bit survives only if all
  // eight corners lie beyond the same plane, so a box that is outside but spans two planes is
  // still reported as visible.
  int shared = ~0;
  for (int i = 0; i < 8; ++i) {
    float p[3];
    for (int k = 0; k < 3; ++k) {
      // With `unit` set only the three centre floats of `box` are read.
      const float offset = unit ? kUnit[i][k] : box[3 + 3 * i + k];
      const float s = scale ? scale[k] : 1.0f;
      p[k] = (box[k] + offset) * s;
    }
    shared &= outcode(transform(vp, p[0], p[1], p[2]));
  }
  return shared != 0 ? 1 : 0;
}

int box_outside_view_pitch(const float centre[3], const float half[3]) {
  float box[27];
  for (int k = 0; k < 3; ++k) box[k] = centre[k];
  // The bits of i choose the signs: i = 5 (binary 101) gives +x, -y, +z.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) box[3 + 3 * i + k] = ((i >> k) & 1) ? half[k] : -half[k];
  return box_outside_view(0, box, 0);
}

float screen_scale_at(const float q[3]) {
  const plat::D3DXVECTOR4 v = transform(view_matrix(), q[0] * kPitchScale[0], q[1] * kPitchScale[1], q[2] * kPitchScale[2]);
  // Points at or behind the camera get a huge scale, which also avoids dividing by zero.
  if (v.z <= 0.0f) return 1e9f;
  return get_projection_distance() / v.z;
}

int stand_point_facing_view(const plat::D3DXMATRIX& vp, float out[3], float direction[3], float vertical,
                            int kind_bits) {
  // The view direction picks one row per axis, and the x row is tried first. The outputs are
  // written only when a point is accepted.
  const int rows[2] = {get_view_direction_x() > 0.0f ? 0 : 1, get_view_direction_z() > 0.0f ? 3 : 2};
  for (int row : rows) {
    float p[3], d[3];
    if (!area_edge_point(p, d, row, kind_bits)) continue;
    const float render[3] = {p[0] * kPitchScale[0], p[1] * kPitchScale[1], p[2] * kPitchScale[2]};
    // Rejects points whose pitch y is above -5, since -5 times 0.2 is -1.
    if (render[1] > -1.0f || point_outside_view(vp, render)) continue;
    for (int k = 0; k < 3; ++k) out[k] = render[k];
    direction[0] = -d[0];
    direction[1] = vertical;
    direction[2] = d[2];
    // Only a direction with a vertical part is normalised; a flat one keeps the length
    // area_edge_point gave it.
    if (vertical != 0.0f) {
      const float len = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
      if (len > 0.0f)
        for (int k = 0; k < 3; ++k) direction[k] /= len;
    }
    return 1;
  }
  return 0;
}

int particle_bounce_step(float p[3], float v[3], float drag, float floor) {
  for (int k = 0; k < 3; ++k) p[k] += v[k];
  if (p[1] <= floor) {
    p[1] = floor;
    // A vertical speed under 0.02 at the floor ends the motion. Anything faster rebounds with 0.16
    // of its speed: -0.5 becomes 0.08.
    if (v[1] > -0.02f && v[1] < 0.02f) {
      v[0] = v[1] = v[2] = 0.0f;
      return 1;
    }
    v[0] *= 0.25f;
    v[2] *= 0.25f;
    v[1] *= -0.16f;
    return -1;
  }
  // The fall gains 0.02 a step until about -2.4, and drag is applied after that. A step that
  // touches the floor skips both.
  if (v[1] > -2.4f) v[1] -= 0.02f;
  for (int k = 0; k < 3; ++k) v[k] *= drag;
  return 0;
}

// Equal values keep their order of arrival: inserting 5 into 9, 5, 3 puts it at index 2 and moves
// 3 to index 3. Both arrays need room for one more entry, as the capacity is not checked.
void insert_sorted_desc(int* count, float* values, int* items, float value, int item) {
  int at = 0;
  while (at < *count && values[at] >= value) ++at;
  for (int i = *count; i > at; --i) {
    values[i] = values[i - 1];
    items[i] = items[i - 1];
  }
  values[at] = value;
  items[at] = item;
  *count += 1;
}
