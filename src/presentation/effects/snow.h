// Snow (effect module 0x10000): up to 58 flakes drifting down in a box of
// 1600 x 900 x 1600 pitch units held 2200 units in front of the camera, at
// least 900 units above the ground. The flakes follow only 60 % of the
// box's movement, so the field seems to hang in the air while the camera
// moves, and wrap around inside the box.
// Units: pitch units; flake positions are relative to the box origin, with
// heights growing downward from 0 (top) to 900 (bottom of the box).
#pragma once

#include <cstdint>

constexpr int kSnowFlakes = 58;

// Lifetime: from snow_create to snow_stop.
struct Snow {
  std::uint8_t delay[kSnowFlakes] = {};  // 0 alive
  float position[kSnowFlakes][3] = {};
  std::uint8_t live = 0;
  std::uint8_t limit = kSnowFlakes;
  float origin[3] = {};
  float drift[4][3] = {};
};
extern Snow* g_snow;

void snow_create_once();
void snow_create();
void snow_refill();
void snow_stop();
void snow_freeze();
void snow_set_limit(int a);
void snow_origin(float out[3]);
void snow_update();
void snow_draw();
