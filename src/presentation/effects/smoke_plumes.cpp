/*
 * Runs up to twelve flare emitters, six per end, whose smoke particles rise, fade and are born
 * again while the flare burns. smoke_update places the emitters, lights them and steps them,
 * steered by the mode, the ignition flags and the armed flag. For drawing, smoke_draw_b must come
 * first: it culls the emitters and sorts them into two lists, which smoke_draw_c and
 * smoke_draw_near then read. An emitter's state goes from 0 (out) through 1 (filling) and 2 (full)
 * to 3 (dying down).
 */
#include "presentation/effects/smoke_plumes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/random.h"
#include "core/system_values.h"
#include "graphics/data/prim_draw.h"
#include "graphics/renderer/render_camera.h"
#include "presentation/stadium_areas.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_fx_routines.h"
#include "presentation/stadium_slots.h"

SmokePlumes* g_smoke = nullptr;

namespace {

std::unique_ptr<SmokePlumes> g_smoke_record;

constexpr float kSmokeScale[3] = {0.01f, -0.01f, 0.01f};
constexpr float kDrawScale[3] = {-20.0f, -20.0f, 20.0f};
constexpr int kPerEnd = 6;
constexpr int kEndRow[2] = {1, 0};
constexpr float kSpawnScale = 1.4f;
constexpr int kBurnBase = 2400, kBurnExtra = 800;
constexpr int kPrewarmSteps = 240;
constexpr int kGustChance = 100;
constexpr std::uint32_t kSmokeTexture = 11001, kGlowTexture = 11002, kGlowVariantTexture = 11003;
constexpr std::uint32_t kAdditive = 0x48;
constexpr int kLightSpace = 1;
constexpr float kStandX = 150.0f, kNearX = 140.0f, kNearZ = 90.0f;
constexpr int kMinusXStand = 9, kPlusXStand = 8;
constexpr float kCullHalf = 18.6f;

bool rate50() { return get_rate_mode() == 1; }

// The sideways speeds run from 0.01 down to -0.0098 times the scale. Adding 1 to life instead of
// setting it keeps the small overshoot, so the particles stay spread in age. The colours come last
// because they read the fields set above.
void respawn(const FlareEmitter& e, SmokeParticle& p) {
  for (int k = 0; k < 3; ++k) p.position[k] = e.position[k];
  p.velocity[0] = (0.01f - static_cast<float>(random_below(100)) * 0.0002f) * e.spawn_scale;
  p.velocity[2] = (0.01f - static_cast<float>(random_below(100)) * 0.0002f) * e.spawn_scale;
  p.velocity[1] = e.rise;
  p.size = e.spawn_scale;
  p.life += 1.0f;
  smoke_particle_colours(e, p);
}

void ignite(FlareEmitter& e) {
  if (!e.in_use || e.state != 0) return;
  e.burn_timer = static_cast<std::int16_t>(kBurnBase + random_below(kBurnExtra));
  e.state = 1;
  e.live = 0;
  for (SmokeParticle& p : e.particles) {
    // A random wait of less than one life spreads the births over the first life span.
    p.life = -random_float_below(1.0f);
    p.position[0] = p.position[1] = p.position[2] = 0.0f;
    p.mirror = static_cast<std::uint8_t>(random_below(2));
  }
  e.intensity = 1.0f;
  e.pulse = 0;
  e.pulse_up = 1;
  e.variant = random_below(4) == 0 ? 1 : 0;
}

// The pieces meet: both values are about 130 at t = 0.6 and 255 at t = 1. The final factor brings
// 255 to 239, the value of the fixed channel in corner_pair.
void ramp(float t, float* a, float* b) {
  if (t < 0.6f) {
    *a = 248.0f - 196.67f * t;
    *b = 200.0f - 116.67f * t;
  } else if (t < 1.0f) {
    *a = *b = (t - 0.6f) * 312.5f + 130.0f;
  } else {
    *a = *b = 255.0f;
  }
  *a = *a * 240.0f / 256.0f;
  *b = *b * 240.0f / 256.0f;
}

void corner_pair(float t, std::uint8_t variant, std::uint8_t alpha, float second_scale, std::uint8_t* first,
                 std::uint8_t* second) {
  float a, b;
  ramp(t, &a, &b);
  const float rgb[3] = {variant ? a : 239.0f, variant ? 239.0f : a, b};
  for (int k = 0; k < 3; ++k) {
    first[k] = static_cast<std::uint8_t>(rgb[k]);
    second[k] = static_cast<std::uint8_t>(rgb[k] * second_scale);
  }
  first[3] = second[3] = alpha;
}

// The emitter position in render units and its view depth.
float view_depth(const FlareEmitter& e) {
  const plat::D3DXMATRIX& v = view_matrix();
  const float p[3] = {e.position[0] * kDrawScale[0], e.position[1] * kDrawScale[1], e.position[2] * kDrawScale[2]};
  return p[0] * v.m[0][2] + p[1] * v.m[1][2] + p[2] * v.m[2][2] + v.m[3][2];
}

bool culled(const FlareEmitter& e) {
  if (e.position[0] < -kStandX && !stadium_slot_drawable(kMinusXStand)) return true;
  if (e.position[0] > kStandX && !stadium_slot_drawable(kPlusXStand)) return true;
  // A centre followed by eight corner offsets. With scale 1.4 the centre sits 14 above the flare
  // and the half side is 18.6 * 1.4 = 26.04; bit k of i picks the sign on axis k, so corner 5 is
  // (+, -, +).
  float box[27];
  box[0] = e.position[0];
  box[1] = e.position[1] + 10.0f * e.spawn_scale;
  box[2] = e.position[2];
  const float h = kCullHalf * e.spawn_scale;
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) box[3 + 3 * i + k] = ((i >> k) & 1) ? h : -h;
  return box_outside_view(0, box, 1) != 0;
}

