// The graphics layer on a hidden window: device start, frames through the
// effect targets, device loss, mode and size switches, presets and fades.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_effects.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/dynamic_rings.h"
#include "platform/d3d8.h"
#include "support/gfx_window.h"

using namespace plat;
using testsupport::colour_near;

namespace {

// Member order must match the vertex format set in quad: transformed position, diffuse colour,
// then one texture coordinate pair.
struct Tl {
  float x, y, z, rhw;
  D3DCOLOR c;
  float u, v;
};

// Draws in pixels of whichever target is bound, with vertices ordered for a two-triangle strip.
// Depth testing is turned off, so the fixed z of 0.5 has no effect. Texture and colour stages are
// left alone, which means the caller must choose a preset first.
void quad(float x0, float y0, float x1, float y1, D3DCOLOR c) {
  Tl v[4] = {{x0, y0, 0.5f, 1, c, 0, 0}, {x1, y0, 0.5f, 1, c, 1, 0}, {x0, y1, 0.5f, 1, c, 0, 1}, {x1, y1, 0.5f, 1, c, 1, 1}};
  Direct3DDevice8* d = get_d3d_device();
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Tl));
}

// A null surface reads the target being drawn into, normally the effect target. A failed read
// reports a test failure and yields 0.
std::uint32_t pixel(int x, int y, Direct3DSurface8* s = nullptr) {
  std::uint32_t p = 0;
  EXPECT_TRUE(get_d3d_device()->read_pixels(s, x, y, 1, 1, &p));
  return p;
}

// Reads the composed result instead of the effect target. GetBackBuffer adds a reference, which
// has to be released or a later device reset could fail.
std::uint32_t backbuffer_pixel(int x, int y) {
  Direct3DSurface8* bb = nullptr;
  get_d3d_device()->GetBackBuffer(0, 0, &bb);
  std::uint32_t p = pixel(x, y, bb);
  bb->Release();
  return p;
}

// The counters are shared by all tests and never cleared by the fixture, so a test zeroes them
// before it counts.
int g_lost_calls = 0, g_restored_calls = 0;
void count_lost(void*) { ++g_lost_calls; }
void count_restored(void*) { ++g_restored_calls; }
// Starts at -1 so that a callback that never ran can't be mistaken for either mode.
int g_mode_windowed = -1;
void mode_changed(void*, int windowed) { g_mode_windowed = windowed; }

// All tests share one device, so state changed by one would reach the next. The fixture saves the
// fade before each test and restores the common baseline afterwards.
class GraphicsLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    dev = testsupport::graphics_layer();
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(device_usable());
    fade = g_fade;
  }
  // The baseline every test leaves, whether its assertions held or not: no
  // loss callbacks (the window-mode one only notes a flag), no memory limit, a windowed 640x480 back buffer with
  // 1024x512 effect targets, a black clear, the fade as it was, no texture.
  void TearDown() override {
    // The test framework runs TearDown even when an assertion in SetUp failed, so the device may
    // be null here.
    if (!dev) return;
    remove_device_lost(count_lost, nullptr);
    remove_device_restored(count_restored, nullptr);
    // The limit is lifted before the sizes are requested; otherwise the 1024x512 targets could
    // again be halved.
    d3d8_set_video_memory_limit(0);
    set_clear_color(0, 0, 0, 0);
    g_fade = fade;
    dev->SetTexture(0, nullptr);
    set_fullscreen(0);
    set_backbuffer_size(640, 480);
    request_effect_size(1024, 512);
    // Mode and size requests wait for a present, so this frame is what puts the baseline into
    // effect.
    end_frame();
  }
  Direct3DDevice8* dev = nullptr;
  FadeState fade;
};

TEST_F(GraphicsLayer, StartsWindowedWithStencilAndEffectTargetsReady) {
  EXPECT_EQ(is_fullscreen(), 0);
  EXPECT_EQ(has_stencil(), 1);
  EXPECT_EQ(requested_backbuffer_width(), 640);
  EXPECT_EQ(effects_state(), 1);  // the frame is being drawn into an effect target
  EXPECT_EQ(effect_width(), 1024);
  EXPECT_EQ(effect_height(), 512);
  EXPECT_EQ(backbuffer_width(), 1024);  // the render size follows the bound target
  // A null record also returns 1, and leaves the running device untouched.
  EXPECT_EQ(init_graphics(nullptr), 1);
  GraphicsStartRecord again;
  again.window = testsupport::gfx_window();
  EXPECT_EQ(init_graphics(&again), 1);  // already created: nothing changes
  EXPECT_EQ(get_d3d_device(), dev);
}

