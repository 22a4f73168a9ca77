// A hidden window with an OpenGL surface, made once per test binary, for the
// graphics tests (headless under SDL_VIDEODRIVER=offscreen).
#pragma once

#include <cstdint>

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

// Colour channels within a tolerance.
bool colour_near(std::uint32_t a, std::uint32_t b, int tolerance = 2);

}  // namespace testsupport
