// Console test, clamp and blend words and the 3D clip rectangle.
#include <gtest/gtest.h>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "support/gfx_window.h"

using namespace plat;

namespace {

// Creates the shared window device on the first call and reuses it afterwards, so the tests can
// run in any order. Returns null when the device or the frame layer can't be started, which each
// test asserts before touching any state.
Direct3DDevice8* start() {
  if (!get_d3d_device()) {
    if (create_graphics(testsupport::gfx_window(), nullptr) != 0 || init_frame_layer() != 0) return nullptr;
  }
  set_frame_interval(0);
  return get_d3d_device();
}

// Reads the state back from the device itself, so the expectations cover what was really set and
// not a cached word.
std::uint32_t rs(D3DRENDERSTATETYPE s) {
  std::uint32_t v = 0;
  get_d3d_device()->GetRenderState(s, &v);
  return v;
}

TEST(ConsoleWords, TestWordsGiveTheirStates) {
  ASSERT_NE(start(), nullptr);
  // The low half is the alpha word and bit 16 upwards the depth word. 15 sets the enable bit and
  // compare 7 (not equal) with reference 0; 0x50000 sets the depth enable bit and compare 2, which
  // becomes less-or-equal.
  apply_test_word(15 | 0x50000);
  EXPECT_EQ(rs(D3DRS_ALPHATESTENABLE), 1u);
  EXPECT_EQ(rs(D3DRS_ALPHAFUNC), static_cast<std::uint32_t>(D3DCMP_NOTEQUAL));
  EXPECT_EQ(rs(D3DRS_ALPHAREF), 0u);
  EXPECT_EQ(rs(D3DRS_ZENABLE), 1u);
  EXPECT_EQ(rs(D3DRS_ZFUNC), static_cast<std::uint32_t>(D3DCMP_LESSEQUAL));
  EXPECT_EQ(rs(D3DRS_ZWRITEENABLE), 1u);
  // Bit 0 enables the test, bits 1 to 3 choose the compare and the reference starts at bit 4. The
  // reference is doubled for the device and capped: 1 gives 2, 127 gives 254, and 128 gives 255
  // because 256 would not fit.
  struct Case {
    std::uint32_t word, func, ref;
  } cases[] = {
      {1 | (6 << 1) | (128u << 4), D3DCMP_GREATER, 255},  // bit 11 set
      {1 | (5 << 1) | (127u << 4), D3DCMP_GREATEREQUAL, 254},
      {1 | (2 << 1), D3DCMP_LESS, 0},
      {1 | (4 << 1) | (1u << 4), D3DCMP_EQUAL, 2},
  };
  for (const Case& c : cases) {
    apply_alpha_test_word(c.word);
    EXPECT_EQ(rs(D3DRS_ALPHAFUNC), c.func);
    EXPECT_EQ(rs(D3DRS_ALPHAREF), c.ref);
  }
  // Compare never with fail mode 1: colour only, no depth writes.
  apply_alpha_test_word(1 | (1u << 12));
  EXPECT_EQ(rs(D3DRS_ALPHATESTENABLE), 0u);
  EXPECT_EQ(rs(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(rs(D3DRS_STENCILWRITEMASK), 0u);
  // A zero word must also turn depth writes back on, otherwise the colour-only mode above would
  // leak into later draws.
  apply_alpha_test_word(0);
  EXPECT_EQ(rs(D3DRS_ALPHATESTENABLE), 0u);
  EXPECT_EQ(rs(D3DRS_ZWRITEENABLE), 1u);
  // Compare 3 is the strict form of compare 2 used above, so equal depths no longer pass.
  apply_depth_test_word(0x10000 | (3u << 17));
  EXPECT_EQ(rs(D3DRS_ZFUNC), static_cast<std::uint32_t>(D3DCMP_LESS));
  apply_depth_test_word(0);
  EXPECT_EQ(rs(D3DRS_ZENABLE), 0u);
}

TEST(ConsoleWords, ClampAndBlendWords) {
  ASSERT_NE(start(), nullptr);
  std::uint32_t u = 0, v = 0;
  // U and V have separate fields: bit 0 clamps U, while the zero field from bit 2 leaves V
  // wrapping.
  apply_clamp_word(1 | (0 << 2));
  get_d3d_device()->GetTextureStageState(0, D3DTSS_ADDRESSU, &u);
  get_d3d_device()->GetTextureStageState(0, D3DTSS_ADDRESSV, &v);
  EXPECT_EQ(u, static_cast<std::uint32_t>(D3DTADDRESS_CLAMP));
  EXPECT_EQ(v, static_cast<std::uint32_t>(D3DTADDRESS_WRAP));
  // 'H' adds to the target, 'A' is ordinary alpha blending, and '*' switches blending off
  // altogether.
  apply_blend_char('H');
  EXPECT_EQ(rs(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(rs(D3DRS_DESTBLEND), static_cast<std::uint32_t>(D3DBLEND_ONE));
  apply_blend_char('A');
  EXPECT_EQ(rs(D3DRS_DESTBLEND), static_cast<std::uint32_t>(D3DBLEND_INVSRCALPHA));
  apply_blend_char('*');
  EXPECT_EQ(rs(D3DRS_ALPHABLENDENABLE), 0u);
}

TEST(ConsoleWords, ModelPassWordsApplyOnlyWhenChanged) {
  ASSERT_NE(start(), nullptr);
  // The device outlives the test: put back what the words change.
  const std::uint32_t cull = rs(D3DRS_CULLMODE), alpha_func = rs(D3DRS_ALPHAFUNC);
  // Forgets the words already applied, so the first apply below has to send them whatever an
  // earlier test left.
  reset_model_pass_words();
  set_cull_override(7, 0);
  apply_model_pass_words();
  EXPECT_EQ(rs(D3DRS_CULLMODE), static_cast<std::uint32_t>(D3DCULL_NONE));
  EXPECT_EQ(rs(D3DRS_ALPHAFUNC), static_cast<std::uint32_t>(D3DCMP_NOTEQUAL));
  EXPECT_FALSE(g_pass_words.alpha_test_changed);
  // An unchanged word is not applied again over a state set elsewhere.
  get_d3d_device()->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  apply_model_pass_words();
  EXPECT_EQ(rs(D3DRS_ALPHAFUNC), static_cast<std::uint32_t>(D3DCMP_ALWAYS));
  // Without the override the cull mode returns to clockwise, even though the alpha word is still
  // considered up to date.
  clear_cull_override();
  set_model_fog(1);
  apply_model_pass_words();
  EXPECT_EQ(rs(D3DRS_CULLMODE), static_cast<std::uint32_t>(D3DCULL_CW));
  EXPECT_EQ(rs(D3DRS_FOGENABLE), 1u);
  // Fog is applied on its own here, so that it is off on the device before the remembered words
  // are reset.
  set_model_fog(0);
  apply_model_fog();
  reset_model_pass_words();
  get_d3d_device()->SetRenderState(D3DRS_CULLMODE, cull);
  get_d3d_device()->SetRenderState(D3DRS_ALPHAFUNC, alpha_func);
}

TEST(ConsoleWords, ClipRectangleBecomesViewportAndProjectionCut) {
  ASSERT_NE(start(), nullptr);
  set_render_size(640, 480);
  g_clip_rect = ClipRect{};
  // Coordinates are on a 512x448 console screen with inclusive right and bottom edges, so 511 and
  // 447 become 639 and 479 at 640x480. A full-screen rectangle needs no projection cut.
  set_clip_rect(0, 0, 511, 447);
  EXPECT_EQ(g_clip_rect.x0, 0);
  EXPECT_EQ(g_clip_rect.x1, 639);
  EXPECT_EQ(g_clip_rect.y1, 479);
  EXPECT_FALSE(g_screen.projection_override);
  // The right half starts at 256 * 640 / 512 = 320 and ends at 639, which makes the viewport 320
  // wide.
  set_clip_rect(256, 0, 511, 447);
  EXPECT_EQ(g_clip_rect.x0, 320);
  D3DVIEWPORT8 vp;
  get_d3d_device()->GetViewport(&vp);
  EXPECT_EQ(vp.X, 320u);
  EXPECT_EQ(vp.Width, 320u);
  EXPECT_TRUE(g_screen.projection_override);
  ClipRect before = g_clip_rect;
  set_clip_rect(300, 0, 100, 447);  // right edge left of the left edge: ignored
  EXPECT_EQ(g_clip_rect.x0, before.x0);
  EXPECT_EQ(g_clip_rect.x1, before.x1);
  // Each packed word holds x in its low half and y in its high half. Going back to the full screen
  // must also drop the projection override.
  set_clip_rect_packed(0, 511u | (447u << 16));
  EXPECT_EQ(g_clip_rect.x0, 0);
  EXPECT_FALSE(g_screen.projection_override);
  // Ending the frame binds the effect target again with its own size, replacing the 640x480 set
  // here.
  end_frame();
}

}  // namespace