TEST_F(GraphicsLayer, ClearFrameUsesTheOpaqueClearColour) {
  // 10, 20, 30 are 0a, 14, 1e in hex. The alpha passed is 0, but the cleared pixel comes back with
  // alpha ff.
  set_clear_color(10, 20, 30, 0);
  clear_frame();
  EXPECT_EQ(pixel(5, 5), 0xff0a141eu);
  set_clear_color(0, 0, 0, 0);
}

TEST_F(GraphicsLayer, FrameDrawnIntoEffectTargetIsComposedOntoTheBackBuffer) {
  clear_frame();
  set_2d_render_preset(5);
  // The effect target is 1024x512; the back buffer 640x480 gets it scaled.
  quad(0, 0, 512, 256, 0xff00ff00u);
  // The quad covers a quarter of the effect target, so it lands on the top left 320x240 of the
  // back buffer: (100, 100) is inside it and (400, 300) outside.
  end_frame();
  EXPECT_TRUE(colour_near(backbuffer_pixel(100, 100), 0xff00ff00u, 4)) << std::hex << backbuffer_pixel(100, 100);
  EXPECT_TRUE(colour_near(backbuffer_pixel(400, 300), 0xff000000u, 4));
  EXPECT_EQ(effects_state(), 1);
  // The new frame starts cleared; the previous one is kept in target 0 for
  // the blend overlay.
  EXPECT_TRUE(colour_near(pixel(100, 100, nullptr), 0xff000000u));
  RenderTarget* previous = effect_target_previous();
  ASSERT_NE(previous, nullptr);
  ASSERT_NE(previous, effect_target_in_use());
  Direct3DSurface8* kept = nullptr;
  ASSERT_EQ(previous->texture->GetSurfaceLevel(0, &kept), D3D_OK);
  // The kept target is unscaled, so the quad still reaches 512x256 there and (700, 400) is black.
  EXPECT_TRUE(colour_near(pixel(100, 100, kept), 0xff00ff00u, 4)) << std::hex << pixel(100, 100, kept);
  EXPECT_TRUE(colour_near(pixel(700, 400, kept), 0xff000000u, 4));
  kept->Release();
}

