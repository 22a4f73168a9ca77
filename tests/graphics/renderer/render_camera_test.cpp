// Renderer camera and projection matrices, and view culling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "graphics/device/screen_state.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/view_culling.h"
#include "platform/d3dx8.h"
#include "writers/mesh_writer.h"

namespace {

using namespace plat;

// Multiplies a row vector with w = 1 and returns the result undivided, so callers divide by w
// themselves before comparing positions.
D3DXVECTOR4 apply(const D3DXMATRIX& m, float x, float y, float z) {
  D3DXVECTOR4 in{x, y, z, 1}, out;
  D3DXVec4Transform(&out, &in, &m);
  return out;
}

class RenderCameraTest : public ::testing::Test {
 protected:
  // Clip distances, view and override live in globals. The projection tests that set no clip
  // distance of their own depend on starting from the default values.
  void SetUp() override { reset_renderer_values(); }
  void TearDown() override { reset_screen_values(); }
};

TEST_F(RenderCameraTest, DefaultConsoleProjectionMapsNearAndFar) {
  const D3DXMATRIX& p = console_projection();
  D3DXVECTOR4 n = apply(p, 0, 0, 128), f = apply(p, 0, 0, 200000);
  EXPECT_NEAR(n.x / n.w, 2048.0f, 1e-3);
  EXPECT_NEAR(n.y / n.w, 2048.0f, 1e-3);
  // Console depth runs backwards: the near plane at 128 gets the largest value, 65535, and the far
  // plane at 200000 gets 1.
  EXPECT_NEAR(n.z / n.w, 65535.0f, 0.5);
  EXPECT_NEAR(f.z / f.w, 1.0f, 0.01);
  // At depth d one view unit is one console pixel (x 16 in 12.4 units is not
  // applied here: the console projection maps to the centre 2048 plus x).
  D3DXVECTOR4 side = apply(p, 100, -50, 512);
  EXPECT_NEAR(side.x / side.w, 2148.0f, 1e-2);
  EXPECT_NEAR(side.y / side.w, 1998.0f, 1e-2);
}

TEST_F(RenderCameraTest, DeviceProjectionGivesDirect3DClipSpace) {
  const D3DXMATRIX& p = device_projection();
  // Half of the 640 x 480 view at depth 512 is 320 by 240, so this point is the bottom-right
  // corner, clip (1, -1). Device depth runs from 0 at near to 1 at far, the opposite direction to
  // the console projection.
  D3DXVECTOR4 n = apply(p, 320, 240, 512), near_point = apply(p, 0, 0, 128), far_point = apply(p, 0, 0, 200000);
  EXPECT_NEAR(n.x / n.w, 1.0f, 1e-5);
  EXPECT_NEAR(n.y / n.w, -1.0f, 1e-5) << "view y grows downward";
  EXPECT_NEAR(near_point.z / near_point.w, 0.0f, 1e-5);
  EXPECT_NEAR(far_point.z / far_point.w, 1.0f, 1e-4);
}

TEST_F(RenderCameraTest, FarIsRaisedAboveNearAndGettersRecomputeOnce) {
  set_render_near_clip(1000.0f);
  set_render_far_clip(500.0f);
  // Two setters ran, yet the two getters below may add only one recompute between them: the first
  // does the work and the second reuses it.
  int before = g_render_camera.recomputes;
  view_matrix();
  culling_projection();
  EXPECT_EQ(g_render_camera.recomputes, before + 1);
  // Far was set to 500, below near at 1000, and ends as near + 1 = 1001. In the same way a near
  // distance of 0 ends as 1.
  EXPECT_FLOAT_EQ(g_screen.far_clip, 1001.0f);
  set_render_near_clip(0.0f);
  view_matrix();
  EXPECT_FLOAT_EQ(g_screen.near_clip, 1.0f);
}

TEST_F(RenderCameraTest, ProjectionOverrideReplacesBothProjections) {
  D3DXMATRIX o;
  D3DXMatrixScaling(&o, 2, 3, 4);
  set_projection_override(&o);
  EXPECT_FLOAT_EQ(device_projection().m[1][1], 3.0f);
  EXPECT_FLOAT_EQ(console_projection().m[2][2], 4.0f);
  set_projection_override(nullptr);
  EXPECT_NE(device_projection().m[1][1], 3.0f);
}

TEST_F(RenderCameraTest, InverseViewAndProjectionModes) {
  D3DXMATRIX v, r, t;
  D3DXMatrixRotationY(&r, 0.7f);
  D3DXMatrixTranslation(&t, 10, 20, 30);
  D3DXMatrixMultiply(&v, &r, &t);
  set_view_matrix(v);
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &view_matrix(), &inverse_view_matrix());
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5);
  // Mode 1 derives the distance from a horizontal angle: 320 / tan(fov / 2) = 320 / (320 / 400) =
  // 400. A getter runs before the distance is read.
  set_projection_fov(1, 2.0f * std::atan(320.0f / 400.0f));
  view_matrix();
  EXPECT_NEAR(g_screen.projection_distance, 400.0f, 1e-2);
}

TEST(ShadowMatrix, DirectionalShadowOntoTheGround) {
  D3DXMATRIX m;
  const float l[3] = {0, -1, 0};
  // The light points straight down, so (5, 3, 7) keeps x and z and lands at y = 1.
  shadow_matrix(&m, l, 0, 1, 0, 0);
  D3DXVECTOR4 p = apply(m, 5, 3, 7);
  EXPECT_NEAR(p.x / p.w, 5.0f, 1e-5);
  EXPECT_NEAR(p.y / p.w, 1.0f, 1e-5);
  EXPECT_NEAR(p.z / p.w, 7.0f, 1e-5);
  EXPECT_FLOAT_EQ(clamp_float(5, 0, 1), 1.0f);
  EXPECT_FLOAT_EQ(clamp_float(-5, 0, 1), 0.0f);
}

