/*
 * Checks the D3DX math functions against hand-computed values and against each other, with no
 * device needed. Points mostly go through the transform helper, and whole matrices are compared
 * element by element within a tolerance. The cases share the row-vector convention: a point stands
 * left of the matrix, translation sits in the fourth row and a product applies its left factor
 * first. No state is kept between tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx8.h"

using namespace plat;

namespace {

// The failure message prints row and column, so a transposed result can be told from a wrong
// value.
void expect_matrix_near(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol = 1e-5f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << "," << j;
}

// TransformCoord takes w as 1 and divides by the resulting w, so this helper serves projection
// matrices as well as affine ones.
D3DXVECTOR3 transform(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

TEST(D3DXMath, RowVectorsTranslateInTheFourthRow) {
  D3DXMATRIX t, r, tr;
  D3DXMatrixTranslation(&t, 10, 20, 30);
  EXPECT_EQ(t.m[3][0], 10.0f);
  D3DXVECTOR3 p = transform({1, 2, 3}, t);
  EXPECT_FLOAT_EQ(p.x, 11.0f);
  EXPECT_FLOAT_EQ(p.z, 33.0f);
  // Rotate first, then translate: p x R x T.
  D3DXMatrixRotationZ(&r, D3DX_PI / 2);
  // (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 21, 30). With the factors swapped it would
  // end near (-20, 11, 30).
  D3DXMatrixMultiply(&tr, &r, &t);
  p = transform({1, 0, 0}, tr);
  EXPECT_NEAR(p.x, 10.0f, 1e-5f);
  EXPECT_NEAR(p.y, 21.0f, 1e-5f);
}

// A positive quarter turn takes y to z, z to x and x to y, so a flipped sign in a rotation shows
// up as a negated component.
TEST(D3DXMath, AxisRotationsFollowTheLeftHandedRule) {
  struct Case {
    D3DXMATRIX* (*fn)(D3DXMATRIX*, float);
    D3DXVECTOR3 in, out;
  } cases[] = {
      {D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
      {D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
      {D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    D3DXMATRIX m;
    c.fn(&m, D3DX_PI / 2);
    D3DXVECTOR3 p = transform(c.in, m);
    EXPECT_NEAR(p.x, c.out.x, 1e-6f);
    EXPECT_NEAR(p.y, c.out.y, 1e-6f);
    EXPECT_NEAR(p.z, c.out.z, 1e-6f);
  }
  D3DXMATRIX axis, y;
  // The axis has length 2 on purpose: the result matches a plain Y rotation only if the function
  // normalizes it.
  D3DXVECTOR3 up{0, 2, 0};
  D3DXMatrixRotationAxis(&axis, &up, 0.7f);
  D3DXMatrixRotationY(&y, 0.7f);
  expect_matrix_near(axis, y);
}

TEST(D3DXMath, QuaternionsAgreeWithMatrices) {
  D3DXQUATERNION q, back;
  D3DXMATRIX ypr, from_ypr_q;
  D3DXQuaternionRotationYawPitchRoll(&q, 0.3f, -0.5f, 1.1f);
  D3DXMatrixRotationYawPitchRoll(&ypr, 0.3f, -0.5f, 1.1f);
  D3DXMatrixRotationQuaternion(&from_ypr_q, &q);
  expect_matrix_near(ypr, from_ypr_q);
  D3DXQuaternionRotationMatrix(&back, &ypr);
  // q and -q are the same rotation, so the quaternion recovered from the matrix may come back
  // negated. Its sign is aligned with q before comparing.
  float sign = back.w * q.w < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
  EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
  // Multiply(a, b) is the rotation a followed by b, like the matrices.
  D3DXQUATERNION a, b, ab;
  D3DXVECTOR3 ax{1, 0, 0}, az{0, 0, 1};
  D3DXQuaternionRotationAxis(&a, &ax, 0.4f);
  D3DXQuaternionRotationAxis(&b, &az, 0.9f);
  D3DXQuaternionMultiply(&ab, &a, &b);
  D3DXMATRIX ma, mb, mab, expect;
  D3DXMatrixRotationQuaternion(&ma, &a);
  D3DXMatrixRotationQuaternion(&mb, &b);
  D3DXMatrixMultiply(&expect, &ma, &mb);
  D3DXMatrixRotationQuaternion(&mab, &ab);
  expect_matrix_near(mab, expect);
}

TEST(D3DXMath, SlerpTakesTheShortWayAndNormalizes) {
  D3DXQUATERNION a, b, mid, expect;
  D3DXVECTOR3 ay{0, 1, 0};
  D3DXQuaternionRotationAxis(&a, &ay, 0.0f);
  D3DXQuaternionRotationAxis(&b, &ay, 1.0f);
  // Negating b keeps its rotation but makes its dot product with a negative. Slerp has to flip one
  // end to take the short arc, and halfway from 0 to 1 radian is then 0.5.
  D3DXQUATERNION neg_b{-b.x, -b.y, -b.z, -b.w};
  D3DXQuaternionSlerp(&mid, &a, &neg_b, 0.5f);
  D3DXQuaternionRotationAxis(&expect, &ay, 0.5f);
  EXPECT_NEAR(mid.y, expect.y, 1e-5f);
  EXPECT_NEAR(mid.w, expect.w, 1e-5f);
  // The length is 5, so 3 and 4 become 0.6 and 0.8.
  D3DXQUATERNION big{0, 3, 0, 4}, n;
  D3DXQuaternionNormalize(&n, &big);
  EXPECT_FLOAT_EQ(n.y, 0.6f);
  EXPECT_FLOAT_EQ(n.w, 0.8f);
}

TEST(D3DXMath, InverseTransposeAndSingularMatrices) {
  D3DXMATRIX m, inv, prod, id, t;
  D3DXMatrixRotationYawPitchRoll(&m, 0.2f, 0.4f, 0.6f);
  // Translation and a changed element make the matrix more than a pure rotation, so returning the
  // transpose would not pass for an inverse.
  m.m[3][0] = 5;
  m.m[3][1] = -2;
  m.m[0][0] *= 2;
  float det = 0;
  ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
  EXPECT_NE(det, 0.0f);
  D3DXMatrixMultiply(&prod, &m, &inv);
  D3DXMatrixIdentity(&id);
  expect_matrix_near(prod, id);
  D3DXMatrixTranspose(&t, &m);
  EXPECT_EQ(t.m[0][3], m.m[3][0]);
  D3DXMATRIX zero{};
  // A zero determinant gives a null return, yet det is still written: it held a nonzero value from
  // the call above.
  EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &zero), nullptr);
  EXPECT_EQ(det, 0.0f);
}

TEST(D3DXMath, ViewAndProjectionMapDepthZeroToOne) {
  D3DXMATRIX view, proj;
  D3DXVECTOR3 eye{0, 0, -10}, at{0, 0, 0}, up{0, 1, 0};
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXVECTOR3 p = transform(at, view);
  EXPECT_NEAR(p.z, 10.0f, 1e-5f);  // left-handed: looking down +z
  D3DXMatrixLookAtRH(&view, &eye, &at, &up);
  p = transform(at, view);
  EXPECT_NEAR(p.z, -10.0f, 1e-5f);
  // A 90 degree field of view with aspect 1 gives x and y a scale of 1, so at z = 1 the point x =
  // 1 lies on the clip edge. The near plane at 1 maps to depth 0 and the far plane at 100 to depth
  // 1.
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
  EXPECT_NEAR(transform({0, 0, 1}, proj).z, 0.0f, 1e-6f);
  EXPECT_NEAR(transform({0, 0, 100}, proj).z, 1.0f, 1e-6f);
  EXPECT_NEAR(transform({1, 1, 1}, proj).x, 1.0f, 1e-6f);
  D3DXMatrixPerspectiveFovRH(&proj, D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
  // The right-handed form looks down -z, so the same planes are probed at negative z.
  EXPECT_NEAR(transform({0, 0, -1}, proj).z, 0.0f, 1e-6f);
  EXPECT_NEAR(transform({0, 0, -100}, proj).z, 1.0f, 1e-5f);
  // Bottom is 480 and top is 0, as in screen coordinates, so y = 0 maps to +1, the upper edge.
  D3DXMatrixOrthoOffCenterLH(&proj, 0, 640, 480, 0, 0, 1);
  p = transform({640, 0, 1}, proj);
  EXPECT_NEAR(p.x, 1.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);
  EXPECT_NEAR(p.z, 1.0f, 1e-6f);
  // A 4 by 2 volume centred on the origin: x = 2 and y = -1 are its edges, and z = 5 is halfway
  // from 0 to 10.
  D3DXMatrixOrthoLH(&proj, 4, 2, 0, 10);
  p = transform({2, -1, 5}, proj);
  EXPECT_NEAR(p.x, 1.0f, 1e-6f);
  EXPECT_NEAR(p.y, -1.0f, 1e-6f);
  EXPECT_NEAR(p.z, 0.5f, 1e-6f);
}

TEST(D3DXMath, VectorHelpers) {
  D3DXVECTOR3 a{1, 0, 0}, b{0, 1, 0}, c;
  D3DXVec3Cross(&c, &a, &b);
  EXPECT_EQ(c.z, 1.0f);
  EXPECT_EQ(D3DXVec3Dot(&a, &b), 0.0f);
  D3DXVECTOR3 v{3, 4, 0}, n;
  D3DXVec3Normalize(&n, &v);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  D3DXVECTOR3 normal;
  // TransformNormal treats w as 0, so the translation leaves the direction unchanged.
  D3DXVec3TransformNormal(&normal, &a, &t);
  EXPECT_EQ(normal.x, 1.0f);
  EXPECT_EQ(normal.y, 0.0f);
  D3DXVECTOR4 h;
  // Vec3Transform takes w as 1 and keeps it in the result, so here the translation does apply: (1,
  // 0, 0) becomes (2, 2, 3, 1).
  D3DXVec3Transform(&h, &a, &t);
  EXPECT_EQ(h.w, 1.0f);
  EXPECT_EQ(h.y, 2.0f);
}

}  // namespace
