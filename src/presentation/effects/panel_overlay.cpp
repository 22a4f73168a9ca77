/*
 * Holds up to two screen rectangles and draws them as textured strips with one shared opacity. The
 * panel count has to be set before the places and textures, because those setters ignore an index
 * at or above it. panel_overlay_draw scales the stored 512 x 448 units to the back buffer and
 * hands the device vertices already in pixels.
 */
#include "presentation/effects/panel_overlay.h"

#include <algorithm>
#include <memory>

#include "graphics/data/prim_draw.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3d8.h"

PanelOverlay* g_panel_overlay = nullptr;

namespace {

std::unique_ptr<PanelOverlay> g_overlay_record;
int g_drawn = 0;

constexpr float kScreenWidth = 512.0f, kScreenHeight = 448.0f;
constexpr float kU[4] = {0, 0, 1, 1}, kV[4] = {0, 1, 0, 1};

struct ScreenVertex {
  float x, y, z, rhw;
  plat::D3DCOLOR colour;
  float u, v;
};

}  // namespace

void panel_overlay_start() {
  if (g_panel_overlay) return;
  g_overlay_record = std::make_unique<PanelOverlay>();
  g_panel_overlay = g_overlay_record.get();
}

void panel_overlay_stop() {
  g_overlay_record.reset();
  g_panel_overlay = nullptr;
}

void panel_overlay_count(int n) {
  if (g_panel_overlay) g_panel_overlay->count = static_cast<std::uint8_t>(std::clamp(n, 0, kOverlayPanels));
}

void panel_overlay_rect(int i, const float rect[4]) {
  if (!g_panel_overlay || i < 0 || i >= g_panel_overlay->count) return;
  OverlayPanel& p = g_panel_overlay->panels[i];
  const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
  const float xs[4] = {x, x, x + w, x + w}, ys[4] = {y, y + h, y, y + h};
  std::copy(xs, xs + 4, p.x);
  std::copy(ys, ys + 4, p.y);
}

// The cast keeps the low byte only, so 0 to 255 is the useful range; 0 turns the drawing off.
void panel_overlay_alpha(int a) {
  if (g_panel_overlay) g_panel_overlay->opacity = static_cast<std::uint8_t>(a);
}

void panel_overlay_texture(int i, std::uint32_t texture) {
  if (g_panel_overlay && i >= 0 && i < g_panel_overlay->count) g_panel_overlay->panels[i].texture = texture;
}

int panel_overlay_drawn() { return g_drawn; }

void panel_overlay_draw() {
  // Cleared before the early returns, so panel_overlay_drawn reports 0 when nothing was drawn.
  g_drawn = 0;
  if (!g_panel_overlay || g_panel_overlay->count == 0 || g_panel_overlay->opacity == 0) return;
  plat::Direct3DDevice8* d = get_d3d_device();
  if (!d) return;
  const PanelOverlay& o = *g_panel_overlay;
  reset_prim_draw_state();
  prim_no_depth();
  apply_prim_draw_state();
  const float sx = static_cast<float>(backbuffer_width()) / kScreenWidth;
  const float sy = static_cast<float>(backbuffer_height()) / kScreenHeight;
  const plat::D3DCOLOR colour = static_cast<plat::D3DCOLOR>(o.opacity) << 24 | 0xffffffu;
  for (int i = 0; i < o.count; ++i) {
    const OverlayPanel& p = o.panels[i];
    bind_prim_texture(p.texture);
    ScreenVertex v[4];
    // Moves the origin from the centre to the top left, then scales. On a 1280 wide back buffer sx
    // is 2.5, so x = -256 lands at 0 and x = 0 at 640.
    for (int k = 0; k < 4; ++k)
      v[k] = {(p.x[k] + kScreenWidth / 2) * sx, (p.y[k] + kScreenHeight / 2) * sy, 0.0f, 1.0f, colour, kU[k], kV[k]};
    set_2d_render_preset(6);
    d->SetRenderState(plat::D3DRS_CULLMODE, plat::D3DCULL_NONE);
    // The format flags have to match the field order of ScreenVertex; XYZRHW marks the positions
    // as already transformed.
    d->SetVertexShader(plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1);
    d->DrawPrimitiveUP(plat::D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
    g_drawn += 1;
  }
}
