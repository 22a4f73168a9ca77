#include "graphics/device/graphics_device.h"

namespace {
struct GraphicsDeviceState {
  plat::WindowHandle window = nullptr;
  bool created = false;
  bool active = false;
  bool fullscreen = false;
  int frame_rate_target = 60;
};
GraphicsDeviceState g_device;
}  // namespace

int init_graphics(const GraphicsStartRecord* start) {
  if (!start || g_device.created) return 1;
  g_device.window = start->window;
  g_device.created = true;
  return 0;
}

void release_device() { g_device.created = false; }
void set_active() { g_device.active = true; }
void set_inactive() { g_device.active = false; }
int is_active() { return g_device.active ? 1 : 0; }

int set_fullscreen(int want) {
  g_device.fullscreen = want != 0;
  plat::set_window_fullscreen(g_device.window, g_device.fullscreen);
  return 0;
}

int is_fullscreen() { return g_device.fullscreen ? 1 : 0; }
int device_usable() { return g_device.created ? 1 : 0; }
void set_frame_rate_target(int rate) { g_device.frame_rate_target = rate; }
void set_game_cursor(int) {}
void present_frame() {}