void draw_glows(int list) {
  SmokePlumes& s = *g_smoke;
  if (s.list_count[list] == 0) return;
  reset_prim_draw_state();
  set_prim_blend(kAdditive, 0);
  prim_no_depth_write();
  set_prim_space(kLightSpace);
  apply_prim_draw_state();
  for (int n = 0; n < s.list_count[list]; ++n) {
    FlareEmitter& e = s.emitters[s.lists[list][n]];
    if (e.intensity == 0.0f) continue;
    // The pulse bounces between 0 and 1000 by random steps of 100 to 599: 900 + 300 = 1200 folds
    // back to 800 and turns downward. It moves per drawing, not per update.
    const int step = static_cast<int>(random_below(500)) + 100;
    if (e.pulse_up) {
      e.pulse = static_cast<std::int16_t>(e.pulse + step);
      if (e.pulse > 1000) {
        e.pulse = static_cast<std::int16_t>(2000 - e.pulse);
        e.pulse_up = 0;
      }
    } else {
      e.pulse = static_cast<std::int16_t>(e.pulse - step);
      if (e.pulse < 0) {
        e.pulse = static_cast<std::int16_t>(-e.pulse);
        e.pulse_up = 1;
      }
    }
    const auto grey = static_cast<std::uint8_t>(250 - static_cast<int>(static_cast<float>(e.pulse) * 0.083f));
    const std::uint8_t colour[4] = {grey, grey, grey, 170};
    bind_prim_texture(e.variant ? kGlowVariantTexture : kGlowTexture);
    PrimQuad q;
    q.x = e.position[0], q.y = e.position[1], q.z = e.position[2];
    q.width = q.height = 15.0f * e.spawn_scale * e.intensity;
    static constexpr float kWhole[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    q.uvs = kWhole;
    q.colour_mode = 1;
    q.colours = colour;
    draw_centered_quad(&q);
  }
}

}  // namespace

void smoke_create() {
  g_smoke_record = std::make_unique<SmokePlumes>();
  g_smoke = g_smoke_record.get();
  SmokePlumes& s = *g_smoke;
  s.mode = 0;
  s.strength = static_cast<float>(stadium_env_plume_strength()) * 0.01f;
  const float k = s.strength * 0.84f;
  // The values for the 50 rate are 1.2 times the others, so the pace per second is equal: 0.0036 *
  // 50 = 0.003 * 60 = 0.18.
  s.intensity_drop = rate50() ? 0.006f : 0.005f;
  s.rise = (rate50() ? 0.066f : 0.055f) * k;
  s.life_drop = rate50() ? 0.0036f : 0.003f;
}

void smoke_create_once() {
  if (!g_smoke) smoke_create();
}

