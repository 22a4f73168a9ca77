/*
 * Blurs the scene by depth, using a chain of reduced copies laid back over it as depth-tested
 * quads. bands_create builds the chain, set_band_threshold sets blur strength, and set_depth_band
 * records the device depths where bands begin. bands_run then draws as many levels as those bands
 * need, composites them onto the effect target and empties the recorded range, so bands must be
 * set again before each run. All of this shares g_depth_bands, where indices -4 to 2 are stored in
 * slots 0 to 6.
 */
#include "graphics/renderer/depth_bands.h"

#include <algorithm>

#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/screen_passes.h"

using namespace plat;

DepthBandState g_depth_bands;

namespace {

// Above the highest slot, 6, so the first band set always lowers it.
constexpr int kLowestReset = 13;
constexpr float kDepthStep = 0.00001f;
constexpr float kRadiusPerThreshold = 0.025f;
constexpr float kRadiusLimit = 2.0f;
constexpr D3DCOLOR kQuarterWeight = 0x40404040u;

Direct3DDevice8* dev() { return get_d3d_device(); }

// Does no range check: index must be -4 to 2.
float& threshold(int index) { return g_depth_bands.threshold[index + 4]; }

// Drops one reference; only the last holder frees the target. The caller's pointer is cleared
// either way, so a repeated call does nothing.
void destroy_level(RenderTarget*& t) {
  if (!t) return;
  if (t->refs > 1) {
    --t->refs;
  } else {
    render_target_release(t);
    delete t;
  }
  t = nullptr;
}

void create_chain() {
  DepthBandState& b = g_depth_bands;
  b.ready = false;
  if (!dev()) return;
  std::uint32_t w = static_cast<std::uint32_t>(requested_backbuffer_width());
  std::uint32_t h = static_cast<std::uint32_t>(requested_backbuffer_height());
  for (int level = 0; level < kBlurLevels; ++level) {
    // Size halves at levels 0 and 2 only: from 640x480, levels 0 and 1 are 320x240 and level 2 is
    // 160x120.
    if (level == 0 || level == 2) w /= 2, h /= 2;
    if (w == 0 || h == 0) continue;  // a level of no size stays empty
    if (FAILED(create_render_target(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, &b.chain[level], 0))) {
      // One failure gives up the whole chain; ready stays false and bands_run draws nothing.
      for (RenderTarget*& t : b.chain) destroy_level(t);
      return;
    }
  }
  b.ready = true;
}

// Draws one level into its render target.
void draw_level(int level) {
  DepthBandState& b = g_depth_bands;
  RenderTarget* target = b.chain[level];
  if (!target || FAILED(render_target_begin(0, target, 0))) return;
  if (level == 0) {
    draw_fullscreen_quad(effect_target_in_use()->texture, 1.0f, 1.0f, 0xffffffffu, 0);
  } else {
    RenderTarget* source = b.chain[level - 1];
    // Level 1 reads threshold -2, level 2 reads -3, and so on. A threshold of 40 gives radius 1,
    // and from 80 up the radius stays at 2. A negative threshold makes a plain copy.
    float r = kRadiusPerThreshold * threshold(-1 - level);
    if (source && r >= 0.0f)
      blur_copy(source->texture, 1.0f, 1.0f, kQuarterWeight, std::min(r, kRadiusLimit));
    else if (source)
      draw_fullscreen_quad(source->texture, 1.0f, 1.0f, 0xffffffffu, 0);
  }
}

Direct3DTexture8* level_texture(int level) {
  RenderTarget* t = level >= 0 && level < kBlurLevels ? g_depth_bands.chain[level] : nullptr;
  return t ? t->texture : nullptr;
}

}  // namespace

void bands_create() {
  DepthBandState& b = g_depth_bands;
  for (RenderTarget*& t : b.chain) destroy_level(t);
  b.ready = false;
  const D3DCAPS8& caps = device_caps();
  // The device stand-in compares depth with every function, so the far bands
  // use greater-equal.
  b.far_function = D3DCMP_GREATEREQUAL;
  if (!(caps.TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD)) return;
  create_chain();
}

