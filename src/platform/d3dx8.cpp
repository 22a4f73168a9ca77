/*
 * Matrix, vector and quaternion arithmetic for 3D transforms. Vectors are rows multiplied from the
 * left, so translation sits in the fourth matrix row and a product a * b applies a first. The
 * products and vector functions finish their result in locals before storing it, so out may be one
 * of the inputs. Most matrix builders start from the identity and set the entries that differ,
 * while the perspective ones start from zero. Results are returned through out, which is also the
 * return value so that calls can be nested.
 */
#include "platform/d3dx8.h"

#include <cmath>

namespace plat {

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = i == j ? 1.0f : 0.0f;
  return out;
}

// Compares exactly, without a tolerance: a matrix that is the identity but for rounding, such as a
// rotation by a full turn, may be reported as different.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m->m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
  return true;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // The product is collected in r because out may be a or b; writing straight to it would
  // overwrite entries that later sums still read.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // The copy allows transposing in place.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

namespace {
// Cofactor expansion shared by the determinant and the inverse.
void cofactors(const float* a, float* inv) {
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
}
}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) {
  float inv[16];
  const float* a = &m->m[0][0];
  cofactors(a, inv);
  // Expands along the first row of the matrix, whose cofactors stand in the first column of inv,
  // at 0, 4, 8 and 12.
  return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  float inv[16];
  const float* a = &m->m[0][0];
  cofactors(a, inv);
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Stored before the singular check, so the caller receives the zero determinant as well.
  if (determinant) *determinant = det;
  // Only an exact zero counts as singular. out is left untouched then, and the null result is the
  // one sign of failure, so callers have to test it before using the matrix.
  if (det == 0.0f) return nullptr;
  float r = 1.0f / det;
  // For a diagonal of 2, 4, 8, 1 the determinant is 64 and inv[0] is 32, which gives 0.5 here. All
  // of inv is ready by now, so out may be the input matrix.
  for (int i = 0; i < 16; ++i) (&out->m[0][0])[i] = inv[i] * r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  // Row 3 is multiplied by the vector's w: points with w = 1 are moved, directions with w = 0 are
  // not.
  out->m[3][0] = x;
  out->m[3][1] = y;
  out->m[3][2] = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->m[0][0] = x;
  out->m[1][1] = y;
  out->m[2][2] = z;
  return out;
}

// The angle is in radians. A positive angle turns +y towards +z: at a quarter turn (0, 1, 0) picks
// up row 1 and becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(out);
  out->m[1][1] = c;
  out->m[1][2] = s;
  out->m[2][1] = -s;
  out->m[2][2] = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(out);
  out->m[0][0] = c;
  // The signs are placed the other way round than for x and z, since a positive angle here turns
  // +z towards +x.
  out->m[0][2] = -s;
  out->m[2][0] = s;
  out->m[2][2] = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(out);
  out->m[0][0] = c;
  // A positive angle turns +x towards +y.
  out->m[0][1] = s;
  out->m[1][0] = -s;
  out->m[1][1] = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  // The formula below holds for a unit axis only, so any length may be passed in. With the axis
  // (0, 0, 1) it reduces to D3DXMatrixRotationZ.
  D3DXVec3Normalize(&v, axis);
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  D3DXMatrixIdentity(out);
  out->m[0][0] = t * v.x * v.x + c;
  out->m[0][1] = t * v.x * v.y + s * v.z;
  out->m[0][2] = t * v.x * v.z - s * v.y;
  out->m[1][0] = t * v.x * v.y - s * v.z;
  out->m[1][1] = t * v.y * v.y + c;
  out->m[1][2] = t * v.y * v.z + s * v.x;
  out->m[2][0] = t * v.x * v.z + s * v.y;
  out->m[2][1] = t * v.y * v.z - s * v.x;
  out->m[2][2] = t * v.z * v.z + c;
  return out;
}

