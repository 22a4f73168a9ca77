// Primitive draw state and drawers: state words, the vertex and index lists
// handed to the rings, refusals above the ring size, the screen colour quad
// by pixel probe, screen sprites against the sprite box, the window node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/data/prim_draw.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/dynamic_rings.h"
#include "platform/d3d8.h"
#include "support/gfx_window.h"

using namespace plat;
using testsupport::colour_near;

namespace {

// Bytes of a device buffer, read through a read-only lock.
template <class Buffer>
void read_buffer(Buffer* b, std::uint32_t offset, std::uint32_t size, void* out) {
  std::uint8_t* p = nullptr;
  if (size == 0 || b->Lock(offset, size, &p, D3DLOCK_READONLY) != D3D_OK) return;
  std::memcpy(out, p, size);
  b->Unlock();
}

// The indices of the index range used by the last draw.
std::vector<std::uint16_t> last_indices() {
  std::vector<std::uint16_t> out(g_rings.index_used - g_rings.index_start);
  read_buffer(g_rings.index[g_rings.index_current], g_rings.index_start * 2,
              static_cast<std::uint32_t>(out.size() * 2), out.data());
  return out;
}

struct RingVertex {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};

std::vector<RingVertex> last_vertices() {
  std::vector<RingVertex> out(g_rings.vertex_used - g_rings.vertex_start);
  read_buffer(g_rings.vertex[g_rings.vertex_current],
              static_cast<std::uint32_t>(g_rings.vertex_start * sizeof(RingVertex)),
              static_cast<std::uint32_t>(out.size() * sizeof(RingVertex)), out.data());
  return out;
}

class PrimDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testsupport::graphics_layer(), nullptr);
    ASSERT_TRUE(g_rings.ready);
    saved_screen_ = g_screen;
    reset_prim_draw_state();
    apply_prim_draw_state();
  }
  void TearDown() override {
    g_screen = saved_screen_;
    g_screen.dirty = true;
    reset_prim_draw_state();
    set_prim_screen_box(512, 448);
    reset_2d_layer_nodes();
    begin_frame_baseline();
  }
  // Back to the frame layer's defaults for the next test.
  static void begin_frame_baseline() {
    Direct3DDevice8* d = get_d3d_device();
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  ScreenValues saved_screen_;
  std::vector<PrimVertex> vertices_ = std::vector<PrimVertex>(64);
};

}  // namespace

TEST_F(PrimDraw, TestWordsOfTheDepthSetters) {
  struct Case {
    void (*setter)();
    std::uint32_t word;
  };
  for (Case c : {Case{[] {}, 0x50003u}, Case{prim_no_depth_write, 0x51001u}, Case{prim_no_depth, 0x31001u}}) {
    reset_prim_draw_state();
    g_prim.test_word_high = 7;
    c.setter();
    EXPECT_EQ(g_prim.test_word, c.word);
  }
  EXPECT_EQ(g_prim.test_word_high, 0u);
  // The reset keeps the fog colour, range and density.
  set_prim_fog_colour(1, 2, 3);
  set_prim_fog_range(100, 900);
  set_prim_blend(0x48, 0x20);
  set_prim_cull(1);
  set_prim_space(2);
  reset_prim_draw_state();
  EXPECT_EQ(g_prim.blend_word, 0x44u);
  EXPECT_EQ(g_prim.cull, 0);
  EXPECT_EQ(g_prim.space, 0);
  EXPECT_EQ(g_prim.fog_colour[2], 3);
  EXPECT_EQ(g_prim.fog_end, 900.0f);
}

