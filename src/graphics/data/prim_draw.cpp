#include "graphics/data/prim_draw.h"

#include "graphics/device/console_screen.h"

namespace {
int g_screen_box[2] = {kConsoleScreenWidth, kConsoleScreenHeight};
}  // namespace

void set_prim_screen_box(int width, int height) {
  g_screen_box[0] = width;
  g_screen_box[1] = height;
}