TEST_F(GraphicsLayer, PresetsSelectTheirColourSources) {
  Direct3DTexture8* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
  // Rows are stepped by the pitch, which may be larger than the two pixels of a row.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + i * lr.Pitch)[j] = 0xff808080u;
  tex->UnlockRect(0);
  ASSERT_EQ(texture_factor_usable(), 1);
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffff0000u);
  // The diffuse colour is green, the factor red and the texture mid grey, so the result shows
  // which sources were combined: grey times red gives 800000, grey times green gives 008000.
  struct Case {
    int preset;
    bool textured;
    D3DCOLOR diffuse, expect;
  } cases[] = {
      {3, false, 0xff00ff00u, 0xffff0000u},  // texture factor only
      {4, true, 0xff00ff00u, 0xff800000u},   // texture x factor
      {5, false, 0xff00ff00u, 0xff00ff00u},  // diffuse only
      {6, true, 0xff00ff00u, 0xff008000u},   // texture x diffuse
  };
  set_2d_render_preset(0);
  set_2d_render_preset(2);
  clear_frame();
  int x = 0;
  for (const Case& c : cases) {
    set_2d_render_preset(c.preset);
    if (c.textured) dev->SetTexture(0, tex);
    quad(static_cast<float>(x), 0, static_cast<float>(x + 8), 8, c.diffuse);
    EXPECT_TRUE(colour_near(pixel(x + 2, 2), c.expect, 3)) << c.preset << std::hex << " " << pixel(x + 2, 2);
    // Quads are 8 wide at steps of 16 and are sampled 2 pixels in, so no case reads a neighbour's
    // pixels.
    x += 16;
  }
  // Presets 0 and 1 drop alpha-0 pixels; preset 2 draws them.
  set_2d_render_preset(5);
  set_2d_render_preset(0);
  // White with alpha 0, drawn right of the earlier quads: the pixel stays black if the alpha test
  // drops it and turns white if it is drawn.
  quad(100, 0, 108, 8, 0x00ffffffu);
  EXPECT_EQ(pixel(102, 2), 0xff000000u);
  set_2d_render_preset(1);
  quad(100, 0, 108, 8, 0x00ffffffu);
  EXPECT_EQ(pixel(102, 2), 0xff000000u);
  set_2d_render_preset(2);
  quad(100, 0, 108, 8, 0x00ffffffu);
  EXPECT_EQ(pixel(102, 2) & 0xffffffu, 0xffffffu);  // the effect target keeps the alpha
  // The texture is unbound before its last reference here is given up, so the stage doesn't keep
  // it alive.
  dev->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(GraphicsLayer, ForcedLossRunsEachCallbackOnceAndTheNextPresentRestores) {
  on_device_lost(count_lost, nullptr);
  on_device_restored(count_restored, nullptr);
  g_lost_calls = g_restored_calls = 0;
  // Only marks the device as lost. The callbacks run later, when end_frame finds that the present
  // failed and resets.
  dev->force_device_lost();
  EXPECT_EQ(device_usable(), 0);
  end_frame();  // the failed present resets the device
  EXPECT_EQ(g_lost_calls, 1);
  EXPECT_EQ(g_restored_calls, 1);
  EXPECT_EQ(device_usable(), 1);
  EXPECT_EQ(effects_state(), 1);
  // The dynamic buffers have to be ready again after the reset, since drawing code locks them
  // without creating them.
  EXPECT_TRUE(g_rings.ready);
  // A second, successful present must not run the callbacks again.
  end_frame();
  EXPECT_EQ(g_lost_calls, 1);
  EXPECT_EQ(g_restored_calls, 1);
  // Draws a whole frame through the recreated targets, which the state flags alone would not prove
  // usable.
  clear_frame();
  set_2d_render_preset(5);
  quad(0, 0, 512, 256, 0xffff0000u);
  end_frame();
  EXPECT_TRUE(colour_near(backbuffer_pixel(50, 50), 0xffff0000u, 4));
  remove_device_lost(count_lost, nullptr);
  remove_device_restored(count_restored, nullptr);
}

TEST_F(GraphicsLayer, ModeAndSizeRequestsApplyAtTheNextPresent) {
  on_window_mode(mode_changed, nullptr);
  set_backbuffer_size(800, 600);
  EXPECT_EQ(requested_backbuffer_width(), 800);
  end_frame();
  // The description is read from the real back buffer, because the requested size already changed
  // before the present.
  Direct3DSurface8* bb = nullptr;
  dev->GetBackBuffer(0, 0, &bb);
  D3DSURFACE_DESC d;
  bb->GetDesc(&d);
  bb->Release();
  EXPECT_EQ(d.Width, 800u);
  EXPECT_EQ(d.Height, 600u);
  // A size change alone also reports the mode, here still windowed.
  EXPECT_EQ(g_mode_windowed, 1);
  EXPECT_EQ(set_fullscreen(1), 0);
  EXPECT_EQ(is_fullscreen(), 0);  // not before the present
  end_frame();
  EXPECT_EQ(is_fullscreen(), 1);
  EXPECT_EQ(g_mode_windowed, 0);
  set_fullscreen(0);
  end_frame();
  EXPECT_EQ(is_fullscreen(), 0);
  EXPECT_EQ(g_mode_windowed, 1);
  set_backbuffer_size(640, 480);
  end_frame();
  EXPECT_EQ(device_usable(), 1);
}