void bands_release() {
  for (RenderTarget*& t : g_depth_bands.chain) destroy_level(t);
  g_depth_bands.ready = false;
}

void bands_reset_range() {
  g_depth_bands.lowest = kLowestReset;
  g_depth_bands.highest = 0;
}

// Projects a view-space depth to device depth. With m[2][2] = 1, m[3][2] = -1, m[2][3] = 1 and
// m[3][3] = 0, depth 4 gives 3 / 4 = 0.75.
void set_depth_band(int index, float depth) {
  if (index < -4 || index > 2) return;
  const D3DXMATRIX& p = device_projection();
  const float z = depth * p.m[2][2] + p.m[3][2];
  const float w = depth * p.m[2][3] + p.m[3][3];
  const int slot = index + 4;
  DepthBandState& b = g_depth_bands;
  b.lowest = std::min(b.lowest, slot);
  b.highest = std::max(b.highest, slot);
  b.depth[slot] = w != 0.0f ? z / w : z;
}

void set_band_threshold(int index, float v) {
  if (index < -4 || index > 2) return;
  threshold(index) = v;
  // Keep the thresholds non-decreasing away from index 0, the new value fixed.
  if (index >= 0) {
    for (int i = 1; i < index; ++i) threshold(i) = std::min(threshold(i), v);
    for (int i = index + 1; i <= 2; ++i) threshold(i) = std::max(threshold(i), v);
  } else {
    // With 10, 20, 30, 40 at -1 to -4, setting -3 to 15 lowers -2 to 15 and leaves 10, 15, 15, 40.
    for (int i = -1; i > index; --i) threshold(i) = std::min(threshold(i), v);
    for (int i = index - 1; i >= -4; --i) threshold(i) = std::max(threshold(i), v);
  }
}

void bands_run() {
  DepthBandState& b = g_depth_bands;
  ++b.runs;
  b.levels_drawn = 0;
  Direct3DDevice8* d = dev();
  RenderTarget* scene = effect_target_in_use();
  // An empty range (13 and 0) or a single band fails lowest < highest, as a band needs a neighbour
  // to compare with.
  if (!d || !b.ready || b.lowest >= b.highest || !scene || !scene->texture) {
    bands_reset_range();
    return;
  }
  const int render_w = backbuffer_width(), render_h = backbuffer_height();
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  // Stays off until the bands are drawn, so each quad is tested against the scene's own depth and
  // not against an earlier quad.
  d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  if (has_stencil()) {
    d->SetRenderState(D3DRS_STENCILENABLE, 0);
    d->SetRenderState(D3DRS_STENCILWRITEMASK, 0);
  }
  // As many levels as the lowest near band or the highest far band samples.
  const int n = std::min(kBlurLevels, std::max(4 - b.lowest, b.highest - 4));
  // Ascending order matters, as each level after 0 samples the one before it.
  for (int level = 0; level < n; ++level) draw_level(level);
  b.levels_drawn = n;

  render_target_begin(0, scene, 0);
  set_render_size(render_w, render_h);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  if (has_stencil()) d->SetRenderState(D3DRS_STENCILENABLE, 1);
  // Less-equal covers pixels at or beyond the band's depth. Going down from slot 3, each deeper
  // band overdraws the last with a later level; bands less than a step apart are skipped.
  for (int s = 3; s >= b.lowest; --s)
    if (b.depth[s] - b.depth[s + 1] > kDepthStep) draw_depth_quad(level_texture(3 - s), 1.0f, 1.0f, b.depth[s]);
  d->SetRenderState(D3DRS_ZFUNC, b.far_function);
  // Here the test covers pixels at or in front of the band's depth. The highest slot has no
  // successor to compare with, so it is always drawn.
  for (int s = 5; s <= b.highest; ++s)
    if (s == b.highest || b.depth[s] - b.depth[s + 1] > kDepthStep)
      draw_depth_quad(level_texture(s - 5), 1.0f, 1.0f, b.depth[s]);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  if (has_stencil()) d->SetRenderState(D3DRS_STENCILWRITEMASK, 0xffffffffu);
  bands_reset_range();
}
