/*
 * Rotates vectors with quaternions, builds and blends those quaternions, and tests a ray against a
 * triangle. The functions keep no state and write through output pointers. Quaternions are
 * expected at unit length: rotation uses the conjugate as the inverse, and nothing here checks it.
 */
#include "graphics/data/mesh_math.h"

#include <cmath>

#include "graphics/data/image_buffer.h"

using namespace plat;

void vec3_cross(const D3DXVECTOR3* u, D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  // Built in a local first, so out may point at u or v. With u = (1,0,0) and v = (0,1,0) the
  // result is (0,0,-1).
  D3DXVECTOR3 r{u->z * v->y - v->z * u->y, v->z * u->x - u->z * v->x, v->x * u->y - u->x * v->y};
  *out = r;
}

void quat_rotate_vector(D3DXVECTOR3* out, const D3DXQUATERNION* q, const D3DXVECTOR3* v) {
  D3DXQUATERNION p{v->x, v->y, v->z, 0.0f}, t, conj{-q->x, -q->y, -q->z, q->w}, r;
  D3DXQuaternionMultiply(&t, &p, q);
  D3DXQuaternionMultiply(&r, &conj, &t);
  *out = D3DXVECTOR3{r.x, r.y, r.z};
}

void quat_from_to(D3DXQUATERNION* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  float c = D3DXVec3Dot(a, b);
  if (c > 0.99999f) {
    *out = D3DXQUATERNION{0, 0, 0, 1};
    return;
  }
  // Opposite vectors have a zero cross product, so a half turn (w = 0) about some perpendicular
  // axis is used. The first candidate vanishes when a lies along x, hence the second.
  if (c < -0.99999f) {
    D3DXVECTOR3 axis{0.0f, a->z, -a->y};
    if (D3DXVec3Length(&axis) < 0.00001f) axis = D3DXVECTOR3{-a->z, 0.0f, a->x};
    D3DXVec3Normalize(&axis, &axis);
    *out = D3DXQUATERNION{axis.x, axis.y, axis.z, 0.0f};
    return;
  }
  D3DXVECTOR3 axis;
  // vec3_cross swaps its operands, so this order yields a x b.
  vec3_cross(b, &axis, a);
  D3DXVec3Normalize(&axis, &axis);
  // Half-angle identities: c = 0, a quarter turn, gives s = w = 0.7071.
  float s = std::sqrt((1.0f - c) / 2.0f);
  *out = D3DXQUATERNION{axis.x * s, axis.y * s, axis.z * s, std::sqrt((1.0f + c) / 2.0f)};
}

void quat_from_angles(D3DXQUATERNION* out, float x, float y, float z) {
  float sx = std::sin(x / 2), cx = std::cos(x / 2), sy = std::sin(y / 2), cy = std::cos(y / 2);
  float sz = std::sin(z / 2), cz = std::cos(z / 2);
  // Turns about x first, then y, then z.
  out->x = cy * cz * sx - cx * sz * sy;
  out->y = sy * cz * cx + sx * cy * sz;
  out->z = sz * cy * cx - sx * cz * sy;
  out->w = sx * sz * sy + cx * cy * cz;
}

void quat_nlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t) {
  D3DXQUATERNION e = *b;
  // q and -q are the same rotation; flipping b takes the shorter way round.
  if (D3DXQuaternionDot(a, b) < 0.0f) e = D3DXQUATERNION{-b->x, -b->y, -b->z, -b->w};
  D3DXQUATERNION r{a->x + (e.x - a->x) * t, a->y + (e.y - a->y) * t, a->z + (e.z - a->z) * t, a->w + (e.w - a->w) * t};
  D3DXQuaternionNormalize(out, &r);
}

void quat_slerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t) {
  D3DXQuaternionSlerp(out, a, b, t);
}

int ray_triangle_hit(const D3DXVECTOR3* o, const D3DXVECTOR3* d, const D3DXVECTOR3* a, const D3DXVECTOR3* b,
                     const D3DXVECTOR3* c, float* u_out, float* v_out, float* t_out) {
  D3DXVECTOR3 e1{b->x - a->x, b->y - a->y, b->z - a->z}, e2{c->x - a->x, c->y - a->y, c->z - a->z};
  D3DXVECTOR3 p, q, s{o->x - a->x, o->y - a->y, o->z - a->z};
  D3DXVec3Cross(&p, d, &e2);
  float det = D3DXVec3Dot(&e1, &p);
  // The ray is parallel to the triangle's plane. Using the absolute value lets both faces be hit.
  if (std::fabs(det) < 0.00001f) return 0;
  float u = D3DXVec3Dot(&s, &p) / det;
  if (u < 0.0f || u > 1.0f) return 0;
  D3DXVec3Cross(&q, &s, &e1);
  float v = D3DXVec3Dot(d, &q) / det;
  if (v < 0.0f || u + v > 1.0f) return 0;
  float t = D3DXVec3Dot(&e2, &q) / det;
  // Written before the sign test, so t = -2 is stored although 0 is returned.
  if (u_out) *u_out = u;
  if (v_out) *v_out = v;
  if (t_out) *t_out = t;
  return t >= 0.0f ? 1 : 0;
}

void image_set_texture_number(ImageBuffer* image, std::uint32_t number) {
  if (image) image_put_u32(image, image_field::kNumber, number);
}
