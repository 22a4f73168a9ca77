// Screen passes on the headless device: the blur by texture-unit count, the
// band thresholds and depths, the depth-band composite by pixel probe, and
// the console-screen blit with its offset and scale.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_effects.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/depth_bands.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/screen_passes.h"
#include "platform/d3d8.h"
#include "support/gfx_window.h"

using namespace plat;
using testsupport::colour_near;

namespace {

// A managed A8R8G8B8 texture from rows of pixels, top row first.
Direct3DTexture8* make_texture(int w, int h, const std::vector<std::uint32_t>& pixels) {
  // The pointer stays null when creation fails and the caller gets null back, so each test asserts
  // on it or relies on creation having worked; the caller releases the texture.
  Direct3DTexture8* t = nullptr;
  if (FAILED(get_d3d_device()->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t))) return nullptr;
  D3DLOCKED_RECT lr;
  t->LockRect(0, &lr, nullptr, 0);
  // Rows are copied one by one because the locked pitch may be larger than w * 4 bytes. The vector
  // must hold at least w * h pixels.
  for (int y = 0; y < h; ++y) std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch, &pixels[y * w], w * 4);
  t->UnlockRect(0);
  return t;
}

// Reads one pixel back from the surface. A failed read is recorded as a test failure without
// stopping the caller, so p starts at 0 and not with a random value.
std::uint32_t pixel_of(Direct3DSurface8* s, int x, int y) {
  std::uint32_t p = 0;
  EXPECT_TRUE(get_d3d_device()->read_pixels(s, x, y, 1, 1, &p));
  return p;
}

// The member order must match the vertex format set in scene_quad(): position with rhw, then
// diffuse colour, then one pair of texture coordinates. The struct size is also passed as the
// vertex stride.
struct Tl {
  float x, y, z, rhw;
  D3DCOLOR c;
  float u, v;
};

// A quad over back-buffer pixels [x0, x1) x [y0, y1) at depth z with depth
// writes, textured or coloured.
void scene_quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR c, Direct3DTexture8* tex, float u1) {
  Direct3DDevice8* d = get_d3d_device();
  // Direct3D 8 puts pixel centres at whole coordinates, so every corner moves by half a pixel.
  // With x0 = 0 and x1 = 320 the quad spans -0.5 to 319.5 and covers exactly the centres 0 to 319.
  Tl v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, c, 0, 0},
             {x1 - 0.5f, y0 - 0.5f, z, 1, c, u1, 0},
             {x0 - 0.5f, y1 - 0.5f, z, 1, c, 0, 1},
             {x1 - 0.5f, y1 - 0.5f, z, 1, c, u1, 1}};
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  // With the test at ALWAYS the quad writes its depth whatever the buffer already holds. The depth
  // test has to stay enabled, since Direct3D writes no depth without it.
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  d->SetTexture(0, tex);
  // Colour comes from the texture when there is one and otherwise from the vertices, while alpha
  // is taken from the vertices in both cases.
  d->SetTextureStageState(0, D3DTSS_COLOROP, tex ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  // Wrapping lets u1 exceed 1, so a tiny texture repeats across the quad.
  d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Tl));
  d->SetTexture(0, nullptr);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

// The tests write straight into global graphics state, so the fixture saves the texture-unit
// count, the band state and the screen values before each test and puts them back afterwards.
class ScreenPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testsupport::graphics_layer(), nullptr);
    ASSERT_TRUE(device_usable());
    saved_units_ = g_graphics.caps.MaxSimultaneousTextures;
    saved_thresholds_ = g_depth_bands;
    saved_screen_ = g_screen;
  }
  void TearDown() override {
    g_graphics.caps.MaxSimultaneousTextures = saved_units_;
    // Only the thresholds are copied back; the range of bands in use is cleared by
    // bands_reset_range() instead.
    std::memcpy(g_depth_bands.threshold, saved_thresholds_.threshold, sizeof g_depth_bands.threshold);
    bands_reset_range();
    g_screen_module = ScreenModuleState{};
    g_screen = saved_screen_;
    // The assignment above also brings back the saved dirty flag, so the flag has to be set after
    // it.
    g_screen.dirty = true;
    // Some tests call clear_frame() and leave the frame open. It is ended here, after the screen
    // module has its default offset and scale again.
    end_frame();
  }
  std::uint32_t saved_units_ = 0;
  DepthBandState saved_thresholds_;
  ScreenValues saved_screen_;
};

}  // namespace

