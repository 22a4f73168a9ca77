// Screen-effects host and render targets.
//
// When the three effect targets exist (state 3, ready), each frame is drawn
// into one of them instead of the back buffer: begin_effects_frame remembers
// the back buffer, toggles the index and binds target (index + 1) mod 3 with
// the effect depth surface (state 1). draw_screen_effects (a late task) runs
// the modules' end-of-scene and scene-pass callbacks, keeps a copy of the
// frame in target 0 for the blend overlay of the next frame, and draws the
// fade overlay (state 2). end_effects_frame runs the final passes, or binds
// the back buffer again and draws the effect target onto it as one
// full-screen quad (state 3). When the targets cannot be made, frames go
// straight to the back buffer (state 0). Memory failures halve the effect
// size down to 256x256 before giving up.
#include "graphics/device/screen_effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/depth_bands.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/screen_passes.h"

using namespace plat;

namespace {

constexpr int kDefaultEffectWidth = 1024;
constexpr int kDefaultEffectHeight = 512;
// Halving in create_effect_targets stops once neither side is above this.
constexpr int kMinHalvingSize = 256;
constexpr int kTargetCount = 3;
constexpr float kLightMoveEpsilon = 0.0001f;

enum EffectState : std::uint8_t { kNotReady = 0, kDrawing = 1, kComposing = 2, kReady = 3 };

// Render-target binding. Reset: release_render_binding (per device life).
struct RenderBinding {
  Direct3DSurface8* depth = nullptr;
  RenderTarget* bound = nullptr;
};
RenderBinding g_binding;

// Effect host. Reset: shutdown_effects (per device life).
struct EffectHost {
  RenderTarget* targets[kTargetCount] = {nullptr, nullptr, nullptr};
  // Only flips between 0 and 1, so (index + 1) mod 3 yields target 1 or 2 and never target 0,
  // which stays free to hold the kept frame.
  int index = 0;
  int width = 0, height = 0;
  int requested_width = 0, requested_height = 0;
  bool size_requested = false;
  Direct3DSurface8* depth = nullptr;
  // Holds a reference while drawing is redirected. Non-null is also the flag that redirected()
  // tests, so it must go back to null with every return to the back buffer.
  Direct3DSurface8* saved_backbuffer = nullptr;
  Direct3DSurface8* saved_depth = nullptr;
  int saved_width = 0, saved_height = 0;
  // Scene and final passes still to finish this frame. compose sets it and next_effect_pass counts
  // it down.
  std::uint32_t pending_passes = 0;
  std::uint8_t state = kNotReady;
  std::uint8_t skip_compose = 0;
  std::uint8_t high_quality = 0;
  bool callbacks_registered = false;
};
EffectHost g_effects;

EffectModule g_modules[kEffectModuleCount];

struct EffectLight {
  float direction[3] = {0.0f, 0.0f, 1.0f};
  float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool changed = false;
};
EffectLight g_light;

Direct3DDevice8* dev() { return get_d3d_device(); }

// The two failures that a smaller size may cure. create_effect_targets retries on these and gives
// up on others.
bool memory_error(HRESULT hr) { return hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY; }

void destroy_target(RenderTarget* t) {
  render_target_release(t);
  delete t;
}

// The caller owns one reference to the result on both paths: AddRef on the separate surface
// matches the one GetSurfaceLevel takes. The level is ignored when a separate surface exists.
Direct3DSurface8* target_surface(RenderTarget* t, std::uint32_t level) {
  if (t->render_surface) {
    t->render_surface->AddRef();
    return t->render_surface;
  }
  Direct3DSurface8* s = nullptr;
  if (!t->texture || FAILED(t->texture->GetSurfaceLevel(level, &s))) return nullptr;
  return s;
}

HRESULT create_target_resources(RenderTarget* t) {
  Direct3DDevice8* d = dev();
  Direct3D8* d3d = get_d3d();
  if (!d || !d3d) return D3DERR_INVALIDCALL;
  if (t->texture) {
    // Re-creation after a resize: a separate surface for the kept texture.
    HRESULT hr = d->CreateRenderTarget(t->width, t->height, t->format, D3DMULTISAMPLE_NONE, 1, &t->render_surface);
    if (SUCCEEDED(hr)) return hr;
    t->texture->Release();
    t->texture = nullptr;
    if (t->saved_copy) t->saved_copy->Release();
    t->saved_copy = nullptr;
  }
  if (SUCCEEDED(d3d->CheckDeviceFormat(g_graphics.adapter, device_type(), adapter_format(), D3DUSAGE_RENDERTARGET,
                                       D3DRTYPE_TEXTURE, t->format))) {
    // Preferred form: a texture the device can draw into directly. A memory failure is returned at
    // once so the caller can shrink the size, while other failures fall through to the two-part
    // form below.
    HRESULT hr = d->CreateTexture(t->width, t->height, t->levels, t->usage | D3DUSAGE_RENDERTARGET, t->format,
                                  D3DPOOL_DEFAULT, &t->texture);
    if (SUCCEEDED(hr) || memory_error(hr)) return hr;
  }
  // Fallback form: drawing goes to a separate surface, and render_target_end copies it into this
  // managed texture so that it can be sampled.
  HRESULT hr = d->CreateTexture(t->width, t->height, t->levels, t->usage & ~D3DUSAGE_RENDERTARGET, t->format,
                                D3DPOOL_MANAGED, &t->texture);
  if (FAILED(hr)) return hr;
  hr = d->CreateRenderTarget(t->width, t->height, t->format, D3DMULTISAMPLE_NONE, 1, &t->render_surface);
  if (FAILED(hr)) {
    t->texture->Release();
    t->texture = nullptr;
  }
  return hr;
}

// Box-filtered copy of a system-memory A8R8G8B8 level into another size.
void box_resample(Direct3DTexture8* src, Direct3DTexture8* dst) {
  D3DSURFACE_DESC sd, dd;
  src->GetLevelDesc(0, &sd);
  dst->GetLevelDesc(0, &dd);
  D3DLOCKED_RECT sl, dl;
  if (FAILED(src->LockRect(0, &sl, nullptr, D3DLOCK_READONLY))) return;
  if (FAILED(dst->LockRect(0, &dl, nullptr, 0))) {
    src->UnlockRect(0);
    return;
  }
  for (std::uint32_t y = 0; y < dd.Height; ++y)
    for (std::uint32_t x = 0; x < dd.Width; ++x) {
      // Source columns covered by this destination pixel, end exclusive. From 1024 to 512, x = 3
      // averages columns 6 and 7. From 256 to 512, x = 3 gives 1 to 2, a single column. The max
      // keeps at least one column when enlarging, so n is never 0 in the division below.
      std::uint32_t x0 = x * sd.Width / dd.Width, x1 = std::max(x0 + 1, (x + 1) * sd.Width / dd.Width);
      std::uint32_t y0 = y * sd.Height / dd.Height, y1 = std::max(y0 + 1, (y + 1) * sd.Height / dd.Height);
      std::uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
      for (std::uint32_t sy = y0; sy < y1; ++sy)
        for (std::uint32_t sx = x0; sx < x1; ++sx) {
          // Pitch counts bytes, so the row is found through a byte pointer before indexing whole
          // pixels.
          std::uint32_t p = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(sl.pBits) +
                                                                   static_cast<std::size_t>(sy) * sl.Pitch)[sx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (c * 8)) & 0xff;
          ++n;
        }
      std::uint32_t out = 0;
      for (int c = 0; c < 4; ++c) out |= (sum[c] / n) << (c * 8);
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dl.pBits) + static_cast<std::size_t>(y) * dl.Pitch)[x] =
          out;
    }
  dst->UnlockRect(0);
  src->UnlockRect(0);
}

