// The team strength chart over the generated chart layout: where its
// pentagons point for a team's ratings, how they move and blink, and what
// it draws.
#include "modes/team_strength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "boot_fixture.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/team_data.h"
#include "support/gfx_window.h"
#include "support/png_out.h"
#include "ui2d/draw_layers.h"
#include "ui2d/fonts.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/ui2d.h"
#include "writers/demo_front_end.h"
#include "writers/layout_writer.h"

namespace {

constexpr FileId kChartLayout = 0x10289;

void add_chart_layout() {
  const std::vector<std::uint8_t> bytes = writers::write_layout_file(writers::demo_strength_chart_layout_data());
  auto* block = static_cast<std::uint8_t*>(heap_malloc(bytes.size()));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_NE(add_layout_file(kChartLayout, block, bytes.size()), nullptr);
}

class TeamChartTest : public kvtest::BootedGame {
 protected:
  void SetUp() override {
    kvtest::BootedGame::SetUp();
    TexInit();
    init_node_systems();
    register_font_aliases();
    add_chart_layout();
  }
  void TearDown() override {
    free_layout_file(kChartLayout);
    reset_2d_frame();
    TexTerm();
  }
};

float length(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

TEST_F(TeamChartTest, PentagonPointsFollowTheRatingsAndMoveInFiveSteps) {
  ASSERT_GT(boot(), 0);
  TeamChart* c = create_team_chart();
  ASSERT_NE(c, nullptr);
  // The generated layout: the centre at the origin, the axis ends at the
  // chart's radius.
  EXPECT_FLOAT_EQ(c->centre[0], 0.0f);
  EXPECT_FLOAT_EQ(c->centre[1], 0.0f);
  for (const auto& end : c->axis_end) EXPECT_NEAR(length(end, c->centre), writers::kStrengthChartRadius, 0.1f);
  EXPECT_LT(c->axis_end[0][1], 0.1f - writers::kStrengthChartRadius) << "the first axis points up";

  constexpr TeamId kTeam = 64;
  std::uint8_t r[kRatingCategories];
  team_ratings(r, kTeam);
  set_chart_team(c, kTeam, 0);
  constexpr int kCategoryOfAxis[kChartAxes] = {2, 1, 4, 3, 0};
  for (int a = 0; a < kChartAxes; ++a) {
    SCOPED_TRACE(a);
    const int v = r[kCategoryOfAxis[a]];
    const float fraction = v > 24 ? std::fmin(1.0f, static_cast<float>(v - 24) / 75.0f) : 0.0f;
    EXPECT_NEAR(length(c->target[0][a], c->centre), length(c->axis_end[a], c->centre) * fraction, 0.01f);
  }
  // A fifth of the way a frame: there after five frames, and it stays.
  // (Watched on the axis whose point lies furthest out: an axis whose
  // rating is too low to show stays at the centre from the start.)
  int far = 0;
  for (int a = 1; a < kChartAxes; ++a)
    if (length(c->target[0][a], c->centre) > length(c->target[0][far], c->centre)) far = a;
  ASSERT_GT(length(c->target[0][far], c->centre), 1.0f);
  for (int frame = 0; frame < 4; ++frame) update_team_chart(c);
  EXPECT_GT(length(c->current[0][far], c->target[0][far]), 0.01f);
  for (int frame = 0; frame < 3; ++frame) update_team_chart(c);
  for (int a = 0; a < kChartAxes; ++a) {
    EXPECT_FLOAT_EQ(c->current[0][a][0], c->target[0][a][0]);
    EXPECT_FLOAT_EQ(c->current[0][a][1], c->target[0][a][1]);
  }
  // Team 234 collapses the side to the centre; side 2 changes nothing.
  set_chart_team(c, 234, 0);
  for (int frame = 0; frame < 8; ++frame) update_team_chart(c);
  for (int a = 0; a < kChartAxes; ++a) EXPECT_FLOAT_EQ(length(c->current[0][a], c->centre), 0.0f);
  for (int e = 0; e < kChartLines; ++e) EXPECT_EQ(c->lines[0][e]->visible, 0) << "equal points hide the edge";
  set_chart_team(c, kTeam, 2);
  EXPECT_EQ(c->team[0], 234);
  free_team_chart(c);
}

TEST_F(TeamChartTest, SecondSideBlinksOnlyWhileShown) {
  TeamChart* c = create_team_chart();
  ASSERT_NE(c, nullptr);
  update_team_chart(c);
  std::uint8_t alpha = 0;
  get_sprite_alpha(c->lines[1][0], &alpha);
  EXPECT_EQ(alpha, 32);
  get_sprite_alpha(c->lines[0][1], &alpha);
  EXPECT_EQ(alpha, 255);
  show_chart_side(c, 1, 1);
  std::vector<int> inner;
  for (int frame = 0; frame < 200; ++frame) {
    update_team_chart(c);
    get_sprite_alpha(c->lines[0][1], &alpha);
    inner.push_back(alpha);
    std::uint8_t other = 0;
    get_sprite_alpha(c->lines[1][1], &other);
    EXPECT_EQ(alpha + other, 383) << frame;
  }
  EXPECT_EQ(*std::min_element(inner.begin(), inner.end()), 128);
  EXPECT_EQ(*std::max_element(inner.begin(), inner.end()), 255);
  free_team_chart(c);
}

// The chart drawn on the headless device: both outlines over the panel,
// the home side's blue at the top axis end of a strong side, the panel's
// navy at the centre. KV_CHART_PNG names a file to look at.
TEST_F(TeamChartTest, DrawsBothOutlinesOverThePanel) {
  ASSERT_GT(boot(), 0);
  plat::Direct3DDevice8* device = testsupport::gfx_device();
  ASSERT_NE(device, nullptr);
  g_graphics.device = device;
  g_graphics.render_width = 640;
  g_graphics.render_height = 480;
  init_presets();
  update_depth_mapping();
  TeamChart* c = create_team_chart();
  ASSERT_NE(c, nullptr);
  set_chart_team(c, 64, 0);
  set_chart_team(c, 3, 1);
  show_chart_side(c, 1, 1);
  for (int frame = 0; frame < 8; ++frame) update_team_chart(c);
  device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
  device->BeginScene();
  run_update_list();
  for (int layer : {2, 0, 3, 1}) run_draw_layer(layer);
  device->EndScene();
  std::vector<std::uint32_t> pixels(640 * 480);
  device->read_pixels(nullptr, 0, 0, 640, 480, pixels.data());
  for (std::uint32_t& p : pixels) p &= 0xffffffu;
  if (const char* path = std::getenv("KV_CHART_PNG")) testsupport::write_png(path, pixels, 640, 480);
  // Console (0, 0) is the screen's centre; 512 x 448 scaled to 640 x 480.
  auto at = [&](float x, float y) {
    const int px = static_cast<int>(320.0f + x * 640.0f / 512.0f);
    const int py = static_cast<int>(240.0f + y * 480.0f / 448.0f);
    return pixels[static_cast<std::size_t>(py * 640 + px)];
  };
  int bluish = 0, reddish = 0;
  for (std::uint32_t p : pixels) {
    const int r = static_cast<int>(p >> 16 & 0xff), b = static_cast<int>(p & 0xff);
    if (b > 150 && b > r + 40) ++bluish;
    if (r > 150 && r > b + 40) ++reddish;
  }
  EXPECT_GT(bluish, 100) << "the home outline";
  EXPECT_GT(reddish, 100) << "the away outline";
  const std::uint32_t centre = at(0, 0);
  EXPECT_NE(centre, 0u) << "the panel is drawn";
  free_team_chart(c);
  reset_clip_rect();
  release_presets();
  g_graphics.device = nullptr;
}

TEST(TeamChartLines, BandAroundTheSegment) {
  Sprite* s = create_sprite();
  const float a[2] = {10, 20}, b[2] = {10, 60};
  set_line_sprite(a, b, s, 4);
  float v[4][4];
  get_sprite_vertices(s, v);
  EXPECT_EQ(s->visible, 1);
  // A vertical segment: the band is 2 to either side in x.
  EXPECT_FLOAT_EQ(std::fabs(v[0][0] - v[2][0]), 4.0f);
  EXPECT_FLOAT_EQ(v[0][1], 20.0f);
  EXPECT_FLOAT_EQ(v[1][1], 60.0f);
  set_line_sprite(a, a, s, 4);
  EXPECT_EQ(s->visible, 0);
  delete s;
}

}  // namespace