TEST_F(GraphicsLayer, EffectTargetsHalveOnMemoryFailureDownTo256) {
  d3d8_set_video_memory_limit(512u * 256u);
  // The result has an eighth of the requested pixels, and the two sides need not shrink equally:
  // 1024x1024 ends as 512x256.
  request_effect_size(1024, 1024);
  end_frame();
  EXPECT_EQ(effect_width(), 512);
  EXPECT_EQ(effect_height(), 256);
  EXPECT_EQ(effects_state(), 1);
  // Below 256x256 nothing fits: frames go straight to the back buffer.
  d3d8_set_video_memory_limit(100u * 100u);
  request_effect_size(512, 512);
  end_frame();
  EXPECT_EQ(effects_state(), 0);
  // With no effect target bound, the render size is that of the back buffer.
  EXPECT_EQ(backbuffer_width(), 640);
  clear_frame();
  set_2d_render_preset(5);
  quad(10, 10, 20, 20, 0xff0000ffu);
  // The frame is drawn straight to the back buffer without scaling, so the colour must match
  // exactly and no end_frame is needed first.
  EXPECT_EQ(backbuffer_pixel(15, 15), 0xff0000ffu);
  d3d8_set_video_memory_limit(0);
  request_effect_size(1024, 512);
  end_frame();
  EXPECT_EQ(effects_state(), 1);
  EXPECT_EQ(effect_width(), 1024);
}

TEST_F(GraphicsLayer, FadeOverlayAlphaFollowsTheLevel) {
  // The level runs from 128, where the scene shows unchanged, down to 0, where the fade colour
  // covers it. Over black with a white fade, 64 is half way and gives 80 in each channel, while
  // 127.4 already leaves a faint 02.
  struct Case {
    float level;
    std::uint32_t expect;
  } cases[] = {{127.4f, 0xff020202u}, {128.0f, 0xff000000u}, {0.0f, 0xffffffffu}, {64.0f, 0xff808080u}};
  set_fade_colour(1, 0, 255, 255, 255);
  for (const Case& c : cases) {
    clear_frame();
    set_fade_level(c.level);
    draw_screen_effects();
    // Alpha is forced to ff because only the colour is being checked, not what the overlay writes
    // to the target's alpha.
    EXPECT_TRUE(colour_near(pixel(5, 5) | 0xff000000u, c.expect, 1)) << c.level << std::hex << " " << pixel(5, 5);
    end_frame();
  }
  set_fade_level(128.0f);
}

TEST(ScreenState, FadeLevelsAndModes) {
  // Levels are clamped to 0 to 128. Full means level 128, which is the end where the overlay is
  // invisible.
  set_fade_level(128.5f);
  EXPECT_EQ(g_fade.level, 128.0f);
  EXPECT_EQ(fade_is_full(), 1);
  set_fade_level(-1.0f);
  EXPECT_EQ(g_fade.level, 0.0f);
  EXPECT_EQ(g_fade.mode, 0u);
  EXPECT_EQ(fade_at_rest(), 1);
  // A level between the two ends is not at rest and selects mode 4. Setting the colour below then
  // moves the mode to 3.
  set_fade_level(50.0f);
  EXPECT_EQ(g_fade.mode, 4u);
  EXPECT_EQ(fade_at_rest(), 0);
  set_fade_colour(1, 0, 0, 0, 0);
  EXPECT_EQ(g_fade.mode, 3u);
  // This test has no fixture to restore the fade, so it leaves the screen uncovered for those that
  // follow.
  set_fade_level(128.0f);
}

TEST_F(GraphicsLayer, ConsoleConversions) {
  set_render_size(640, 480);
  // Console positions are in sixteenths of a pixel from an origin of 28672 (1792 * 16). 36864 is
  // 8192 units on, or 512 pixels, the full width of 640.
  EXPECT_EQ(console_x_to_screen(28672), 0.0f);
  EXPECT_EQ(console_x_to_screen(36864), 640.0f);
  // 7 units are 7/16 of a pixel, times 1.25 is 0.546875. An offset of 3 units snaps to 0 instead
  // of giving 0.234375.
  EXPECT_EQ(console_x_to_screen(28679), 0.546875f);
  EXPECT_EQ(console_x_to_screen(28675), 0.0f);
  EXPECT_EQ(console_y_to_screen(29184), 0.0f);
  EXPECT_EQ(console_y_to_screen(29184 + 448 * 16), 480.0f);
  // Depth maps to its reciprocal, so larger console values are nearer 0. Zero gives 1 and avoids
  // the division, and 65536 gives 2^-30 instead of 2^-16.
  EXPECT_EQ(console_depth_to_z(1), 1.0f);
  EXPECT_EQ(console_depth_to_z(0), 1.0f);
  EXPECT_NEAR(console_depth_to_z(65535), 1.5e-5f, 1e-6f);
  EXPECT_EQ(console_depth_to_z(65536), 1.0f / 1073741824.0f);
  end_frame();  // rebinds the effect target and its size
}

