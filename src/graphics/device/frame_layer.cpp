#include "graphics/device/frame_layer.h"

#include "graphics/device/graphics_device.h"
#include "platform/system.h"

namespace {
struct FrameLayerState {
  int frame_interval = 1;
  int logic_interval = 1;
  int late_ticks = 1;
  bool skip_next = false;
  float blend_level = 0.0f;
  unsigned long long next_tick_ns = 0;
};
FrameLayerState g_frame;
constexpr unsigned long long kTickNs = 1000000000ull / 60;
}  // namespace

int init_frame_layer() { return 0; }
void shutdown_frame_layer() { release_device(); }
void set_default_states() {}

// Paces the loop on the 1/60 s grid until the device layer presents frames.
void end_frame() {
  if (g_frame.skip_next) {
    g_frame.skip_next = false;
    return;
  }
  unsigned long long now = plat::now_ns();
  if (g_frame.next_tick_ns == 0 || now > g_frame.next_tick_ns + kTickNs * 8) g_frame.next_tick_ns = now;
  g_frame.next_tick_ns += kTickNs * static_cast<unsigned>(g_frame.frame_interval);
  if (g_frame.next_tick_ns > now) plat::sleep_ms(static_cast<unsigned>((g_frame.next_tick_ns - now) / 1000000ull));
  present_frame();
}

void skip_next_present() { g_frame.skip_next = true; }
int late_tick_count() { return g_frame.late_ticks; }
int get_frame_interval() { return g_frame.frame_interval; }
void set_frame_interval(int n) { g_frame.frame_interval = n; }
int get_logic_interval() { return g_frame.logic_interval; }
void set_logic_interval(int n) { g_frame.logic_interval = n; }
float get_frame_blend_level() { return g_frame.blend_level; }
void set_clear_color(int, int, int, int) {}
int console_screen_width() { return 512; }
int console_screen_height() { return 448; }
