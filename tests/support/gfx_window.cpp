/*
 * Lends the graphics tests one 640 x 480 window and two routes to a device on it: a bare device
 * made directly, and the game's own layer started through create_graphics(). Each is made on first
 * use and kept for later calls. The drawing and read-back helpers work on the device the caller
 * passes.
 */
#include "gfx_window.h"

#include <cstdlib>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "ui2d/draw_layers.h"

namespace testsupport {

namespace {
plat::LResult test_window_proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::def_window_proc(w, m, wp, lp);
}
}  // namespace

plat::WindowHandle gfx_window() {
  static plat::WindowHandle window = nullptr;
  if (!window) {
    plat::register_window_class("KvGfxTest", test_window_proc);
    window = plat::create_window("KvGfxTest", "gfx test", 0, 0, 640, 480);
  }
  return window;
}

plat::Direct3DDevice8* graphics_layer() {
  if (!get_d3d_device()) {
    if (create_graphics(gfx_window(), nullptr) != 0 || init_frame_layer() != 0) return nullptr;
  }
  // Set on every call, not just the first, so a pace left by an earlier test does not carry over.
  set_frame_interval(0);
  set_frame_rate_target(0);
  return get_d3d_device();
}

plat::Direct3DDevice8* gfx_device() {
  static plat::Direct3D8* d3d = nullptr;
  static plat::Direct3DDevice8* device = nullptr;
  // Filled on each call, because creating the device and resetting it both take these parameters.
  plat::D3DPRESENT_PARAMETERS pp;
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 480;
  pp.BackBufferFormat = plat::D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = plat::D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = gfx_window();
  pp.Windowed = 1;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = plat::D3DFMT_D24S8;
  pp.Flags = plat::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  if (!device) {
    if (!d3d) {
      d3d = plat::Direct3DCreate8(plat::D3D_SDK_VERSION);
      if (!d3d) return nullptr;
      // The device and its interface are released when the binary ends.
      std::atexit([] {
        // The device goes before the interface that made it, and may be null here if its creation
        // failed.
        if (device) device->Release();
        device = nullptr;
        d3d->Release();
        d3d = nullptr;
      });
    }
    // After a failure d3d stays set, so a later call tries only the device again and the exit
    // handler is not registered twice.
    if (plat::FAILED(d3d->CreateDevice(0, plat::D3DDEVTYPE_HAL, gfx_window(), plat::D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &pp, &device)))
      return nullptr;
  } else {
    device->Reset(&pp);
  }
  return device;
}

bool colour_near(std::uint32_t a, std::uint32_t b, int tolerance) {
  // All four bytes are compared, the top one included. With tolerance 2, 0x102030 matches 0x122030
  // but not 0x132030.
  for (int shift = 0; shift < 32; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xff), cb = static_cast<int>((b >> shift) & 0xff);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

void draw_2d_frame(plat::Direct3DDevice8* device) {
  device->BeginScene();
  run_update_list();
  for (int layer : {2, 0, 3, 1}) run_draw_layer(layer);
  device->EndScene();
}

std::vector<std::uint32_t> read_rgb_frame(plat::Direct3DDevice8* device) {
  std::vector<std::uint32_t> v(640 * 480);
  device->read_pixels(nullptr, 0, 0, 640, 480, v.data());
  for (auto& p : v) p &= 0xffffffu;
  return v;
}

}  // namespace testsupport
