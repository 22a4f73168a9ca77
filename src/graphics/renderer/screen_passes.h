// Full-screen passes: the console-screen blit of the scene image onto the
// back buffer (the screen module of the effect host) and the quads the
// depth-band module draws with. Every pass draws one pre-transformed quad
// (position with reciprocal w, colour, texture coordinates) as a two-triangle
// strip from memory.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

// The console-screen blit. Reset: screen_module_create (with the effect
// targets).
struct ScreenModuleState {
  float offset_x = 0.0f, offset_y = 0.0f;  // console units
  float scale_x = 1.0f, scale_y = 1.0f;
};
extern ScreenModuleState g_screen_module;

void draw_fullscreen_quad(plat::Direct3DTexture8* texture, float u, float v, plat::D3DCOLOR colour, int blend);
void draw_depth_quad(plat::Direct3DTexture8* texture, float u, float v, float z);
// Draws the source into the current render target as the sum of four
// samples offset by (+-radius / width, +-radius / height), each weighed by
// the vertex colour (0x40404040: the mean); returns the passes drawn (1, 2
// or 4 by the textures the device samples at once).
int blur_copy(plat::Direct3DTexture8* source, float u, float v, plat::D3DCOLOR colour, float radius);

void screen_module_create();
void screen_module_draw();
