// The screen panel overlay (effect module 0x8000): up to two textured
// rectangles on the screen with one shared opacity, drawn in the first
// stadium pass. The in-match interface sets the panels, gives each a
// texture and a place, shows the module and drives the opacity.
// Screen units of the 2D layer: 512 x 448 with the centre at (0, 0), x to
// the right and y downward.
#pragma once

#include <cstdint>

constexpr int kOverlayPanels = 2;

struct OverlayPanel {
  std::uint32_t texture = 0;
  // Vertices 0..3: (x, y), (x, y + h), (x + w, y), (x + w, y + h) with
  // (u, v) = (0, 0), (0, 1), (1, 0), (1, 1).
  float x[4] = {}, y[4] = {};
};

// Lifetime: from the module's start to its stop.
struct PanelOverlay {
  std::uint8_t count = 0;
  std::uint8_t opacity = 0;
  OverlayPanel panels[kOverlayPanels];
};
extern PanelOverlay* g_panel_overlay;

void panel_overlay_start();
void panel_overlay_stop();
void panel_overlay_count(int n);
void panel_overlay_rect(int i, const float rect[4]);
void panel_overlay_alpha(int a);
void panel_overlay_texture(int i, std::uint32_t texture);
// The number of panels the last drawing drew.
int panel_overlay_drawn();
void panel_overlay_draw();