TEST_F(ScreenPasses, BlurGivesTheSameImageWithAnyNumberOfTextureUnits) {
  // A 32x32 source: white left half, black right half.
  std::vector<std::uint32_t> src(32 * 32);
  // The source does not vary with y, and its only edge lies between columns 15 and 16.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) src[y * 32 + x] = x < 16 ? 0xffffffffu : 0xff000000u;
  Direct3DTexture8* tex = make_texture(32, 32, src);
  ASSERT_NE(tex, nullptr);
  RenderTarget* rt = nullptr;
  ASSERT_EQ(create_render_target(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, &rt, 0), D3D_OK);
  std::vector<std::vector<std::uint32_t>> images;
  // Four units come first because images[0] is the reference for the other two runs.
  for (std::uint32_t units : {4u, 2u, 1u}) {
    g_graphics.caps.MaxSimultaneousTextures = units;
    ASSERT_EQ(render_target_begin(0, rt, 0), D3D_OK);
    // The blur takes four samples, so the expected result is four divided by the units: 1, 2 or 4.
    // Each weight byte is 0x40, and four of them add up to 0x100, which keeps the brightness.
    EXPECT_EQ(blur_copy(tex, 1.0f, 1.0f, 0x40404040u, 2.0f), units == 4 ? 1 : units == 2 ? 2 : 4) << units;
    Direct3DSurface8* s = nullptr;
    rt->texture->GetSurfaceLevel(0, &s);
    std::vector<std::uint32_t> row(32);
    get_d3d_device()->read_pixels(s, 0, 16, 32, 1, row.data());
    s->Release();
    images.push_back(row);
    render_target_end(rt);
  }
  ASSERT_EQ(images.size(), 3u);
  // The columns lie on both sides of the edge and far from it. A tolerance of 4 allows for the
  // rounding that differs when the sum is split over several passes.
  for (int x : {2, 14, 15, 16, 17, 29}) {
    EXPECT_TRUE(colour_near(images[1][x], images[0][x], 4)) << x;
    EXPECT_TRUE(colour_near(images[2][x], images[0][x], 4)) << x;
  }
  // Far from the edge the mean of four white samples stays white; at the edge
  // the four samples mix.
  EXPECT_TRUE(colour_near(images[0][4], 0xffffffffu, 6)) << std::hex << images[0][4];
  EXPECT_TRUE(colour_near(images[0][27], 0xff000000u, 6)) << std::hex << images[0][27];
  EXPECT_TRUE(colour_near(images[0][16], 0xff808080u, 40)) << std::hex << images[0][16];
  render_target_release(rt);
  delete rt;
  tex->Release();
}