TEST_F(PrimDraw, QuadsWithoutIndicesMakeTwoTrianglesEach) {
  PrimObject o;
  o.flags = kPrimKindQuads | kPrimVertexColours;
  o.count = 2;
  o.vertices = vertices_.data();
  EXPECT_GE(draw_prim_object(&o), 0);
  EXPECT_EQ(last_indices(), (std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
  EXPECT_EQ(last_vertices().size(), 8u);

  // With indices: (a, b, c, d) gives (a, b, c) and (b, d, c); the vertex
  // count is the largest index plus one.
  const std::uint16_t quad[4] = {9, 3, 5, 0};
  o.count = 1;
  o.indices = quad;
  EXPECT_GE(draw_prim_object(&o), 0);
  EXPECT_EQ(last_indices(), (std::vector<std::uint16_t>{9, 3, 5, 3, 0, 5}));
  EXPECT_EQ(last_vertices().size(), 10u);
}

TEST_F(PrimDraw, ElementCountsOfLinesAndTriangles) {
  struct Case {
    std::uint16_t flags;
    std::uint16_t count;
    std::size_t vertices;
  };
  const Case cases[] = {
      {0x73, 12, 14},                                   // textured, vertex-coloured triangle strip
      {kPrimKindTriangles | kPrimFan, 5, 7},            // fan
      {kPrimKindTriangles, 4, 12},                      // list
      {kPrimKindLines | kPrimStrip, 6, 7},              // line strip
      {kPrimKindLines, 6, 12},                          // line list
  };
  for (const Case& c : cases) {
    PrimObject o;
    o.flags = c.flags;
    o.count = c.count;
    o.vertices = vertices_.data();
    EXPECT_GE(draw_prim_object(&o), 0) << std::hex << c.flags;
    EXPECT_EQ(last_vertices().size(), c.vertices) << std::hex << c.flags;
  }
  // Indexed: the indices go to the ring, vertices up to the largest index.
  const std::uint16_t list[6] = {0, 2, 1, 2, 6, 1};
  PrimObject o;
  o.flags = kPrimKindTriangles;
  o.count = 2;
  o.vertices = vertices_.data();
  o.indices = list;
  EXPECT_GE(draw_prim_object(&o), 0);
  EXPECT_EQ(last_indices(), (std::vector<std::uint16_t>{0, 2, 1, 2, 6, 1}));
  EXPECT_EQ(last_vertices().size(), 7u);
  o.flags = 9;  // unknown kind
  EXPECT_EQ(draw_prim_object(&o), 0);
}

TEST_F(PrimDraw, CountsAboveTheRingSizeAreRefused) {
  std::vector<PrimVertex> many(5000);
  PrimObject o;
  o.vertices = many.data();
  o.flags = kPrimKindTriangles;
  o.count = 1366;  // 4098 vertices
  EXPECT_LT(draw_prim_object(&o), 0);
  o.flags = kPrimKindQuads;
  o.count = 683;  // 4098 indices
  EXPECT_EQ(draw_prim_object(&o), 0);
  o.count = 682;  // 4092 indices, 2728 vertices: served
  EXPECT_GE(draw_prim_object(&o), 0);
  // An index above the ring size needs more vertices than a ring holds.
  const std::uint16_t far_index[3] = {0, 1, 4500};
  o.flags = kPrimKindTriangles;
  o.count = 1;
  o.indices = far_index;
  EXPECT_LT(draw_prim_object(&o), 0);
}

TEST_F(PrimDraw, CentredFan8ColoursTheRimWithColourOne) {
  const std::uint8_t colours[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  float uvs[18];
  for (int i = 0; i < 18; ++i) uvs[i] = static_cast<float>(i);
  PrimQuad q;
  q.width = 4.0f;
  q.height = 2.0f;
  q.colour_mode = 4;
  q.colours = colours;
  q.uvs = uvs;
  draw_centered_quad_fan8(&q);
  std::vector<RingVertex> v = last_vertices();
  ASSERT_EQ(v.size(), 10u);
  EXPECT_EQ(v[0].colour, 0x280a141eu);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(v[i].colour, 0x50323c46u) << i;
  EXPECT_EQ(v[9].u, uvs[2]);  // the closing vertex repeats vertex 1
  EXPECT_EQ(v[9].x, -2.0f);
  EXPECT_EQ(v[9].y, -1.0f);
  EXPECT_EQ(v[4].x, 2.0f);  // the right edge midpoint
  EXPECT_EQ(v[4].y, 0.0f);
}

TEST_F(PrimDraw, ScreenColourQuadAddsItsCornerColours) {
  Direct3DDevice8* d = get_d3d_device();
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
  const std::uint8_t c[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  draw_screen_colour_quad(c);
  const int w = backbuffer_width(), h = backbuffer_height();
  std::uint32_t p = 0;
  d->read_pixels(nullptr, 1, 1, 1, 1, &p);
  EXPECT_TRUE(colour_near(p, 0xffff0000u, 6)) << std::hex << p;
  d->read_pixels(nullptr, 1, h - 2, 1, 1, &p);
  EXPECT_TRUE(colour_near(p, 0xff00ff00u, 6)) << std::hex << p;
  d->read_pixels(nullptr, w - 2, 1, 1, 1, &p);
  EXPECT_TRUE(colour_near(p, 0xff0000ffu, 6)) << std::hex << p;
  // Additive: a second quad adds onto the first.
  const std::uint8_t dim[16] = {0, 0, 100, 255, 0, 0, 100, 255, 0, 0, 100, 255, 0, 0, 100, 255};
  draw_screen_colour_quad(dim);
  d->read_pixels(nullptr, 1, 1, 1, 1, &p);
  EXPECT_TRUE(colour_near(p, 0xffff0064u, 6)) << std::hex << p;
}

TEST_F(PrimDraw, SpriteScreenBoxAndAngle) {
  set_prim_screen_box(512, 448);
  EXPECT_EQ(g_sprite_box.x_min, 28672);
  EXPECT_EQ(g_sprite_box.x_max, 36864);
  EXPECT_EQ(g_sprite_box.y_min, 29184);
  EXPECT_EQ(g_sprite_box.y_max, 36352);
  const float pi = 3.14159265f;
  EXPECT_NEAR(normalise_sprite_angle(1.5f * pi), -0.5f * pi, 1e-5f);
  EXPECT_NEAR(normalise_sprite_angle(-1.5f * pi), 0.5f * pi, 1e-5f);
  EXPECT_NEAR(normalise_sprite_angle(0.25f * pi), 0.25f * pi, 1e-5f);
}

TEST_F(PrimDraw, SpritesBeyondOneEdgeOfTheBoxAreNotDrawn) {
  // Identity view, distance 512 on a 640x480 viewport: a point at depth 1000
  // lands at console x = 2048 + 0.512 x.
  g_screen.projection_distance = 512.0f;
  g_screen.screen_width = g_screen.viewport[2] = 640;
  g_screen.screen_height = g_screen.viewport[3] = 480;
  g_screen.near_clip = 128.0f;
  g_screen.far_clip = 200000.0f;
  g_screen.depth_range[0] = 1.0f;
  g_screen.depth_range[1] = 65535.0f;
  for (auto& row : g_screen.view_matrix.m)
    for (float& v : row) v = 0.0f;
  for (int i = 0; i < 4; ++i) g_screen.view_matrix.m[i][i] = 1.0f;
  for (float& a : g_screen.axis_scale) a = 1.0f;
  g_screen.dirty = true;
  set_prim_screen_box(512, 448);
  ScreenSprite s;
  s.z = 1000.0f;
  s.width = s.height = 200.0f;
  SpriteCorner c[4];
  EXPECT_TRUE(screen_sprite_corners(&s, c));
  EXPECT_EQ(c[0].x, 31948);  // (2048 - 100 x 0.512) x 16, truncated
  s.x = -2000.0f;                          // every corner left of x_min
  EXPECT_FALSE(screen_sprite_corners(&s, c));
  s.x = -500.0f;                           // across x_min
  EXPECT_TRUE(screen_sprite_corners(&s, c));
  s.x = 0.0f;
  s.z = -1000.0f;  // behind the eye
  EXPECT_FALSE(screen_sprite_corners(&s, c));
}

TEST_F(PrimDraw, WindowNodeCellsAndWalk) {
  WindowNode wn;
  wn.node.x = 10.0f;
  wn.node.y = 20.0f;
  wn.node.w = 100.0f;
  wn.node.h = 40.0f;
  wn.node.depth = 3.0f;
  const float origin[4] = {5.0f, 6.0f, 0.0f, 0.0f};
  window_frame_geometry(&wn, origin);
  // Centre size (60, 0): the zero height clears the left and right edges and
  // the centre, leaving the corners and the top and bottom edges.
  EXPECT_EQ(wn.cell_count, 6);
  EXPECT_EQ(std::vector<int>(wn.cells, wn.cells + 9), (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(wn.local_grid[0][0], 15.0f);
  EXPECT_EQ(wn.local_grid[0][1], 26.0f);
  EXPECT_EQ(wn.local_grid[1 * 4 + 2][0], 15.0f + 80.0f);  // column 2: w - cw
  EXPECT_EQ(wn.local_grid[1 * 4 + 2][1], 26.0f + 20.0f);  // row 1: ch
  EXPECT_EQ(wn.local_grid[15][2], 3.0f);
  EXPECT_EQ(wn.projected_grid[15][3], 1.0f);
  wn.style = 2;
  window_frame_geometry(&wn, origin);
  EXPECT_EQ(wn.cell_count, 9);  // corners of 8: centre (84, 24)

  // The walk: children get the dirty bits and the first grid point, the total
  // is the base value plus theirs, and the node is queued once.
  static float seen_origin[4];
  UiNode a, b;
  a.place = [](UiNode* n, const float o[4]) -> std::int32_t {
    std::memcpy(seen_origin, o, sizeof seen_origin);
    return n->dirty ? 10 : 1;
  };
  b.place = [](UiNode*, const float*) -> std::int32_t { return 5; };
  a.next_sibling = &b;
  wn.node.first_child = &a;
  wn.node.base_value = 100;
  wn.node.dirty = 1;
  reset_2d_layer_nodes();
  EXPECT_EQ(window_node_update(&wn, origin), 115);
  EXPECT_EQ(wn.node.total_value, 115);
  EXPECT_EQ(wn.node.dirty, 0);
  EXPECT_EQ(a.dirty, 1);
  EXPECT_EQ(seen_origin[0], 15.0f);
  EXPECT_EQ(g_layer_2d_nodes.queued, 1u);
  wn.node.visible = 0;
  EXPECT_EQ(window_node_update(&wn, origin), 0);
  EXPECT_EQ(g_layer_2d_nodes.queued, 1u);
}

TEST_F(PrimDraw, FogHandsItsValuesToTheRenderer) {
  set_prim_fog_colour(200, 100, 50);
  set_prim_fog_density(128);
  set_prim_fog_range(1000, 5000);
  prim_fog_off();
  EXPECT_EQ(g_prim.fog_on, 0);
  EXPECT_EQ(g_screen.fog_density, 0.0f);
  apply_prim_fog();
  EXPECT_EQ(g_prim.fog_on, 1);
  EXPECT_EQ(g_screen.fog_density, 128.0f);
  EXPECT_EQ(g_screen.fog_colour[0], 200.0f);
  EXPECT_EQ(g_screen.fog_start, 1000.0f);
  apply_prim_draw_state();
  std::uint32_t on = 0;
  get_d3d_device()->GetRenderState(D3DRS_FOGENABLE, &on);
  EXPECT_EQ(on, 1u);
}