// Binds a target (level 0) for drawing with the effect depth surface.
void bind_effect_target(RenderTarget* t) {
  // The depth surface must be recorded first, because render_target_begin passes the recorded one
  // to SetRenderTarget.
  set_depth_surface(g_effects.depth);
  render_target_begin(0, t, 0);
}

// Undoes redirect_drawing: restores the render size and surfaces, then drops the references taken
// there. set_render_and_depth also ends the effect target, so its texture is complete before
// anyone samples it.
void bind_backbuffer_again() {
  EffectHost& e = g_effects;
  set_render_size(e.saved_width, e.saved_height);
  set_render_and_depth(e.saved_backbuffer, e.saved_depth);
  if (e.saved_backbuffer) e.saved_backbuffer->Release();
  if (e.saved_depth) e.saved_depth->Release();
  e.saved_backbuffer = e.saved_depth = nullptr;
}

// Needs a device and existing targets. Each call must be paired with bind_backbuffer_again, which
// releases the two surfaces fetched here.
void redirect_drawing() {
  EffectHost& e = g_effects;
  Direct3DDevice8* d = dev();
  d->GetRenderTarget(&e.saved_backbuffer);
  if (FAILED(d->GetDepthStencilSurface(&e.saved_depth))) e.saved_depth = nullptr;
  // Read before bind_effect_target, which sets the render size to that of the effect target.
  e.saved_width = backbuffer_width();
  e.saved_height = backbuffer_height();
  e.index ^= 1;
  bind_effect_target(e.targets[(e.index + 1) % kTargetCount]);
}