// ---------------------------------------------------------------------------

class ViewCullingTest : public RenderCameraTest {
 protected:
  void SetUp() override {
    // The base reset comes first, so the side planes are not built on camera state left by an
    // earlier test.
    RenderCameraTest::SetUp();
    build_side_planes();
  }
  // The display list holds nothing but its end, because the cull test is given bounds and matrices
  // and no geometry has to be drawn.
  static std::vector<std::uint8_t> model_with(const writers::MeshBoundsSpec& bounds) {
    writers::MeshDataSpec spec;
    writers::DisplayListWriter dl;
    dl.end();
    spec.display_list = dl.bytes();
    spec.bounds = bounds;
    return writers::write_mesh_data(spec);
  }
  // Returns 1 when the model is culled and 0 when it is kept. MeshData only points into b, so b
  // must outlive the call.
  static int test(const std::vector<std::uint8_t>& b, float wx, float wy, float wz) {
    D3DXMATRIX node, world;
    D3DXMatrixIdentity(&node);
    D3DXMatrixTranslation(&world, wx, wy, wz);
    return model_cull_test(MeshData{b.data(), static_cast<std::uint32_t>(b.size())}, node, world);
  }
};

TEST_F(ViewCullingTest, BoxesAgainstTheSidePlanes) {
  writers::MeshBoundsSpec box;
  box.kind = 0;
  // At depth 1000 the left edge of the view is x = -1000 x 320 / 512 = -625
  // (the culling projection uses the 640-wide virtual screen).
  const float b[6] = {-10, -10, -10, 10, 10, 10};
  std::copy(b, b + 6, box.box);
  std::vector<std::uint8_t> m = model_with(box);
  EXPECT_EQ(test(m, 0, 0, 1000), 0);
  EXPECT_EQ(test(m, -625, 0, 1000), 0) << "straddles the left plane";
  // The box spans x -710 to -690. Even at its back face, depth 1010, the view's edge is at about
  // -631, so all corners are outside.
  EXPECT_EQ(test(m, -700, 0, 1000), 1) << "entirely left";
  EXPECT_EQ(test(m, 0, 0, 300000), 1) << "beyond far";
  // Behind the eye the mirrored corners still lie beyond the near side.
  EXPECT_EQ(test(m, 0, 0, -1000), 1);
  // Depths 120 to 140 enclose the near distance of 128.
  EXPECT_EQ(test(m, 0, 0, 130), 0) << "straddles the near plane";
  // The CULL_BOX command tests against the matrix of the last model test.
  test(m, -700, 0, 1000);
  // Command layout: the opcode in byte 0, then six floats from byte 4, minimum corner before
  // maximum.
  std::uint8_t cmd[28] = {5};
  std::memcpy(cmd + 4, b, 24);
  EXPECT_EQ(cull_box(cmd), 1);
}

TEST_F(ViewCullingTest, SpheresAndPointLists) {
  writers::MeshBoundsSpec s;
  s.kind = 1;
  const float sphere[4] = {0, 0, 0, 20};
  std::copy(sphere, sphere + 4, s.sphere);
  std::vector<std::uint8_t> m = model_with(s);
  // The sphere reaches depth 120 + 20 = 140, past near at 128. At 100 it reaches only 120 and is
  // culled.
  EXPECT_EQ(test(m, 0, 0, 120), 0) << "centre behind near, radius reaches past it";
  EXPECT_EQ(test(m, 0, 0, 100), 1);
  EXPECT_EQ(test(m, -2000, 0, 1000), 1);

  writers::MeshBoundsSpec none;
  none.kind = 3;
  EXPECT_EQ(test(model_with(none), 0, 0, 1000), 1) << "no points: always culled";
  writers::MeshBoundsSpec pts;
  pts.kind = 3;
  // Both points are outside the view, whose edges are at -625 and 625 here, but beyond different
  // planes. Culling needs all points beyond the same plane, since the shape between them may cross
  // the view.
  pts.points = {{-1000, 0, 0, 1}, {1000, 0, 0, 1}};
  EXPECT_EQ(test(model_with(pts), 0, 0, 1000), 0) << "points on both sides";
  writers::MeshBoundsSpec other;
  other.kind = 7;
  EXPECT_EQ(test(model_with(other), 0, 0, -5000), 0) << "other kinds are never culled";
}

TEST(ViewCullingVariants, PlainAndSimdAgree) {
  // The fixed seed repeats the same 2000 cases on each run, so the printed n identifies a failing
  // one.
  std::mt19937 gen(121);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  int outside = 0;
  for (int n = 0; n < 2000; ++n) {
    D3DXMATRIX m;
    for (auto& row : m.m)
      for (float& v : row) v = u(gen);
    float box[6];
    for (int i = 0; i < 3; ++i) {
      float a = u(gen), b = u(gen);
      // Sorting each pair keeps minimum <= maximum on every axis, in the order the box layout
      // expects.
      box[i] = std::min(a, b);
      box[i + 3] = std::max(a, b);
    }
    int plain = box_outside_variant(m, box, false);
    ASSERT_EQ(box_outside_variant(m, box, true), plain) << n;
    outside += plain;
  }
  // Agreement would prove little if nearly all boxes gave the same answer, so both outcomes must
  // occur more than 100 times.
  EXPECT_GT(outside, 100);
  EXPECT_LT(outside, 1900);
}

}  // namespace