// q has to be of unit length; it is not normalised here. (0, 0, 1, 1), for example, would give a
// first row of (-1, 2, 0), which scales as well as turns.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  float x = q->x, y = q->y, z = q->z, w = q->w;
  D3DXMatrixIdentity(out);
  out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
  out->m[0][1] = 2.0f * (x * y + z * w);
  out->m[0][2] = 2.0f * (x * z - y * w);
  out->m[1][0] = 2.0f * (x * y - z * w);
  out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
  out->m[1][2] = 2.0f * (y * z + x * w);
  out->m[2][0] = 2.0f * (x * z + y * w);
  out->m[2][1] = 2.0f * (y * z - x * w);
  out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  // Separate matrices for each axis; the product order z, x, y is what gives the order of the
  // turns, as the left factor acts first.
  D3DXMATRIX z, x, y, t;
  D3DXMatrixRotationZ(&z, roll);
  D3DXMatrixRotationX(&x, pitch);
  D3DXMatrixRotationY(&y, yaw);
  D3DXMatrixMultiply(&t, &z, &x);
  return D3DXMatrixMultiply(out, &t, &y);
}

namespace {
// Shared by both view matrices, which differ only in the sign of zdir. The camera axes become the
// columns, so each output coordinate is the distance along one axis. up must not be parallel to
// zdir: their cross product would be zero, and with it the x and y columns.
D3DXMATRIX* look_at(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3& zdir, const D3DXVECTOR3* up) {
  D3DXVECTOR3 z, x, y;
  D3DXVec3Normalize(&z, &zdir);
  D3DXVec3Cross(&x, up, &z);
  // up is rarely at right angles to z, which makes the cross product shorter than 1. y needs no
  // such step, being the product of two perpendicular unit vectors.
  D3DXVec3Normalize(&x, &x);
  D3DXVec3Cross(&y, &z, &x);
  D3DXMatrixIdentity(out);
  out->m[0][0] = x.x;
  out->m[1][0] = x.y;
  out->m[2][0] = x.z;
  out->m[0][1] = y.x;
  out->m[1][1] = y.y;
  out->m[2][1] = y.z;
  out->m[0][2] = z.x;
  out->m[1][2] = z.y;
  out->m[2][2] = z.z;
  // Moves the eye to the origin. With LookAtLH, eye (0, 0, -5) and target (0, 0, 0), z is (0, 0,
  // 1) and this row ends in 5, so the target lies 5 in front.
  out->m[3][0] = -D3DXVec3Dot(&x, eye);
  out->m[3][1] = -D3DXVec3Dot(&y, eye);
  out->m[3][2] = -D3DXVec3Dot(&z, eye);
  return out;
}
}  // namespace

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
  return look_at(out, eye, D3DXVECTOR3{at->x - eye->x, at->y - eye->y, at->z - eye->z}, up);
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
  // The z axis points from the target back to the eye, so things in front of the camera get a
  // negative z.
  return look_at(out, eye, D3DXVECTOR3{eye->x - at->x, eye->y - at->y, eye->z - at->z}, up);
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  // fovy is the full vertical angle in radians. At 90 degrees ys is 1, and an aspect of 4/3 makes
  // xs 0.75.
  float ys = 1.0f / std::tan(fovy * 0.5f), xs = ys / aspect;
  *out = D3DXMATRIX{};
  out->m[0][0] = xs;
  out->m[1][1] = ys;
  // Depth runs from 0 at zn to 1 at zf after the division by w. With zn = 1 and zf = 11 the terms
  // are 1.1 and -1.1: z = 1 gives 0, z = 11 gives 11 / 11 = 1.
  out->m[2][2] = zf / (zf - zn);
  // Copies z into w for the perspective division. m[3][3] stays 0 from the clearing above, so w is
  // exactly z.
  out->m[2][3] = 1.0f;
  out->m[3][2] = -zn * zf / (zf - zn);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  float ys = 1.0f / std::tan(fovy * 0.5f), xs = ys / aspect;
  *out = D3DXMATRIX{};
  out->m[0][0] = xs;
  out->m[1][1] = ys;
  // Same 0 to 1 depth range as the left-handed form, but for z from -zn to -zf; hence the -1
  // below, which keeps w positive in front of the camera.
  out->m[2][2] = zf / (zn - zf);
  out->m[2][3] = -1.0f;
  out->m[3][2] = zn * zf / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  // Starting from the identity keeps w at 1, so nothing shrinks with distance. The box is centred:
  // x = w / 2 lands on 1. Depth goes linearly from 0 at zn to 1 at zf.
  D3DXMatrixIdentity(out);
  out->m[0][0] = 2.0f / w;
  out->m[1][1] = 2.0f / h;
  out->m[2][2] = 1.0f / (zf - zn);
  out->m[3][2] = zn / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf) {
  D3DXMatrixIdentity(out);
  out->m[0][0] = 2.0f / (r - l);
  out->m[1][1] = 2.0f / (t - b);
  out->m[2][2] = 1.0f / (zf - zn);
  // Shifts the box so that its edges meet -1 and 1. For l = 0 and r = 640 the scale is 1/320 and
  // the shift -1: x = 0 gives -1, x = 640 gives 1. Passing b = 480 and t = 0 turns y downwards in
  // the same way.
  out->m[3][0] = (l + r) / (l - r);
  out->m[3][1] = (t + b) / (b - t);
  out->m[3][2] = zn / (zn - zf);
  return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3Dot(v, v)); }

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  // Held in r so that out may be a or b.
  D3DXVECTOR3 r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = r;
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  float len = D3DXVec3Length(v);
  // A zero vector comes back as zero instead of NaN from 0 / 0, so callers that need a direction
  // have to rule it out themselves.
  if (len == 0.0f) {
    *out = D3DXVECTOR3{};
    return out;
  }
  *out = D3DXVECTOR3{v->x / len, v->y / len, v->z / len};
  return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  // Treats the vector as a point: w = 1 brings in the translation row. The result is not divided
  // by w.
  D3DXVECTOR4 in{v->x, v->y, v->z, 1.0f};
  return D3DXVec4Transform(out, &in, m);
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r;
  D3DXVec3Transform(&r, v, m);
  // The division completes a perspective projection. A point whose w is 0 has no finite position
  // and yields the zero vector.
  float inv = r.w != 0.0f ? 1.0f / r.w : 0.0f;
  *out = D3DXVECTOR3{r.x * inv, r.y * inv, r.z * inv};
  return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  // Leaves out row 3, so translation has no effect, and does not normalise. For surface normals
  // under uneven scaling the caller has to pass the inverse transpose.
  D3DXVECTOR3 r{v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0],
                v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1],
                v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2]};
  *out = r;
  return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r;
  // The copy of the input and the separate result allow out to be v. Each component is the dot
  // product of the vector with one column.
  float in[4] = {v->x, v->y, v->z, v->w};
  float o[4];
  for (int j = 0; j < 4; ++j) o[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
  r = D3DXVECTOR4{o[0], o[1], o[2], o[3]};
  *out = r;
  return out;
}