bool redirected() { return g_effects.saved_backbuffer != nullptr; }

// One full-screen quad with the given texture (or none) and colour, drawn
// with the states it needs; the states it touches are put back afterwards.
void full_screen_quad(RenderTarget* texture, D3DCOLOR colour, bool blend, bool point_filter) {
  Direct3DDevice8* d = dev();
  if (!d) return;
  // These render states and the vertex shader are saved and restored. Texture stage states are not
  // in the list and keep the values set below, except that point filtering goes back to linear.
  static const D3DRENDERSTATETYPE kTouched[] = {D3DRS_ZENABLE,        D3DRS_ZWRITEENABLE,     D3DRS_ALPHATESTENABLE,
                                                D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,         D3DRS_DESTBLEND,
                                                D3DRS_CULLMODE,       D3DRS_FOGENABLE,        D3DRS_SPECULARENABLE,
                                                D3DRS_STENCILENABLE,  D3DRS_LIGHTING,         D3DRS_COLORWRITEENABLE};
  std::uint32_t saved[std::size(kTouched)];
  for (std::size_t i = 0; i < std::size(kTouched); ++i) d->GetRenderState(kTouched[i], &saved[i]);
  std::uint32_t saved_fvf = 0;
  d->GetVertexShader(&saved_fvf);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? 1 : 0);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_FOGENABLE, 0);
  d->SetRenderState(D3DRS_SPECULARENABLE, 0);
  d->SetRenderState(D3DRS_STENCILENABLE, 0);
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
  if (texture && texture->texture) {
    d->SetTexture(0, texture->texture);
    // Texture times vertex colour: opaque white copies the texture unchanged, and a lower alpha in
    // the colour fades it when blending is on.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    D3DTEXTUREFILTERTYPE f = point_filter ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, f);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, f);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  } else {
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
  // Ends the texture cascade after stage 0, so a second stage left on by earlier drawing does not
  // change the quad.
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  struct V {
    float x, y, z, rhw;
    D3DCOLOR c;
    float u, v;
  };
  // Pixel edges sit half a pixel before the centres.
  float w = static_cast<float>(backbuffer_width()) - 0.5f, h = static_cast<float>(backbuffer_height()) - 0.5f;
  // Already in screen space, so no transform applies. At width 640 the quad runs from -0.5 to
  // 639.5, and pixel 0 samples u = 0.5 / 640, the centre of texel 0 in a texture of the same
  // width. The order is the strip order: top left, top right, bottom left, bottom right.
  V v[4] = {{-0.5f, -0.5f, 0.0f, 1.0f, colour, 0.0f, 0.0f},
            {w, -0.5f, 0.0f, 1.0f, colour, 1.0f, 0.0f},
            {-0.5f, h, 0.0f, 1.0f, colour, 0.0f, 1.0f},
            {w, h, 0.0f, 1.0f, colour, 1.0f, 1.0f}};
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V));
  // The texture is often an effect target that is drawn into next, and it must not stay bound for
  // sampling while it is the render target.
  d->SetTexture(0, nullptr);
  if (point_filter) {
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  }
  d->SetVertexShader(saved_fvf);
  for (std::size_t i = 0; i < std::size(kTouched); ++i) d->SetRenderState(kTouched[i], saved[i]);
}

// Leaves the effect targets before destroying them: first the back buffer is bound again, then the
// recorded binding is dropped, then targets and depth are freed. Also serves to clear a partly
// built set.
void release_effect_targets() {
  EffectHost& e = g_effects;
  if (redirected()) bind_backbuffer_again();
  release_render_binding();
  for (RenderTarget*& t : e.targets)
    if (t) {
      destroy_target(t);
      t = nullptr;
    }
  if (e.depth) e.depth->Release();
  e.depth = nullptr;
  e.state = kNotReady;
}

