#include "graphics/renderer/depth_bands.h"

#include <algorithm>

DepthBandState g_depth_bands;

void bands_reset_range() {
  g_depth_bands.lowest = 13;
  g_depth_bands.highest = 0;
}

void set_depth_band(int index, float depth) {
  if (index < -4 || index > 2) return;
  const int slot = index + 4;
  g_depth_bands.lowest = std::min(g_depth_bands.lowest, slot);
  g_depth_bands.highest = std::max(g_depth_bands.highest, slot);
  g_depth_bands.depth[slot] = depth;
}

void bands_run() {
  ++g_depth_bands.runs;
  bands_reset_range();
}
