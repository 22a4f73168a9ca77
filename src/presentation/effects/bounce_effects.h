// Ball-bounce splashes and turf (effect modules 0x100 and 0x200): where the
// ball lands on a wet pitch a crown of water rises around the bounce point;
// on a dry one a few clods of turf fly up. The match reports each bounce
// through fx_bounce_splash or fx_bounce_turf.
// Units: pitch units, heights negative upward (0 is the ground).
#pragma once

#include <cstdint>

constexpr int kSplashRings = 12;
constexpr int kSplashPetals = 6;
constexpr int kTurfClods = 20;

struct SplashRing {
  float position[3] = {};
  float life = 0.0f;  // free at or below 0
  float direction[2] = {};
  float petal[kSplashPetals] = {};
};

struct TurfClod {
  float position[3] = {};
  float velocity[3] = {};
  std::uint32_t active = 0;
  float u_from = 0.0f, u_to = 0.0f;
  std::uint8_t colour[4] = {};
};

// Lifetime: from the module's start to its stop.
struct Splashes {
  SplashRing rings[kSplashRings];
};
struct Turf {
  TurfClod clods[kTurfClods];
};
extern Splashes* g_splashes;
extern Turf* g_turf;

void splash_start();
void splash_stop();
void splash_spawn(const float position[3], const float direction[3], float strength);
void splash_update();
void splash_freeze();
void splash_draw();

void turf_start();
void turf_stop();
void turf_spawn(const float position[3], const float velocity[3]);
void turf_update();
void turf_freeze();
void turf_draw();