void create_effect_targets() {
  EffectHost& e = g_effects;
  Direct3DDevice8* d = dev();
  Direct3D8* d3d = get_d3d();
  e.width = e.requested_width;
  e.height = e.requested_height;
  e.state = kNotReady;
  if (!d || !d3d || e.width <= 0 || e.height <= 0) return;
  // The effect depth surface is always D24S8 and the targets A8R8G8B8. Without device support for
  // that pair the state stays not ready and frames go straight to the back buffer.
  if (FAILED(d3d->CheckDeviceFormat(g_graphics.adapter, device_type(), adapter_format(), D3DUSAGE_DEPTHSTENCIL,
                                    D3DRTYPE_SURFACE, D3DFMT_D24S8)) ||
      FAILED(d3d->CheckDepthStencilMatch(g_graphics.adapter, device_type(), adapter_format(), D3DFMT_A8R8G8B8,
                                         D3DFMT_D24S8)))
    return;
  for (;;) {
    auto w = static_cast<std::uint32_t>(e.width), h = static_cast<std::uint32_t>(e.height);
    HRESULT hr = d->CreateDepthStencilSurface(w, h, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &e.depth);
    for (int i = 0; i < kTargetCount && SUCCEEDED(hr); ++i) {
      if (e.targets[i]) {
        hr = render_target_resize(e.targets[i], w, h, D3DFMT_A8R8G8B8);
        if (SUCCEEDED(hr)) render_target_restore(e.targets[i]);
      } else {
        hr = create_render_target(w, h, 1, 0, D3DFMT_A8R8G8B8, &e.targets[i], 0);
      }
    }
    if (SUCCEEDED(hr)) break;
    // Frees whatever this round did create, so the next, smaller round starts from nothing and has
    // that memory back.
    release_effect_targets();
    if (!memory_error(hr) || (e.width <= kMinHalvingSize && e.height <= kMinHalvingSize)) return;
    // Halves the width unless that would make it less than the height. From 1024x512 the sizes
    // tried are 512x512, 512x256 and 256x256; a failure at the last one gives up.
    if (e.width / 2 < e.height || e.width <= kMinHalvingSize)
      e.height /= 2;
    else
      e.width /= 2;
  }
  // Start from a clean first target, then draw to the back buffer again.
  Direct3DSurface8* back = nullptr;
  Direct3DSurface8* back_depth = nullptr;
  // Taken before the bind below changes the render size, and put back after the clear.
  int render_w = backbuffer_width(), render_h = backbuffer_height();
  d->GetRenderTarget(&back);
  if (FAILED(d->GetDepthStencilSurface(&back_depth))) back_depth = nullptr;
  bind_effect_target(e.targets[0]);
  // draw_frame_blend may sample target 0 in the first frame, before compose has copied anything
  // into it, so it must not hold undefined contents.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  set_render_size(render_w, render_h);
  set_render_and_depth(back, back_depth);
  // GetRenderTarget and GetDepthStencilSurface each added a reference.
  if (back) back->Release();
  if (back_depth) back_depth->Release();
  e.state = kReady;
}

// Calls one kind of callback, such as create or restored, on each module that has it, with an
// effect target bound. Modules are called whether enabled or not, but none is called when the
// targets do not exist.
void run_with_redirect(void (*EffectModule::*callback)()) {
  if (g_effects.state != kReady) return;
  redirect_drawing();
  for (EffectModule& m : g_modules)
    if (m.*callback) (m.*callback)();
  bind_backbuffer_again();
}

// Modules go in reverse table order and before the targets, so their lost callbacks still find the
// targets alive. Default-pool resources have to be released before a Direct3D 8 device can be
// reset.
void effects_lost(void*) {
  for (int i = kEffectModuleCount - 1; i >= 0; --i) {
    g_modules[i].enabled = g_modules[i].request;
    if (g_modules[i].lost) g_modules[i].lost();
  }
  release_effect_targets();
}

// Targets come first because the modules' restored callbacks run with one of them bound.
void effects_restored(void*) {
  create_effect_targets();
  run_with_redirect(&EffectModule::restored);
}