TEST(DeviceEvents, RemovingNeedsTheSameCallbackAndData) {
  // Other callbacks may already be registered, so counts are compared with this starting value and
  // not with zero.
  int before = device_lost_count();
  int a = 0, b = 0;
  on_device_lost(count_lost, &a);
  remove_device_lost(count_lost, &b);
  EXPECT_EQ(device_lost_count(), before + 1);
  remove_device_lost(count_lost, &a);
  EXPECT_EQ(device_lost_count(), before);
}

TEST(GraphicsDeviceFormats, AlphaAndDisplayVariants) {
  // The second argument is the number of alpha bits needed: a 1555 format satisfies 1 but not 2. A
  // format with no alpha variant is returned as it is for 0 and is unknown for anything more.
  EXPECT_EQ(alpha_format_of(D3DFMT_X8R8G8B8, 0), D3DFMT_A8R8G8B8);
  EXPECT_EQ(alpha_format_of(D3DFMT_X1R5G5B5, 1), D3DFMT_A1R5G5B5);
  EXPECT_EQ(alpha_format_of(D3DFMT_X1R5G5B5, 2), D3DFMT_UNKNOWN);
  EXPECT_EQ(alpha_format_of(D3DFMT_X4R4G4B4, 4), D3DFMT_A4R4G4B4);
  EXPECT_EQ(alpha_format_of(D3DFMT_R5G6B5, 0), D3DFMT_R5G6B5);
  EXPECT_EQ(alpha_format_of(D3DFMT_R5G6B5, 1), D3DFMT_UNKNOWN);
  EXPECT_EQ(display_format_of(D3DFMT_A8R8G8B8), D3DFMT_X8R8G8B8);
  EXPECT_EQ(display_format_of(D3DFMT_A1R5G5B5), D3DFMT_X1R5G5B5);
  EXPECT_EQ(display_format_of(D3DFMT_R5G6B5), D3DFMT_R5G6B5);
}

TEST(GraphicsDeviceWindow, FitWindowToScreen) {
  // A window that would run off the far edge is moved back: 1500 + 800 exceeds 1920, so it goes to
  // 1920 - 800 = 1120. Negative positions, and windows as large as the screen or larger, go to 0.
  struct Case {
    int position, size, screen, expect;
  } cases[] = {{100, 800, 1920, 100}, {1500, 800, 1920, 1120}, {0, 800, 1920, 0},
               {-20, 800, 1920, 0},   {100, 1920, 1920, 0},    {100, 2000, 1920, 0}};
  for (const Case& c : cases) EXPECT_EQ(fit_window_to_screen(c.position, c.size, c.screen), c.expect) << c.position;
}