float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
  float len = std::sqrt(D3DXVec4Dot(v, v));
  if (len == 0.0f) {
    *out = D3DXVECTOR4{};
    return out;
  }
  *out = D3DXVECTOR4{v->x / len, v->y / len, v->z / len, v->w / len};
  return out;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION{0.0f, 0.0f, 0.0f, 1.0f};
  return out;
}

float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  float len = std::sqrt(D3DXQuaternionDot(q, q));
  // A zero quaternion stays all zero, w included; it does not become the identity.
  if (len == 0.0f) {
    *out = D3DXQUATERNION{0.0f, 0.0f, 0.0f, 0.0f};
    return out;
  }
  *out = D3DXQUATERNION{q->x / len, q->y / len, q->z / len, q->w / len};
  return out;
}

// The rotation a followed by b (the Hamilton product b a).
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  // The factors are swapped on purpose, so that a comes first just as in D3DXMatrixMultiply and
  // chains can be written in the same order for both.
  const D3DXQUATERNION& p = *b;
  const D3DXQUATERNION& q = *a;
  D3DXQUATERNION r{p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                   p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
  *out = r;
  return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t) {
  // For unit quaternions the dot product is the cosine of the angle between them; the weights
  // below rely on unit inputs.
  float cosom = D3DXQuaternionDot(a, b);
  float sign = 1.0f;
  // q and -q are the same rotation, so a negative cosine can be flipped, with the sign carried
  // over to the weight of b.
  if (cosom < 0.0f) {  // the shorter way round
    cosom = -cosom;
    sign = -1.0f;
  }
  float k0, k1;
  // Close to parallel, sinom nears 0 and the division would break down, so plain linear weights
  // take over. That branch also catches a cosine rounded slightly above 1, for which acos has no
  // result.
  if (1.0f - cosom > 1e-6f) {
    float om = std::acos(cosom), sinom = std::sin(om);
    // With a dot product of -0.5 and t = 0.5, om is 60 degrees and both weights are 0.577; the
    // sign then makes k1 -0.577.
    k0 = std::sin((1.0f - t) * om) / sinom;
    k1 = std::sin(t * om) / sinom;
  } else {
    k0 = 1.0f - t;
    k1 = t;
  }
  k1 *= sign;
  *out = D3DXQUATERNION{k0 * a->x + k1 * b->x, k0 * a->y + k1 * b->y, k0 * a->z + k1 * b->z, k0 * a->w + k1 * b->w};
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  // A quaternion holds half the angle, because it acts on a vector from both sides: a quarter turn
  // has w = cos 45 degrees, about 0.707.
  float s = std::sin(angle * 0.5f);
  *out = D3DXQUATERNION{v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f)};
  return out;
}

