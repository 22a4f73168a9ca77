// Depth bands of the screen passes: the band depths set each frame by the
// view layer and the composite run. Least behaviour so far: the depths are
// kept per slot (as given, not yet projected) with the active range, and the
// run only resets the range; the blur chain and its drawing are to come.
#pragma once

inline constexpr int kDepthBandSlots = 7;  // band indices -4..2, slot = index + 4

// Reset: bands_reset_range (every frame after the run).
struct DepthBandState {
  float depth[kDepthBandSlots] = {};
  int lowest = 13;
  int highest = 0;
  int runs = 0;
};
extern DepthBandState g_depth_bands;

void bands_reset_range();
void set_depth_band(int index, float depth);
void bands_run();