void smoke_start() {
  smoke_create_once();
  smoke_set_mode_reset(0);
}

void smoke_stop() {
  g_smoke_record.reset();
  g_smoke = nullptr;
}

// Reset 1 frees the emitters, so that the next smoke_update places them afresh. In mode 1 nothing
// burns until smoke_set_ignition has set a flag, as both are cleared here.
void smoke_set_mode(int mode, int reset) {
  if (!g_smoke) return;
  g_smoke->mode = static_cast<std::uint8_t>(mode);
  g_smoke->ignite[0] = g_smoke->ignite[1] = 0;
  if (reset == 1)
    for (FlareEmitter& e : g_smoke->emitters) e.in_use = 0;
}

void smoke_set_mode_reset(int reset) {
  if (!g_smoke) return;
  g_smoke->mode = 0;
  if (reset == 1)
    for (FlareEmitter& e : g_smoke->emitters) e.in_use = 0;
}

void smoke_set_ignition(int end0, int end1) {
  if (!g_smoke) return;
  g_smoke->ignite[0] = static_cast<std::uint8_t>(end0);
  g_smoke->ignite[1] = static_cast<std::uint8_t>(end1);
}

void smoke_arm() {
  if (g_smoke) g_smoke->armed = 1;
}

void smoke_particle_colours(const FlareEmitter& e, SmokeParticle& p) {
  // Opaque above life 0.6, then a straight fade that starts without a step, as 0.6 * 425 = 255;
  // life 0.3 gives 127.
  const std::uint8_t alpha =
      p.life > 0.6f ? 255 : static_cast<std::uint8_t>(std::fmax(0.0f, std::trunc(p.life * 425.0f)));
  const float span = e.spawn_scale * 10.0f;
  // Height over the emitter as a share of span, with the first pair of corners 2 * size further
  // along the ramp than the second. A newborn particle of size 1.4 has t = 2.8 / 14 = 0.2 and
  // upper 0. Below the emitter, 2.0 selects the ramp's flat end.
  float t = p.position[1] < e.position[1] ? 2.0f : (p.position[1] - e.position[1] + 2.0f * p.size) / span;
  const float upper = p.position[1] < e.position[1] ? 2.0f : t - 2.0f * p.size / span;
  corner_pair(t, e.variant, alpha, 212.0f / 256.0f, p.colours[0], p.colours[1]);
  corner_pair(upper, e.variant, alpha, 0.75f, p.colours[2], p.colours[3]);
}

// Timer and state changes come before the particles, so the whole particle loop works under one
// state.
void emitter_update(FlareEmitter& e) {
  if (e.state == 0) return;
  if (e.burn_timer > 0 && --e.burn_timer == 0) e.state = 3;
  if (e.state == 1 && e.live == kSmokeParticles) e.state = 2;
  if (e.state == 3 && e.live <= 0) {
    e.state = 0;
    return;
  }
  // A gust pushes every second particle by the same amount, which pulls the plume apart; a later
  // respawn overwrites it.
  if (random_below(kGustChance) == 0) {
    const float dx = (0.008f - static_cast<float>(random_below(100)) * 0.00016f) * e.spread;
    const float dz = (0.008f - static_cast<float>(random_below(100)) * 0.00016f) * e.spread;
    for (int i = 0; i < kSmokeParticles; i += 2) {
      e.particles[i].velocity[0] += dx;
      e.particles[i].velocity[2] += dz;
    }
  }
  for (SmokeParticle& p : e.particles) {
    if (p.life > 0.0f) {
      for (int k = 0; k < 3; ++k) p.position[k] += p.velocity[k];
      p.size += (e.spawn_scale + p.size) * e.spread * 0.003f;
      // At the 60 rate a life lasts about 1 / 0.003 = 333 updates, and 333 * 0.003 is 1, so the
      // climb has just died out when the particle does.
      p.velocity[1] -= e.rise * 0.003f;
      smoke_particle_colours(e, p);
      p.life -= e.life_drop;
      if (p.life <= 0.0f && e.state == 3) e.live -= 1;
      continue;
    }
    // A particle without life stays dead in state 3, waits for life -1 before its birth in state
    // 1, and is reborn at once in state 2.
    switch (e.state) {
      case 3: p.life -= e.life_drop; break;
      case 1:
        p.life -= e.life_drop;
        if (p.life <= -1.0f) {
          e.live += 1;
          // Back from its staggered wait below -1 to a whole life.
          p.life += 1.0f;
          respawn(e, p);
        }
        break;
      default: respawn(e, p); break;
    }
  }
  if (e.state == 3) e.intensity = std::fmax(0.0f, e.intensity - g_smoke->intensity_drop);
}

