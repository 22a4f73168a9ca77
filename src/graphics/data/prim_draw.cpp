#include "graphics/data/prim_draw.h"

namespace {
int g_screen_box[2] = {512, 448};
}  // namespace

void set_prim_screen_box(int width, int height) {
  g_screen_box[0] = width;
  g_screen_box[1] = height;
}
