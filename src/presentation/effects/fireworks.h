// Fireworks (effect module 0x400): four rockets rise from the sky area of
// the stadium, slow down, burst into a growing coloured flower that fades,
// and bang once (match sound cue 9). Created only in stadiums with a sky
// area; drawn in the first stadium pass, before the figures.
// Units: pitch units, heights negative upward.
#pragma once

#include <cstdint>

constexpr int kRockets = 4;

struct Rocket {
  float x = 0.0f, height = 0.0f, z = 0.0f;
  float speed = 0.0f;  // rising speed, positive up
  float brake = 0.0f;
  float growth = 0.0f;
  float size = 0.0f;
  std::uint16_t active = 0;
  std::uint16_t burst = 0;  // 0 not yet, 1 burst this frame, 2 banged
  std::uint8_t colour1[4] = {};
  std::uint8_t colour2[4] = {};
};

// Lifetime: from the module's start to its stop.
struct FireworkRecord {
  float launch[3] = {};
  float base_speed = 0.0f;
  Rocket rockets[kRockets];
};
extern FireworkRecord* g_fireworks;

void fireworks_start();
void fireworks_stop();
void fireworks_update();
void fireworks_draw();
