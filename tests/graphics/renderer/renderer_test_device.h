// The shared headless test device made the graphics layer's device, with
// its capabilities, for the model renderer tests.
#pragma once

#include "graphics/device/graphics_device.h"
#include "support/gfx_window.h"

inline plat::Direct3DDevice8* attach_test_device() {
  plat::Direct3DDevice8* d = testsupport::gfx_device();
  if (!d) return nullptr;
  g_graphics.device = d;
  d->GetDeviceCaps(&g_graphics.caps);
  g_graphics.device_type = plat::D3DDEVTYPE_HAL;
  g_graphics.render_width = 640;
  g_graphics.render_height = 480;
  return d;
}
