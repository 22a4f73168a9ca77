// Smoke plumes (effect module 0x10): supporters light flares in the stands.
// Each flare is a pulsing glow with a plume of coloured smoke that rises,
// spreads and fades. Up to twelve emitters, six per end (end 0 home at the
// stand row 1, end 1 away at row 0). In mode 0 every end burns; in goal
// mode (1) the stadium view callback lights each end through its ignite
// byte. An emitter starts (its 20 particles enter one by one), burns for
// 2400..3199 frames, then dies out.
// Smoke space: pitch units x (0.01, -0.01, 0.01) (height positive up),
// drawn through the primitive drawer's space 1.
#pragma once

#include <cstdint>

constexpr int kSmokeEmitters = 12;
constexpr int kSmokeParticles = 20;

struct SmokeParticle {
  float position[3] = {};
  float velocity[3] = {};
  float size = 0.0f;
  float life = 0.0f;
  std::uint8_t mirror = 0;
  std::uint8_t colours[4][4] = {};
};

struct FlareEmitter {
  std::uint8_t in_use = 0;
  std::uint8_t culled = 0;
  std::uint8_t state = 0;  // 0 idle, 1 starting, 2 burning, 3 dying
  float position[3] = {};
  float spawn_scale = 0.0f;
  std::int16_t burn_timer = 0;
  std::int16_t live = 0;
  float life_drop = 0.0f;
  float rise = 0.0f;
  float spread = 0.0f;
  SmokeParticle particles[kSmokeParticles];
  float intensity = 0.0f;
  std::int16_t pulse = 0;
  std::uint8_t pulse_up = 1;
  std::uint8_t variant = 0;
};

// Lifetime: from smoke_create to smoke_stop.
struct SmokePlumes {
  std::uint8_t mode = 0;
  std::uint8_t ignite[2] = {};
  std::uint8_t armed = 0;
  float intensity_drop = 0.0f;
  float rise = 0.0f;
  float life_drop = 0.0f;
  float strength = 0.0f;
  FlareEmitter emitters[kSmokeEmitters];
  int list_count[2] = {};
  int lists[2][kSmokeEmitters] = {};
  float depths[2][kSmokeEmitters] = {};
};
extern SmokePlumes* g_smoke;

void smoke_create();
void smoke_create_once();
void smoke_stop();
void smoke_set_mode(int mode, int reset);
void smoke_set_mode_reset(int reset);
void smoke_set_ignition(int end0, int end1);
void smoke_arm();
void smoke_update();
void emitter_update(FlareEmitter& e);
// The ramp of a particle's colours for its life and height.
void smoke_particle_colours(const FlareEmitter& e, SmokeParticle& p);
void smoke_draw_b();
void smoke_draw_c();
void smoke_draw_near();
// The module's start: the record, then mode 0 with every emitter reset.
void smoke_start();
