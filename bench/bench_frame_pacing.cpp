// Presented frames per second of the graphics layer's paced loop (frame
// interval 1, the 1/60 s limiter on the real clock), headless: what the game
// window gets when drawing is cheap. Expected: 60.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "platform/win.h"

namespace {
plat::LResult proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::def_window_proc(w, m, wp, lp);
}
}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  plat::register_window_class("KvPacing", proc);
  plat::WindowHandle window = plat::create_window("KvPacing", "pacing", 0, 0, 640, 480);
  GraphicsStartRecord start;
  start.window = window;
  if (!window || init_graphics(&start) != 0 || init_frame_layer() != 0) return 1;
  set_frame_interval(1);
  for (int i = 0; i < 10; ++i) end_frame();
  const int frames = 180;
  auto t0 = std::chrono::steady_clock::now();
  int late = 0;
  for (int i = 0; i < frames; ++i) {
    end_frame();
    if (late_tick_count() > 1) ++late;
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("paced loop: %.2f presented frames per second (%d late frames of %d)\n", frames / s, late, frames);
  shutdown_frame_layer();
  return 0;
}
