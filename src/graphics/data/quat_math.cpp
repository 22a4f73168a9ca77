/*
 * Provides vector rotation and quaternion building and blending, with each function returning a
 * pointer so that calls can be nested. No state is kept, and inputs are expected at unit length
 * because the conjugate serves as the inverse.
 */
#include "graphics/data/quat_math.h"

#include <cmath>

using plat::D3DXQUATERNION;
using plat::D3DXVECTOR3;

D3DXVECTOR3* vec3_cross(const D3DXVECTOR3* u, D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  // The local keeps the inputs intact until all three components are computed, so out may be one
  // of them.
  D3DXVECTOR3 r{u->z * v->y - v->z * u->y, v->z * u->x - u->z * v->x, v->x * u->y - u->x * v->y};
  *out = r;
  return out;
}

D3DXVECTOR3* quat_rotate_vector(D3DXVECTOR3* out, const D3DXQUATERNION* q, const D3DXVECTOR3* v) {
  const D3DXQUATERNION p{v->x, v->y, v->z, 0.0f};
  const D3DXQUATERNION c = quat_conjugate(*q);
  D3DXQUATERNION t, r;
  plat::D3DXQuaternionMultiply(&t, &p, q);
  plat::D3DXQuaternionMultiply(&r, &c, &t);
  *out = D3DXVECTOR3{r.x, r.y, r.z};
  return out;
}

D3DXQUATERNION* quat_from_to(D3DXQUATERNION* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  const float c = plat::D3DXVec3Dot(a, b);
  // Nearly equal directions leave no usable cross product to normalise, so the identity is
  // returned.
  if (c > 0.99999f) {
    *out = D3DXQUATERNION{0.0f, 0.0f, 0.0f, 1.0f};
    return out;
  }
  if (c < -0.99999f) {
    D3DXVECTOR3 axis{0.0f, a->z, -a->y};
    // For a = (1,0,0) the first axis is zero and this gives (0,0,1).
    if (plat::D3DXVec3Length(&axis) < 0.00001f) axis = D3DXVECTOR3{-a->z, 0.0f, a->x};
    plat::D3DXVec3Normalize(&axis, &axis);
    *out = D3DXQUATERNION{axis.x, axis.y, axis.z, 0.0f};
    return out;
  }
  D3DXVECTOR3 axis;
  vec3_cross(b, &axis, a);
  plat::D3DXVec3Normalize(&axis, &axis);
  const float s = std::sqrt((1.0f - c) / 2.0f);
  *out = D3DXQUATERNION{axis.x * s, axis.y * s, axis.z * s, std::sqrt((1.0f + c) / 2.0f)};
  return out;
}

D3DXQUATERNION* quat_nlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t) {
  D3DXQUATERNION e = *b;
  // Leaves the dot product non-negative, so for unit inputs and t from 0 to 1 the blend cannot
  // shrink to zero before it is normalised.
  if (plat::D3DXQuaternionDot(a, b) < 0.0f) e = D3DXQUATERNION{-e.x, -e.y, -e.z, -e.w};
  D3DXQUATERNION r{a->x + (e.x - a->x) * t, a->y + (e.y - a->y) * t, a->z + (e.z - a->z) * t,
                   a->w + (e.w - a->w) * t};
  return plat::D3DXQuaternionNormalize(out, &r);
}

D3DXQUATERNION* quat_slerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t) {
  return plat::D3DXQuaternionSlerp(out, a, b, t);
}
