// A hidden window with an OpenGL surface, made once per test binary, for the
// graphics tests (headless under SDL_VIDEODRIVER=offscreen).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8.h"
#include "platform/win.h"

namespace testsupport {

plat::WindowHandle gfx_window();

// A windowed 640x480 device (X8R8G8B8, D24S8) on gfx_window(), made once
// per binary; every call resets it to its default states on the back buffer.
plat::Direct3DDevice8* gfx_device();

// The game's graphics layer (device, frame layer, effect targets) started
// once per binary on gfx_window(); frames are not paced.
plat::Direct3DDevice8* graphics_layer();

// One frame of the 2D layer: the update list, then the four draw layers in
// the task list's order, between BeginScene and EndScene.
void draw_2d_frame(plat::Direct3DDevice8* device);
// The 640 x 480 back buffer as 0xRRGGBB pixels, rows from the top.
std::vector<std::uint32_t> read_rgb_frame(plat::Direct3DDevice8* device);

// Colour channels within a tolerance.
bool colour_near(std::uint32_t a, std::uint32_t b, int tolerance = 2);

}  // namespace testsupport