TEST_F(ScreenPasses, ThresholdsStayOrderedAwayFromBandZero) {
  // All seven thresholds start from zero, so the result does not depend on what earlier code left
  // behind.
  for (int i = -4; i <= 2; ++i) set_band_threshold(i, 0.0f);
  const float* t = g_depth_bands.threshold;  // slot = index + 4
  set_band_threshold(-3, 5.0f);
  EXPECT_EQ(t[-4 + 4], 5.0f) << "raised to the new value";
  EXPECT_EQ(t[-2 + 4], 0.0f);
  // Thresholds may not fall when going away from band 0. Setting -1 to 10 therefore lifts -2 from
  // 0 and both -3 and -4 from 5, and the next call pulls -1 and -2 down to 5 while -4 may stay at
  // 10.
  set_band_threshold(-1, 10.0f);  // raises -2, -3 and -4
  set_band_threshold(-3, 5.0f);   // lowers -1 and -2, keeps -4
  EXPECT_EQ(t[-1 + 4], 5.0f);
  EXPECT_EQ(t[-2 + 4], 5.0f);
  EXPECT_EQ(t[-3 + 4], 5.0f);
  EXPECT_EQ(t[-4 + 4], 10.0f);
  set_band_threshold(2, 7.0f);
  set_band_threshold(1, 9.0f);  // raises 2
  EXPECT_EQ(t[2 + 4], 9.0f);
  set_band_threshold(2, 3.0f);  // lowers 1
  EXPECT_EQ(t[1 + 4], 3.0f);
  // Indices 3 and -5 would map to slots 7 and -1, just outside the array, so the two end slots are
  // checked for change.
  set_band_threshold(3, 100.0f);  // outside -4..2: ignored
  set_band_threshold(-5, 100.0f);
  EXPECT_EQ(t[2 + 4], 3.0f);
  EXPECT_EQ(t[0], 10.0f);
}

TEST_F(ScreenPasses, BandDepthsAreProjectedAndTheirRangeKept) {
  g_screen.near_clip = 100.0f;
  g_screen.far_clip = 10000.0f;
  g_screen.projection_distance = 512.0f;
  g_screen.dirty = true;
  bands_reset_range();
  // The slot is the band index plus 4, so bands -2 and 1 use slots 2 and 5. Band 5 would be slot 9
  // and must not move the highest slot.
  set_depth_band(-2, 100.0f);
  set_depth_band(1, 10000.0f);
  set_depth_band(5, 50.0f);  // ignored
  EXPECT_EQ(g_depth_bands.lowest, 2);
  EXPECT_EQ(g_depth_bands.highest, 5);
  EXPECT_NEAR(g_depth_bands.depth[2], 0.0f, 1e-5f);  // near -> 0
  EXPECT_NEAR(g_depth_bands.depth[5], 1.0f, 1e-5f);  // far -> 1
  // Only band 0: lowest equals highest and nothing is drawn.
  bands_reset_range();
  set_depth_band(0, 500.0f);
  bands_run();
  EXPECT_EQ(g_depth_bands.levels_drawn, 0);
  // The run also resets the range. The value 13 lies above the slots 0 to 6, so the next band that
  // is set can lower it.
  EXPECT_EQ(g_depth_bands.lowest, 13);
}

TEST_F(ScreenPasses, AsymmetricBandsRenderEveryLevelTheySample) {
  ASSERT_TRUE(g_depth_bands.ready);
  clear_frame();
  // One near band (slot 3 samples level 0) and far bands up to slot 6
  // (samples level 1): two levels are needed.
  const float depths[7] = {0, 0, 0, 0.3f, 0.2f, 0.5f, 0.6f};
  // Depths and range are written directly, without set_depth_band(), to choose the exact slots.
  // Slot 4 is band 0, so the levels needed are the larger of 4 - lowest and highest - 4: here
  // max(1, 2) = 2.
  std::memcpy(g_depth_bands.depth, depths, sizeof depths);
  g_depth_bands.lowest = 3;
  g_depth_bands.highest = 6;
  bands_run();
  EXPECT_EQ(g_depth_bands.levels_drawn, 2);
  std::memcpy(g_depth_bands.depth, depths, sizeof depths);
  // Slots 0 to 3 are four near bands and there is no far band, so max(4, 0) = 4 levels are needed.
  g_depth_bands.lowest = 0;
  g_depth_bands.highest = 4;
  bands_run();
  EXPECT_EQ(g_depth_bands.levels_drawn, 4);
}

