// Light glows and lens flare (effect module 0x40, the sky glare): a glow on
// every light the camera looks at (the sun when the stadium has one, and
// the floodlights of the stand-area block's light list), a lens flare
// along the line from the brightest flare-capable light through the centre
// of the screen, and with the sun a bright wash over the screen while the
// camera looks upward.
// Light space: pitch units x (0.01, -0.01, 0.01) (height positive upward),
// drawn through the primitive drawer's space 1.
#pragma once

#include <cstdint>
#include <vector>

struct GlowLight {
  float position[3] = {};
  std::uint8_t flare = 0;
  float size = 0.0f;
  float intensity = 0.0f;
};

struct GlowGroup {
  int start = 0, count = 0;
};

// Lifetime: from glows_create to glows_stop.
struct LightGlows {
  std::uint8_t enabled = 1;
  GlowGroup groups[3];  // 0 the sun, 1 and 2 the two light groups of the list
  std::vector<GlowLight> lights;
  // The last frame's figures: the brightest intensity, the flare source
  // (-1 none) and the flare's alpha.
  float brightest = 0.0f;
  int flare_source = -1;
  float flare_alpha = 0.0f;
};
extern LightGlows* g_light_glows;

void glows_start();
void glows_create();
void glows_stop();
void glows_set_enabled(int v);
// The intensities of this frame's view (steps 1 to 5 of the drawing).
void glows_measure();
void glows_draw_lights();
void sky_wash();
// The module's drawing: the glows and flare, then the wash when the sun
// exists.
void glare_draw();