// Expects a pure rotation in the upper 3x3 part. In each branch s is four times the component set
// to 0.25 * s, and the others follow from sums or differences of mirrored entries divided by s.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  const auto& a = m->m;
  float trace = a[0][0] + a[1][1] + a[2][2];
  D3DXQUATERNION q;
  // A positive trace means w is large enough to divide by. The identity has trace 3, so s = 4 and
  // the result is (0, 0, 0, 1).
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = D3DXQUATERNION{(a[1][2] - a[2][1]) / s, (a[2][0] - a[0][2]) / s, (a[0][1] - a[1][0]) / s, 0.25f * s};
  } else if (a[0][0] > a[1][1] && a[0][0] > a[2][2]) {
    // With w small, the largest diagonal entry picks the component to divide by, which keeps s
    // well away from 0. A half turn about x has the diagonal 1, -1, -1: s is 4, x is 1 and w is 0.
    float s = std::sqrt(1.0f + a[0][0] - a[1][1] - a[2][2]) * 2.0f;
    q = D3DXQUATERNION{0.25f * s, (a[0][1] + a[1][0]) / s, (a[2][0] + a[0][2]) / s, (a[1][2] - a[2][1]) / s};
  } else if (a[1][1] > a[2][2]) {
    float s = std::sqrt(1.0f + a[1][1] - a[0][0] - a[2][2]) * 2.0f;
    q = D3DXQUATERNION{(a[0][1] + a[1][0]) / s, 0.25f * s, (a[1][2] + a[2][1]) / s, (a[2][0] - a[0][2]) / s};
  } else {
    float s = std::sqrt(1.0f + a[2][2] - a[0][0] - a[1][1]) * 2.0f;
    q = D3DXQUATERNION{(a[2][0] + a[0][2]) / s, (a[1][2] + a[2][1]) / s, 0.25f * s, (a[0][1] - a[1][0]) / s};
  }
  *out = q;
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
  D3DXQUATERNION z, x, y, t;
  D3DXVECTOR3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
  D3DXQuaternionRotationAxis(&z, &az, roll);
  D3DXQuaternionRotationAxis(&x, &ax, pitch);
  D3DXQuaternionRotationAxis(&y, &ay, yaw);
  // Same order as the matrix version, roll, pitch, yaw, so both describe the same rotation for the
  // same angles.
  D3DXQuaternionMultiply(&t, &z, &x);
  return D3DXQuaternionMultiply(out, &t, &y);
}

}  // namespace plat
