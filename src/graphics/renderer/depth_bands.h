// Depth bands: the scene blurred in up to four steps (the blur chain of two
// half-size and two quarter-size render targets) and the blurred copies laid
// back over the scene at chosen depths, so that what lies beyond or before
// them looks out of focus. The view layer sets the band depths every frame
// and runs the composite; the band thresholds set the blur radii.
#pragma once

#include "graphics/device/screen_effects.h"

inline constexpr int kDepthBandSlots = 7;  // band indices -4..2, slot = index + 4
inline constexpr int kBlurLevels = 4;

// Reset: bands_reset_range (the range, every frame after the run); the
// chain lives from bands_create to bands_release; thresholds persist.
struct DepthBandState {
  float depth[kDepthBandSlots] = {};  // projected depth (z / w) per slot
  int lowest = 13;
  int highest = 0;
  float threshold[kDepthBandSlots] = {};
  RenderTarget* chain[kBlurLevels] = {nullptr, nullptr, nullptr, nullptr};
  bool ready = false;
  plat::D3DCMPFUNC far_function = plat::D3DCMP_GREATEREQUAL;
  int runs = 0;          // calls of bands_run (diagnostics)
  int levels_drawn = 0;  // blur levels of the last composite
};
extern DepthBandState g_depth_bands;

void bands_create();
void bands_release();
void bands_reset_range();
void set_depth_band(int index, float depth);
void set_band_threshold(int index, float value);
void bands_run();