TEST_F(ScreenPasses, NearBandBlursOnlyWhatLiesBehindItsDepth) {
  ASSERT_TRUE(g_depth_bands.ready);
  clear_frame();
  // The scene: one-pixel black and white stripes, the left half near (depth
  // 0.2), the right half far (0.9).
  Direct3DTexture8* stripes = make_texture(2, 1, {0xffffffffu, 0xff000000u});
  const float w = static_cast<float>(backbuffer_width()), h = static_cast<float>(backbuffer_height());
  // Each half is w / 2 pixels wide and the texture has two texels, so w / 4 repeats give exactly
  // one texel per pixel.
  scene_quad(0, 0, w / 2, h, 0.2f, 0xffffffffu, stripes, w / 4);
  scene_quad(w / 2, 0, w, h, 0.9f, 0xffffffffu, stripes, w / 4);
  // A near band at depth 0.5 lays level 0 (the half-size copy, where the
  // stripes have merged into grey) over pixels at or behind it.
  g_depth_bands.depth[3] = 0.5f;
  g_depth_bands.depth[4] = 0.4f;
  g_depth_bands.lowest = 3;
  g_depth_bands.highest = 4;
  bands_run();
  Direct3DSurface8* scene = nullptr;
  // The frame is still open, so the result is read from the effect target and not from the back
  // buffer.
  effect_target_in_use()->texture->GetSurfaceLevel(0, &scene);
  const int y = static_cast<int>(h / 2);
  for (int x = 100; x < 104; ++x) {
    // The near half at 0.2 lies in front of the band at 0.5, so each pixel must still be pure
    // white or pure black.
    std::uint32_t p = pixel_of(scene, x, y);
    EXPECT_TRUE(colour_near(p, 0xffffffffu, 8) || colour_near(p, 0xff000000u, 8)) << x << " " << std::hex << p;
  }
  for (int x = static_cast<int>(w) - 104; x < static_cast<int>(w) - 100; ++x) {
    // One channel is enough for a grey, and the bounds exclude both stripe colours.
    const std::uint32_t grey = pixel_of(scene, x, y) & 0xff;
    EXPECT_TRUE(grey > 0x30 && grey < 0xd0) << x << " " << std::hex << pixel_of(scene, x, y);
  }
  scene->Release();
  stripes->Release();
}

TEST_F(ScreenPasses, ScreenBlitPlacesTheSceneByOffsetAndScale) {
  // The screen module is expected to be requested already, without the test asking for it.
  EXPECT_EQ(effect_module(kScreenModule).request, 1);
  clear_frame();
  const float w = static_cast<float>(backbuffer_width()), h = static_cast<float>(backbuffer_height());
  // The first frame fills the back buffer with green at the default placement. The smaller second
  // picture must leave that green visible around it.
  scene_quad(0, 0, w, h, 0.5f, 0xff00ff00u, nullptr, 1);
  end_frame();
  // Half size, moved right by 64 console units (80 pixels of 640).
  g_screen_module.scale_x = g_screen_module.scale_y = 0.5f;
  g_screen_module.offset_x = 64.0f;
  clear_frame();
  scene_quad(0, 0, w, h, 0.5f, 0xff0000ffu, nullptr, 1);
  end_frame();
  Direct3DSurface8* bb = nullptr;
  get_d3d_device()->GetBackBuffer(0, 0, &bb);
  EXPECT_TRUE(colour_near(pixel_of(bb, 10, 10), 0xff00ff00u, 4)) << std::hex << pixel_of(bb, 10, 10);
  // Half of 640 is 320 pixels, centred at 160 to 480 and then moved right by 80, which gives 240
  // to 560. The probes at 244 and 400 fall inside, and those at 236 and 564 fall outside. The
  // fixed numbers need a back buffer 640 pixels wide.
  EXPECT_TRUE(colour_near(pixel_of(bb, 320 + 80, 240), 0xff0000ffu, 4)) << std::hex << pixel_of(bb, 400, 240);
  EXPECT_TRUE(colour_near(pixel_of(bb, 160 + 80 + 4, 240), 0xff0000ffu, 4));
  EXPECT_TRUE(colour_near(pixel_of(bb, 160 + 80 - 4, 240), 0xff00ff00u, 4));
  EXPECT_TRUE(colour_near(pixel_of(bb, 480 + 80 + 4, 240), 0xff00ff00u, 4));
  bb->Release();
}