void draw_fade_overlay() {
  // Level 128 means no overlay and 0 a full one: level 64 gives alpha 128, level 0 gives 256,
  // which is cut to 255. Levels above 128 go negative and draw nothing.
  int a = (128 - static_cast<int>(std::lround(g_fade.level))) * 2;
  if (a <= 0) return;
  a = std::min(a, 255);
  D3DCOLOR c = static_cast<std::uint32_t>(a) << 24 | (g_fade.red & 0xff) << 16 | (g_fade.green & 0xff) << 8 |
               (g_fade.blue & 0xff);
  full_screen_quad(nullptr, c, true, false);
}

// Runs once per redirected frame, from draw_screen_effects or else from end_effects_frame. Moving
// the state on to composing is what keeps the second caller from repeating it.
void compose() {
  EffectHost& e = g_effects;
  e.state = kComposing;
  for (EffectModule& m : g_modules)
    if (m.enabled && m.end_of_scene) m.end_of_scene();
  std::uint32_t c = 0, f = 0;
  for (EffectModule& m : g_modules) {
    if (m.enabled && m.scene_pass) ++c;
    if (m.enabled && m.final_pass) ++f;
  }
  // Set before any scene pass runs, because next_effect_pass uses the count to choose between
  // another effect target and the back buffer.
  e.pending_passes = c + f;
  if (c > 0)
    for (EffectModule& m : g_modules)
      if (m.enabled && m.scene_pass) m.scene_pass();
  if (e.skip_compose) {
    e.skip_compose = 0;
  } else {
    // Keep this frame in target 0 for the next frame's blend overlay.
    RenderTarget* current = e.targets[(e.index + 1) % kTargetCount];
    // Binding target 0 ends the current target first, which brings its texture up to date for
    // sampling. Both have the same size, so point filtering copies texel for texel. The copy
    // includes the frame blend drawn at end of scene, so older frames linger, but not the fade,
    // which is drawn later.
    bind_effect_target(e.targets[0]);
    full_screen_quad(current, 0xffffffffu, false, true);
    bind_effect_target(current);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Render targets

HRESULT create_render_target(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                             D3DFORMAT format, RenderTarget** out, std::uint32_t value) {
  if (!out) return D3DERR_INVALIDCALL;
  auto* t = new RenderTarget();
  t->width = width;
  t->height = height;
  t->levels = levels;
  t->usage = usage;
  t->format = format;
  t->value = value;
  // A failure may leave some resources made; destroy_target releases those that exist, and the
  // caller gets a null pointer with the error.
  HRESULT hr = create_target_resources(t);
  if (FAILED(hr)) {
    destroy_target(t);
    *out = nullptr;
    return hr;
  }
  *out = t;
  return D3D_OK;
}

// Makes a target the device's render target, with the depth surface last recorded by
// set_depth_surface. A nonzero full leaves the render size alone. Needs a device.
HRESULT render_target_begin(int full, RenderTarget* target, std::uint32_t level) {
  if (!target || !target->texture) return D3DERR_INVALIDCALL;
  // Only one target is bound at a time. Ending the old one here performs its copy into the texture
  // and drops its reference.
  if (g_binding.bound) render_target_end(g_binding.bound);
  Direct3DSurface8* s = target_surface(target, level);
  if (!s) return D3DERR_INVALIDCALL;
  HRESULT hr = dev()->SetRenderTarget(s, g_binding.depth);
  if (FAILED(hr)) {
    s->Release();
    return hr;
  }
  if (target->level_surface) target->level_surface->Release();
  // The reference from target_surface passes to the target and is released by render_target_end.
  target->level_surface = s;
  ++target->refs;
  if (!full) set_render_size(static_cast<int>(target->width), static_cast<int>(target->height));
  g_binding.bound = target;
  return D3D_OK;
}

// Finishes drawing into a target but leaves the device's render target as it is, so the caller has
// to bind the next surface.
HRESULT render_target_end(RenderTarget* target) {
  if (!target || !target->texture) return D3DERR_INVALIDCALL;
  if (target->render_surface) {
    Direct3DSurface8* level = nullptr;
    if (SUCCEEDED(target->texture->GetSurfaceLevel(0, &level))) {
      // Drawing went to the separate surface, so the texture is stale until this copy.
      dev()->CopyRects(target->render_surface, nullptr, 0, level, nullptr);
      level->Release();
    }
  }
  if (target->level_surface) target->level_surface->Release();
  target->level_surface = nullptr;
  if (g_binding.bound == target) g_binding.bound = nullptr;
  // Balances the increment in render_target_begin. When it was the last reference the target is
  // deleted and the pointer must not be used again.
  if (--target->refs == 0) destroy_target(target);
  return D3D_OK;
}

// Re-creates the resources at a new size or format and leaves the old level 0 in saved_copy; the
// picture returns only when render_target_restore is called. If the copy cannot be made, the
// resize goes on without it.
HRESULT render_target_resize(RenderTarget* target, std::uint32_t width, std::uint32_t height, D3DFORMAT format) {
  if (!target || !target->texture) return D3DERR_INVALIDCALL;
  if (target->width == width && target->height == height && target->format == format) return D3D_OK;
  Direct3DDevice8* d = dev();
  // Keep the contents in system memory across the re-creation.
  if (target->saved_copy) target->saved_copy->Release();
  target->saved_copy = nullptr;
  if (SUCCEEDED(d->CreateTexture(target->width, target->height, 1, 0, target->format, D3DPOOL_SYSTEMMEM,
                                 &target->saved_copy))) {
    Direct3DSurface8* from = target_surface(target, 0);
    Direct3DSurface8* to = nullptr;
    target->saved_copy->GetSurfaceLevel(0, &to);
    if (!from || !to || FAILED(d->CopyRects(from, nullptr, 0, to, nullptr))) {
      target->saved_copy->Release();
      target->saved_copy = nullptr;
    }
    if (from) from->Release();
    if (to) to->Release();
  }
  // Detached for the moment, because render_target_release would free it along with the old
  // resources.
  Direct3DTexture8* copy = target->saved_copy;
  target->saved_copy = nullptr;
  render_target_release(target);
  target->width = width;
  target->height = height;
  target->format = format;
  HRESULT hr = create_target_resources(target);
  target->saved_copy = copy;
  return hr;
}

void render_target_restore(RenderTarget* target) {
  if (!target || !target->texture || !target->saved_copy) return;
  Direct3DDevice8* d = dev();
  D3DSURFACE_DESC have, want;
  target->saved_copy->GetLevelDesc(0, &have);
  target->texture->GetLevelDesc(0, &want);
  Direct3DTexture8* source = target->saved_copy;
  Direct3DTexture8* converted = nullptr;
  if (have.Width != want.Width || have.Height != want.Height || have.Format != want.Format) {
    // box_resample averages four 8-bit channels, so a changed size is handled only when both
    // formats are A8R8G8B8. Otherwise the new texture is left unfilled.
    if (have.Format != D3DFMT_A8R8G8B8 || want.Format != D3DFMT_A8R8G8B8 ||
        FAILED(d->CreateTexture(want.Width, want.Height, 1, 0, want.Format, D3DPOOL_SYSTEMMEM, &converted)))
      return;
    box_resample(source, converted);
    source = converted;
  }
  // UpdateTexture takes a system-memory source and a default-pool destination. The managed texture
  // of the fallback form is filled by a surface copy instead.
  if (target->texture->pool() == D3DPOOL_DEFAULT) {
    d->UpdateTexture(source, target->texture);
  } else {
    Direct3DSurface8* from = nullptr;
    Direct3DSurface8* to = nullptr;
    source->GetSurfaceLevel(0, &from);
    target->texture->GetSurfaceLevel(0, &to);
    if (from && to) d->CopyRects(from, nullptr, 0, to, nullptr);
    if (from) from->Release();
    if (to) to->Release();
  }
  if (converted) converted->Release();
}

// Frees the device resources but keeps the struct, its size and its format, which lets
// render_target_resize build new ones in place. Pointers are cleared, so a second call does
// nothing more. A bound target is forgotten without the copy that render_target_end makes.
void render_target_release(RenderTarget* target) {
  if (!target) return;
  if (g_binding.bound == target) g_binding.bound = nullptr;
  if (target->level_surface) target->level_surface->Release();
  if (target->render_surface) target->render_surface->Release();
  if (target->texture) target->texture->Release();
  if (target->saved_copy) target->saved_copy->Release();
  target->level_surface = target->render_surface = nullptr;
  target->texture = target->saved_copy = nullptr;
}

// Binds plain surfaces instead of a RenderTarget. The bound target is ended first, and the depth
// surface is recorded so that a later render_target_begin uses it.
HRESULT set_render_and_depth(Direct3DSurface8* surface, Direct3DSurface8* depth) {
  if (g_binding.bound) render_target_end(g_binding.bound);
  set_depth_surface(depth);
  return dev() ? dev()->SetRenderTarget(surface, depth) : D3DERR_INVALIDCALL;
}

HRESULT set_render_keep_depth(Direct3DSurface8* surface) { return set_render_and_depth(surface, g_binding.depth); }

void set_depth_surface(Direct3DSurface8* depth) {
  // Taking the new reference before dropping the old one matters when both are the same surface,
  // as in set_render_keep_depth: the count cannot reach zero in between.
  if (depth) depth->AddRef();
  if (g_binding.depth) g_binding.depth->Release();
  g_binding.depth = depth;
}

void release_render_binding() {
  if (g_binding.bound) render_target_end(g_binding.bound);
  if (g_binding.depth) g_binding.depth->Release();
  g_binding = RenderBinding{};
}

RenderTarget* bound_render_target() { return g_binding.bound; }

// ---------------------------------------------------------------------------
// Effect host

EffectModule& effect_module(int index) { return g_modules[std::clamp(index, 0, kEffectModuleCount - 1)]; }

// Only stores the numbers. begin_effects_frame compares them with the size in use and rebuilds the
// targets there, outside any redirected drawing.
void request_effect_size(int width, int height) {
  g_effects.requested_width = width;
  g_effects.requested_height = height;
  g_effects.size_requested = true;
}

void set_effects_high_quality(int on) { g_effects.high_quality = on ? 1 : 0; }
int effects_high_quality() { return g_effects.high_quality; }

void start_effects() {
  EffectHost& e = g_effects;
  // A size requested before the start wins over the defaults.
  if (!e.size_requested) {
    e.requested_width = kDefaultEffectWidth;
    e.requested_height = kDefaultEffectHeight;
  }
  g_modules[kBlendOverlayModule].end_of_scene = draw_frame_blend;
  EffectModule& bands = g_modules[kDepthBandModule];
  bands.create = bands_create;
  bands.release = bands_release;
  // Depth bands have no separate device-loss handling: they are released and created anew.
  bands.lost = bands_release;
  bands.restored = bands_create;
  g_modules[kScreenModule].create = screen_module_create;
  g_modules[kScreenModule].final_pass = screen_module_draw;
  // Guards against registering the device callbacks twice; shutdown_effects resets the flag after
  // removing them.
  if (!e.callbacks_registered) {
    on_device_lost(effects_lost, nullptr);
    on_device_restored(effects_restored, nullptr);
    e.callbacks_registered = true;
  }
  create_effect_targets();
  // Comes after the targets are made. Without them no create callback runs, yet shutdown_effects
  // still calls release, so release callbacks must cope with nothing having been created.
  run_with_redirect(&EffectModule::create);
}

void begin_effects_frame() {
  EffectHost& e = g_effects;
  if (!dev()) return;
  if (e.requested_width != e.width || e.requested_height != e.height) {
    effects_lost(nullptr);
    effects_restored(nullptr);
  }
  // The plain path: the back buffer is cleared and no module's begin_frame runs.
  if (e.state != kReady) {
    clear_frame();
    return;
  }
  e.state = kDrawing;
  redirect_drawing();
  // Must follow the redirection, so that the effect target is cleared and not the back buffer.
  clear_frame();
  for (EffectModule& m : g_modules) {
    // Fixed once at the start of the frame, so the passes counted in compose are the ones that
    // later run, even if a request changes in between.
    m.enabled = m.request;
    if (m.enabled && m.begin_frame) m.begin_frame();
  }
}

void end_effects_frame() {
  EffectHost& e = g_effects;
  // Catches a frame in which draw_screen_effects did not run; its work is done here instead.
  if (e.state == kDrawing) {
    compose();
    draw_fade_overlay();
  }
  if (!redirected() || e.state != kComposing) return;
  e.state = kReady;
  // Final passes advance through next_effect_pass, and the last step binds the back buffer. If
  // that has happened, the picture is already there and the closing quad is not needed.
  if (e.pending_passes) {
    for (EffectModule& m : g_modules)
      if (m.enabled && m.final_pass) m.final_pass();
    if (!redirected()) return;
    // Passes that did not lead back to the back buffer: finish as usual.
    e.pending_passes = 0;
  }
  RenderTarget* current = e.targets[(e.index + 1) % kTargetCount];
  next_effect_pass();
  // Read after next_effect_pass has restored the render size. Equal sizes copy pixel for pixel;
  // 1024x512 onto 1024x768 is stretched with linear filtering.
  bool same = e.width == backbuffer_width() && e.height == backbuffer_height();
  full_screen_quad(current, 0xffffffffu, false, same);
}

// Closes an open frame first, then frees the targets, then releases the modules in reverse table
// order. The module table itself is kept; reset_effect_modules clears it.
void shutdown_effects() {
  end_effects_frame();
  release_effect_targets();
  for (int i = kEffectModuleCount - 1; i >= 0; --i)
    if (g_modules[i].release) g_modules[i].release();
  if (g_effects.callbacks_registered) {
    remove_device_lost(effects_lost, nullptr);
    remove_device_restored(effects_restored, nullptr);
  }
  // The quality setting outlives the host, while a requested size is forgotten and the next start
  // uses the defaults unless asked again.
  std::uint8_t hq = g_effects.high_quality;
  g_effects = EffectHost{};
  g_effects.high_quality = hq;
}

// Holds for one compose only and skips just the copy into target 0, which then keeps an older
// frame. End-of-scene and scene-pass callbacks still run.
void effects_skip_compose(int flag) { g_effects.skip_compose = flag ? 1 : 0; }

void draw_screen_effects() {
  if (redirected() && g_effects.state == kDrawing) compose();
  // Drawn even when frames go straight to the back buffer, so fades work without effect targets.
  draw_fade_overlay();
}

// Moves drawing on after a pass. With two passes pending, the first call switches to the other of
// targets 1 and 2, so the next pass can sample what was just drawn, and the second call binds the
// back buffer.
void next_effect_pass() {
  EffectHost& e = g_effects;
  if (e.pending_passes > 1) {
    e.index ^= 1;
    bind_effect_target(e.targets[(e.index + 1) % kTargetCount]);
    --e.pending_passes;
    return;
  }
  e.pending_passes = 0;
  if (redirected()) bind_backbuffer_again();
}

int effects_state() { return g_effects.state; }
RenderTarget* effect_target_in_use() { return g_effects.targets[(g_effects.index + 1) % kTargetCount]; }
// The frame kept by compose, not the target of the preceding pass.
RenderTarget* effect_target_previous() { return g_effects.targets[0]; }
int saved_backbuffer_width() { return g_effects.saved_width; }
int saved_backbuffer_height() { return g_effects.saved_height; }
// The size in use, which may be smaller than the requested one after halving.
int effect_width() { return g_effects.width; }
int effect_height() { return g_effects.height; }

// Lays the kept frame over the current one. Its weight is the texel's alpha times the alpha of
// frame_blend_colour. Target 0 is being sampled, so another target must be bound.
void draw_frame_blend() {
  full_screen_quad(g_effects.targets[0], frame_blend_colour(), true, true);
}

void set_effect_light(int slot, const float direction[3], const float colour[4]) {
  free_light_slot(slot);
  // The slot is freed in either case; only high quality sets it up again as a specular light.
  if (!g_effects.high_quality) return;
  set_specular_light_slot(slot);
  // The light becomes grey: a colour of 1.0, 0.5, 0.0 gives 0.5 in all three channels.
  float mean = std::clamp((colour[0] + colour[1] + colour[2]) / 3.0f, 0.0f, 1.0f);
  g_light.colour[0] = g_light.colour[1] = g_light.colour[2] = mean;
  g_light.colour[3] = 0.0f;
  float len = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
  // A zero-length direction stays all zero instead of being divided by its length.
  float d[3] = {0.0f, 0.0f, 0.0f};
  if (len > 0.0f)
    for (int i = 0; i < 3; ++i) d[i] = direction[i] / len;
  g_light.changed = false;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i] - g_light.direction[i]) >= kLightMoveEpsilon) g_light.changed = true;
    g_light.direction[i] = d[i];
  }
}

const float* effect_light_direction() { return g_light.direction; }
const float* effect_light_colour() { return g_light.colour; }

// Clears the callbacks without calling them, so shutdown_effects has to run first if modules hold
// resources. start_effects fills in the built-in ones again.
void reset_effect_modules() {
  for (auto& e : g_modules) e = EffectModule{};
  g_light = EffectLight{};
}