void smoke_update() {
  if (!g_smoke) return;
  SmokePlumes& s = *g_smoke;
  for (int end = 0; end < 2; ++end) {
    const int n = std::min(kPerEnd, kind8_count(kEndRow[end]));
    for (int i = 0; i < n; ++i) {
      FlareEmitter& e = s.emitters[end * kPerEnd + i];
      // An emitter keeps its place and its copied rates until a reset frees it.
      if (e.in_use) continue;
      float p[3];
      banner_area_point(p, kEndRow[end]);
      for (int k = 0; k < 3; ++k) e.position[k] = p[k] * kSmokeScale[k];
      e.in_use = 1;
      e.culled = 0;
      e.state = 0;
      e.spawn_scale = kSpawnScale;
      e.spread = s.strength;
      e.life_drop = s.life_drop;
      e.rise = s.rise;
    }
  }
  for (int end = 0; end < 2; ++end) {
    // ignite skips unused and burning emitters, so calling it on each update only relights those
    // that are out. Mode 1 without the flag puts the end out at once, and its smoke is no longer
    // drawn.
    if (s.mode == 0 || (s.mode == 1 && (s.ignite[end] & 1))) {
      for (int i = 0; i < kPerEnd; ++i) ignite(s.emitters[end * kPerEnd + i]);
    } else if (s.mode == 1) {
      for (int i = 0; i < kPerEnd; ++i) s.emitters[end * kPerEnd + i].state = 0;
    }
  }
  if (s.armed) {
    s.armed = 0;
    // Runs freshly lit flares ahead so that they appear with smoke: 240 updates at 0.003 are 0.72
    // of a life. This has to follow the ignition above, which sets state 1 and live 0.
    for (FlareEmitter& e : s.emitters)
      if (e.in_use && e.state == 1 && e.live == 0)
        for (int step = 0; step < kPrewarmSteps; ++step) emitter_update(e);
  }
  for (FlareEmitter& e : s.emitters)
    if (e.in_use) emitter_update(e);
}

void smoke_draw_b() {
  if (!g_smoke) return;
  SmokePlumes& s = *g_smoke;
  s.list_count[0] = s.list_count[1] = 0;
  for (int i = 0; i < kSmokeEmitters; ++i) {
    FlareEmitter& e = s.emitters[i];
    if (!e.in_use) continue;
    e.culled = culled(e) ? 1 : 0;
    if (e.state == 0 || e.culled) continue;
    // Emitters close to the middle go to list 1, which only smoke_draw_near draws.
    const int list = std::fabs(e.position[0]) < kNearX && std::fabs(e.position[2]) < kNearZ ? 1 : 0;
    insert_sorted_desc(&s.list_count[list], s.depths[list], s.lists[list], view_depth(e), i);
  }
  draw_glows(0);
}

void smoke_draw_c() {
  if (!g_smoke || g_smoke->list_count[0] == 0) return;
  SmokePlumes& s = *g_smoke;
  reset_prim_draw_state();
  prim_no_depth_write();
  set_prim_space(kLightSpace);
  apply_prim_draw_state();
  bind_prim_texture(kSmokeTexture);
  static constexpr float kUv[2][8] = {{0, 0, 1, 0, 1, 1, 0, 1}, {1, 0, 0, 0, 0, 1, 1, 1}};
  for (int n = 0; n < s.list_count[0]; ++n) {
    const FlareEmitter& e = s.emitters[s.lists[0][n]];
    for (const SmokeParticle& p : e.particles) {
      if (p.life <= 0.0f) continue;
      PrimQuad q;
      q.x = p.position[0], q.y = p.position[1], q.z = p.position[2];
      q.width = q.height = 2.0f * p.size;
      q.uvs = kUv[p.mirror ? 1 : 0];
      q.colour_mode = 0;
      q.colours = &p.colours[0][0];
      draw_centered_quad(&q);
    }
  }
}

void smoke_draw_near() {
  if (g_smoke) draw_glows(1);
}
