#include "graphics/device/screen_state.h"

namespace {
struct ScreenState {
  float near_clip = 1.0f;
  float far_clip = 100000.0f;
  int virtual_width = 512;
  int virtual_height = 448;
};
ScreenState g_screen;
}  // namespace

float get_near_clip() { return g_screen.near_clip; }
float get_far_clip() { return g_screen.far_clip; }
void set_virtual_screen_size(int width, int height) {
  g_screen.virtual_width = width;
  g_screen.virtual_height = height;
}
