#include "graphics/renderer/console_words.h"

namespace {
int g_clip[4] = {0, 0, 511, 447};
}  // namespace

void set_clip_rect(int left, int top, int right, int bottom) {
  g_clip[0] = left;
  g_clip[1] = top;
  g_clip[2] = right;
  g_clip[3] = bottom;
}