TEST_F(GraphicsLayer, DynamicRingsSwitchBuffersAndRefuseOversizedRequests) {
  ASSERT_TRUE(g_rings.ready);
  // Start from a known place: fill the current buffer exactly.
  ASSERT_NE(vertex_ring_lock(kRingElements), nullptr);
  vertex_ring_unlock();
  std::uint32_t buffer = g_rings.vertex_current;
  ASSERT_NE(vertex_ring_lock(4000), nullptr);  // does not fit: switches
  EXPECT_EQ(vertex_ring_unlock(), 0u);
  EXPECT_NE(g_rings.vertex_current, buffer);
  buffer = g_rings.vertex_current;
  // Follows the 4000 elements in the same buffer, so unlock returns 4000 as the first element of
  // this lock.
  ASSERT_NE(vertex_ring_lock(96), nullptr);
  EXPECT_EQ(vertex_ring_unlock(), 4000u);
  EXPECT_EQ(g_rings.vertex_current, buffer);
  ASSERT_NE(vertex_ring_lock(200), nullptr);  // 4096 used: switches
  EXPECT_EQ(vertex_ring_unlock(), 0u);
  EXPECT_NE(g_rings.vertex_current, buffer);
  // No buffer could hold this many elements, so the lock returns null and must not be followed by
  // an unlock.
  EXPECT_EQ(vertex_ring_lock(kRingElements + 1), nullptr);
  EXPECT_EQ(index_ring_lock(kRingElements + 1), nullptr);
  ASSERT_NE(index_ring_lock(kRingElements), nullptr);
  index_ring_unlock();
  // The index buffer was just filled exactly, so even one more index has to start at 0 again.
  ASSERT_NE(index_ring_lock(1), nullptr);
  EXPECT_EQ(index_ring_unlock(), 0u);
  // Vertices written through the ring draw with the returned base vertex.
  struct RingVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
  };
  // Base vertices only address the right data when the struct size equals the ring's stride.
  static_assert(sizeof(RingVertex) == kRingVertexStride);
  auto* v = static_cast<RingVertex*>(vertex_ring_lock(4));
  ASSERT_NE(v, nullptr);
  RingVertex q[4] = {{30, 30, 0.5f, 1, 0xffffff00u, 0}, {40, 30, 0.5f, 1, 0xffffff00u, 0},
                     {30, 40, 0.5f, 1, 0xffffff00u, 0}, {40, 40, 0.5f, 1, 0xffffff00u, 0}};
  std::memcpy(v, q, sizeof q);
  // The start returned by unlock is what DrawPrimitive needs; the ring is already partly used, so
  // it can't be assumed to be 0.
  std::uint32_t start = vertex_ring_unlock();
  set_2d_render_preset(5);
  clear_frame();
  dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
  dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, start, 2), D3D_OK);
  EXPECT_EQ(pixel(35, 35), 0xffffff00u);
}

TEST_F(GraphicsLayer, BlendLevelSwitchesTheOverlayModule) {
  set_frame_blend_level(0.5f);
  EXPECT_EQ(effect_module(kBlendOverlayModule).request, 1);
  // The level becomes the alpha over white: 0.5 * 255 is 127.5, cut to 7f.
  EXPECT_EQ(frame_blend_colour(), 0x7fffffffu);
  // 0.003 * 255 is below 1, so the alpha would be 0 and the overlay is switched off although the
  // level is not zero.
  set_frame_blend_level(0.003f);
  EXPECT_EQ(effect_module(kBlendOverlayModule).request, 0);
  set_frame_blend_level(0.0f);
  EXPECT_EQ(effect_module(kBlendOverlayModule).request, 0);
}

TEST_F(GraphicsLayer, BrightnessTakesTheTextureFactorRoute) {
  create_brightness_resources();
  // Neutral brightness is 80 per channel because the stage doubles the product (MODULATE2X), which
  // lets factors above 1 brighten.
  EXPECT_EQ(brightness_factor_colour(), 0xff808080u);
  // 1.5 * 128 is c0, 0.5 * 128 is 40, and 3.0 * 128 = 384 is capped at ff, so nothing gets
  // brighter than about twice.
  set_brightness_factor(1.5f, 0.5f, 3.0f);
  EXPECT_EQ(brightness_factor_colour(), 0xffc040ffu);
  apply_brightness();
  std::uint32_t op = 0, factor = 0;
  dev->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  dev->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
  EXPECT_EQ(op, static_cast<std::uint32_t>(D3DTOP_MODULATE2X));
  EXPECT_EQ(factor, 0xffc040ffu);
  set_brightness_factor(1.0f, 1.0f, 1.0f);
}

}  // namespace

namespace {

TEST_F(GraphicsLayer, SubclassedWindowTracksTheRequestedSize) {
  // The window procedure fills in the minimum tracking size, which stops the user from dragging
  // the window smaller than the requested back buffer.
  MinMaxInfo info;
  send_message(device_window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
  EXPECT_EQ(info.min_track_width, requested_backbuffer_width());
  EXPECT_EQ(info.min_track_height, requested_backbuffer_height());
  // Sent with a null position record, so the handler has to answer this message without reading
  // it.
  EXPECT_EQ(send_message(device_window(), WM_WINDOWPOSCHANGING, 0, 0), 0);
  // Returning 1 for the client area tells Windows that the cursor has been dealt with, so the
  // default handling doesn't set it again.
  EXPECT_EQ(send_message(device_window(), WM_SETCURSOR, 0, HTCLIENT), 1);
}

}  // namespace
