// The headless 640x480 windowed device the graphics benchmarks draw on.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/d3d8.h"
#include "platform/win.h"

namespace benchsupport {

inline plat::LResult bench_window_proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::def_window_proc(w, m, wp, lp);
}

struct BenchDevice {
  plat::Direct3D8* d3d = nullptr;
  plat::Direct3DDevice8* device = nullptr;
};

// A hidden window of the given class and a device on it (X8R8G8B8, D24S8)
// with the given behaviour flags; both pointers null on failure.
inline BenchDevice create_bench_device(const char* window_class, std::uint32_t behavior_flags) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  plat::register_window_class(window_class, bench_window_proc);
  plat::WindowHandle window = plat::create_window(window_class, "bench", 0, 0, 640, 480);
  BenchDevice out;
  out.d3d = plat::Direct3DCreate8(plat::D3D_SDK_VERSION);
  if (!window || !out.d3d) return {};
  plat::D3DPRESENT_PARAMETERS pp;
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 480;
  pp.BackBufferFormat = plat::D3DFMT_X8R8G8B8;
  pp.hDeviceWindow = window;
  pp.Windowed = 1;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = plat::D3DFMT_D24S8;
  if (plat::FAILED(out.d3d->CreateDevice(0, plat::D3DDEVTYPE_HAL, window, behavior_flags, &pp, &out.device)))
    return {};
  return out;
}

}  // namespace benchsupport
