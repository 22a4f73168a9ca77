// Vector and quaternion helpers of the mesh code.
#include <gtest/gtest.h>

#include "graphics/data/mesh_math.h"

namespace {

using namespace plat;

D3DXVECTOR3 turn(const D3DXQUATERNION& q, D3DXVECTOR3 v) {
  D3DXVECTOR3 out;
  quat_rotate_vector(&out, &q, &v);
  return out;
}

TEST(MeshMath, CrossTakesItsOperandsTheOtherWayRound) {
  D3DXVECTOR3 x{1, 0, 0}, y{0, 1, 0}, out;
  // The result goes in the middle argument. Its z is 0 * 0 - 1 * 1 = -1, where x cross y would
  // give +1, so the sign alone tells the operand order.
  vec3_cross(&x, &out, &y);  // y x x
  EXPECT_FLOAT_EQ(out.z, -1.0f);
}

TEST(MeshMath, FromToTakesTheFirstVectorOntoTheSecond) {
  // The pairs are unit vectors. The opposite pair has a zero cross product and so no axis of its
  // own; checking only where the vector lands accepts any perpendicular axis.
  const D3DXVECTOR3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0.6f, 0, 0.8f}}, {{1, 0, 0}, {-1, 0, 0}},
                                  {{0, 1, 0}, {0, 1, 0}}};
  for (const auto& p : pairs) {
    D3DXQUATERNION q;
    quat_from_to(&q, &p[0], &p[1]);
    D3DXVECTOR3 r = turn(q, p[0]);
    EXPECT_NEAR(r.x, p[1].x, 1e-5);
    EXPECT_NEAR(r.y, p[1].y, 1e-5);
    EXPECT_NEAR(r.z, p[1].z, 1e-5);
  }
}

TEST(MeshMath, AnglesNlerpAndSlerp) {
  D3DXQUATERNION q;
  quat_from_angles(&q, 0, 0, 1.5707964f);
  D3DXVECTOR3 r = turn(q, D3DXVECTOR3{1, 0, 0});
  // Squaring y accepts a turn in either direction.
  EXPECT_NEAR(r.y * r.y, 1.0f, 1e-5) << "a quarter turn about z";
  // id and neg are the same rotation, yet their plain average is the zero quaternion, which cannot
  // be normalised.
  D3DXQUATERNION id{0, 0, 0, 1}, neg{0, 0, 0, -1}, half, s;
  quat_nlerp(&half, &id, &neg, 0.5f);
  EXPECT_NEAR(half.w, 1.0f, 1e-6) << "b is negated onto a's side first";
  quat_slerp(&s, &id, &q, 0.0f);
  EXPECT_NEAR(s.w, 1.0f, 1e-6);
}

TEST(MeshMath, RayTriangleHit) {
  D3DXVECTOR3 a{0, 0, 5}, b{1, 0, 5}, c{0, 1, 5}, o{0.25f, 0.25f, 0}, d{0, 0, 1};
  // Starting at -1 makes an output left unwritten fail the checks below.
  float u = -1, v = -1, t = -1;
  EXPECT_EQ(ray_triangle_hit(&o, &d, &a, &b, &c, &u, &v, &t), 1);
  EXPECT_NEAR(t, 5.0f, 1e-5);
  EXPECT_NEAR(u, 0.25f, 1e-5);
  EXPECT_NEAR(v, 0.25f, 1e-5);
  D3DXVECTOR3 back{0, 0, -1}, miss{2, 2, 0};
  EXPECT_EQ(ray_triangle_hit(&o, &back, &a, &b, &c, nullptr, nullptr, nullptr), 0) << "behind the origin";
  EXPECT_EQ(ray_triangle_hit(&miss, &d, &a, &b, &c, nullptr, nullptr, nullptr), 0);
}

}  // namespace
