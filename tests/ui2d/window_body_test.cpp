// Window body: fitting the panel around its content, the collapsed shapes,
// and the zoom and fade animations with their panel and dimmer alphas.
#include <gtest/gtest.h>

#include <limits>

#include "shell/console/game_objects.h"
#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_node.h"
#include "ui2d/window_body.h"
#include "ui2d_fixture.h"

namespace {

class WindowBodyTest : public ui2dtest::Ui2dTest {
 protected:
  void SetUp() override {
    Ui2dTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
    window_body_init(&body);
  }
  void TearDown() override {
    window_body_release(&body);
    Ui2dTest::TearDown();
  }
  void expect_rect(const float* got, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(got[0], x);
    EXPECT_FLOAT_EQ(got[1], y);
    EXPECT_FLOAT_EQ(got[2], w);
    EXPECT_FLOAT_EQ(got[3], h);
  }
  std::uint8_t dimmer_alpha() const { return body.dimmer->colours[0][3]; }
  WindowBody body;
};

TEST_F(WindowBodyTest, FreshBodyIsCollapsedAtTheCentreAndHidden) {
  EXPECT_EQ(body.state, 3);
  EXPECT_EQ(window_body_style(&body), 0);
  expect_rect(body.full, -177, -184, 354, 368);
  expect_rect(body.collapsed, -17, -20, 34, 40);
  expect_rect(body.shown, -17, -20, 34, 40);
  expect_rect(body.inner, -160, -164, 320, 328);
  EXPECT_FLOAT_EQ(window_body_content_height(&body), 328);
  EXPECT_EQ(body.window->visible, 0);
  EXPECT_EQ(body.holder->visible, 1);
  EXPECT_EQ(dimmer_alpha(), 0);
  EXPECT_FLOAT_EQ(body.root->x, -17);
  EXPECT_FLOAT_EQ(body.window->w, 34);

  // Without a body: the documented neutral answers.
  EXPECT_EQ(window_body_style(nullptr), -1);
  EXPECT_EQ(window_body_set_style(nullptr, 9), 2);
  EXPECT_EQ(window_body_set_shape(nullptr, -4), 0);
  EXPECT_EQ(window_body_open_zoom(nullptr), 1);
  EXPECT_FLOAT_EQ(window_body_depth(nullptr), 0.0f);
  EXPECT_FALSE(window_body_overflows(nullptr));
}

TEST_F(WindowBodyTest, AlignmentFitsThePanelAroundTheContent) {
  struct Case {
    int alignment;
    float inner[4];
    float full[4];
  };
  // Style 1 (inset 20, 20): inner area (20, 20, 160, 60), content 100 x 40.
  const Case cases[] = {
      {0, {20, 20, 160, 60}, {0, 0, 200, 100}},  {1, {50, 30, 100, 40}, {30, 10, 140, 80}},
      {2, {50, 20, 100, 40}, {30, 0, 140, 80}},  {3, {50, 40, 100, 40}, {30, 20, 140, 80}},
      {5, {80, 30, 100, 40}, {60, 10, 140, 80}}, {6, {20, 20, 100, 40}, {0, 0, 140, 80}},
      {8, {20, 30, 160, 40}, {0, 10, 200, 80}},  {10, {20, 40, 160, 40}, {0, 20, 200, 80}},
  };
  EXPECT_EQ(window_body_set_style(&body, 1), 1);
  const float rect[4] = {0, 0, 200, 100};
  window_body_set_rect(&body, rect);
  window_body_set_content_size(&body, 100, 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    window_body_set_alignment(&body, c.alignment);
    window_body_apply(&body);
    expect_rect(body.inner, c.inner[0], c.inner[1], c.inner[2], c.inner[3]);
    expect_rect(body.full, c.full[0], c.full[1], c.full[2], c.full[3]);
    EXPECT_FALSE(window_body_overflows(&body));
  }
  float relative[4];
  window_body_inner_rect(&body, 1, relative);
  expect_rect(relative, 20, 20, 160, 40);
  float size[2];
  window_body_inner_size(&body, size);
  EXPECT_FLOAT_EQ(size[0], 160);
  EXPECT_FLOAT_EQ(size[1], 60);

  // Content taller than the area keeps the area's height and overflows;
  // a wider one is clamped to the area's width; NaN counts as nothing.
  window_body_set_alignment(&body, 1);
  window_body_set_content_size(&body, 500, 500);
  window_body_apply(&body);
  expect_rect(body.inner, 20, 20, 160, 60);
  EXPECT_TRUE(window_body_overflows(&body));
  window_body_set_content_size(&body, std::numeric_limits<float>::quiet_NaN(), -3);
  EXPECT_FLOAT_EQ(window_body_content_height(&body), 0);
  EXPECT_FLOAT_EQ(body.content_w, 0);
}

TEST_F(WindowBodyTest, CollapsedShapesAndMinimumSizes) {
  // A rect below twice the corner inset is raised to it.
  const float tiny[4] = {10, 10, 5, 5};
  window_body_set_rect(&body, tiny);
  expect_rect(body.wanted, 10, 10, 34, 40);

  window_body_set_alignment(&body, 0);
  const float rect[4] = {0, 0, 200, 100};  // style 0: inset 17, 20
  window_body_set_rect(&body, rect);
  struct Case {
    int shape;
    float c[4];
  };
  const Case cases[] = {{1, {83, 30, 34, 40}},  {3, {0, 60, 34, 40}},  {4, {166, 0, 34, 40}},
                        {7, {0, 30, 200, 40}},  {8, {0, 60, 200, 40}}, {10, {83, 0, 34, 100}},
                        {11, {166, 0, 34, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    window_body_set_shape(&body, c.shape);
    window_body_apply(&body);
    expect_rect(body.collapsed, c.c[0], c.c[1], c.c[2], c.c[3]);
    expect_rect(body.shown, c.c[0], c.c[1], c.c[2], c.c[3]);
  }

  // A collapsed rect of the owner's own survives apply until a shape is set.
  const float own[4] = {-50, -60, 1, 1};
  window_body_set_collapsed_rect(&body, own);
  EXPECT_EQ(body.shape, 0);
  window_body_apply(&body);
  expect_rect(body.collapsed, -50, -60, 34, 40);
  window_body_set_instant(&body, 1);
  window_body_close_zoom(&body);
  expect_rect(body.shown, -50, -60, 34, 40);
  window_body_set_shape(&body, 2);
  window_body_apply(&body);
  expect_rect(body.collapsed, 0, 0, 34, 40);
}

TEST_F(WindowBodyTest, ZoomOpensOverTenFramesAndDimsTheScreen) {
  const float rect[4] = {-100, -50, 200, 100};
  window_body_set_alignment(&body, 0);
  window_body_set_rect(&body, rect);
  window_body_apply(&body);  // shape 1: collapsed (-17, -20, 34, 40)
  for (int frame = 1; frame <= 9; ++frame) {
    ASSERT_EQ(window_body_open_zoom(&body), 0) << frame;
    EXPECT_EQ(body.state, 1);
    EXPECT_EQ(body.window->visible, 1);
  }
  // Frame 9: 90% of the way, dimmer at 91.
  EXPECT_NEAR(body.shown[0], -17 + (-100 + 17) * 0.9f, 1e-3);
  EXPECT_NEAR(body.shown[2], 34 + (200 - 34) * 0.9f, 1e-3);
  EXPECT_EQ(dimmer_alpha(), 91);
  EXPECT_EQ(window_body_open_zoom(&body), 1);
  EXPECT_EQ(body.state, 2);
  EXPECT_EQ(body.count, 0);
  expect_rect(body.shown, -100, -50, 200, 100);
  EXPECT_FLOAT_EQ(body.window->w, 200);
  EXPECT_EQ(dimmer_alpha(), 102);
  EXPECT_EQ(window_body_alpha(&body), 255);
  float track[4];
  window_body_scroll_track(&body, 0, track);
  expect_rect(track, 83, -41, 8, 82);

  // Closing zooms back and hides the panel at the end.
  int steps = 1;
  while (!window_body_close_zoom(&body)) ++steps;
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(body.state, 0);
  EXPECT_EQ(body.window->visible, 0);
  EXPECT_EQ(dimmer_alpha(), 0);
  expect_rect(body.shown, -17, -20, 34, 40);
}

TEST_F(WindowBodyTest, FadeShadesTheInnerSpriteTopToBottom) {
  window_body_apply(&body);
  ASSERT_EQ(window_body_open_fade(&body), 0);
  // Style 0 starts 5 wider on each side.
  EXPECT_NEAR(body.shown[0], -177 - 5 * 0.9f, 1e-3);
  EXPECT_EQ(window_body_alpha(&body), 25);
  EXPECT_EQ(body.inner_sprite->colours[0][3], 25);
  EXPECT_EQ(body.inner_sprite->colours[1][3], 25);
  EXPECT_EQ(body.inner_sprite->colours[2][3], 0);
  EXPECT_EQ(body.inner_sprite->colours[3][3], 0);
  while (!window_body_open_fade(&body)) {
  }
  EXPECT_EQ(body.state, 2);
  EXPECT_EQ(window_body_alpha(&body), 255);

  // Instant: the close fade ends on its first step at its end values.
  window_body_set_instant(&body, 1);
  EXPECT_EQ(window_body_close_fade(&body), 1);
  EXPECT_EQ(body.state, 0);
  EXPECT_EQ(window_body_alpha(&body), 0);
  EXPECT_EQ(dimmer_alpha(), 0);
  EXPECT_EQ(body.window->visible, 0);
  expect_rect(body.shown, -177, -184, 354, 368);
}

TEST_F(WindowBodyTest, StyleTwoHidesTheInnerSpriteAndDepthReachesTheNodes) {
  window_body_set_style(&body, 2);
  window_body_apply(&body);
  EXPECT_EQ(body.holder->visible, 0);
  expect_rect(body.collapsed, -8, -8, 16, 16);
  window_body_set_depth(&body, 640.0f);
  EXPECT_FLOAT_EQ(window_body_depth(&body), 640.0f);
  window_body_set_layer(&body, 2.9f);
  EXPECT_EQ(body.window->layer, 2);
  window_body_release(&body);
  EXPECT_EQ(body.root, nullptr);
  EXPECT_EQ(window_body_open_fade(&body), 1);
}

// The opened body drawn on the device over a white screen: the dimmer
// darkens everything around the panel, the inner sprite shades from its
// grey at the top into the window's fill at the bottom, and a closed body
// leaves the screen untouched.
class WindowBodyDrawTest : public ui2dtest::Ui2dDrawTest {
 protected:
  void SetUp() override {
    Ui2dDrawTest::SetUp();
    g_list_head_pool = ListHeadPool{};
    reset_object_lists();
    ASSERT_TRUE(ui2dtest::load_interface_pack());
    ASSERT_NE(select_texture(kInterfaceSheetTexture), nullptr);
    window_body_init(&body);
  }
  void TearDown() override {
    window_body_release(&body);
    clear_current_texture();
    free_texture_pack(0x30000);
    Ui2dDrawTest::TearDown();
  }
  void draw_on_white() {
    device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xffffffffu, 1.0f, 0);
    draw_frame();
  }
  static int red(std::uint32_t p) { return (p >> 16) & 0xff; }
  static int green(std::uint32_t p) { return (p >> 8) & 0xff; }
  static int blue(std::uint32_t p) { return p & 0xff; }
  WindowBody body;
};

TEST_F(WindowBodyDrawTest, OpenPanelOverADimmedScreen) {
  const float rect[4] = {-100, -50, 200, 100};
  window_body_set_alignment(&body, 0);
  window_body_set_rect(&body, rect);
  window_body_set_depth(&body, 10.0f);
  window_body_apply(&body);
  draw_on_white();
  EXPECT_EQ(pixel(50, 30), 0xffffffu) << "closed: nothing drawn";
  while (!window_body_open_zoom(&body)) {
  }
  // Two frames: the second is drawn with the filtering the first left set.
  draw_on_white();
  draw_on_white();
  // Outside the panel (screen x 195..445, y 186..293): white under black at
  // alpha 102, about 153, evenly from edge to edge.
  for (std::uint32_t p : {pixel(2, 2), pixel(50, 30), pixel(637, 477), pixel(320, 120), pixel(220, 180)}) {
    EXPECT_NEAR(red(p), 153, 4);
    EXPECT_EQ(red(p), blue(p));
  }
  // Just inside the inner sprite's top edge: its grey (115, 126, 131).
  const std::uint32_t top = pixel(320, 199);
  EXPECT_NEAR(red(top), 115, 12);
  EXPECT_NEAR(green(top), 126, 12);
  EXPECT_NEAR(blue(top), 131, 12);
  // Near the bottom the shading has faded out: the window's navy fill.
  const std::uint32_t bottom = pixel(320, 282);
  EXPECT_GT(blue(bottom), red(bottom) + 20);
  EXPECT_LT(red(bottom), 100);
  // Closing takes it all away again.
  while (!window_body_close_zoom(&body)) {
  }
  draw_on_white();
  EXPECT_EQ(pixel(50, 30), 0xffffffu);
  EXPECT_EQ(pixel(320, 240), 0xffffffu);
}

}  // namespace
