/*
 * Runs two short-lived effects of a ball bounce, a crown of water and flying clods of turf, each
 * kept in a fixed pool. A start call allocates the pool, and spawn, update, freeze and draw do
 * nothing while its global pointer is null. Spawning takes the first free slot and drops the
 * bounce when none is free; updates then age or move the slots, and draws rebuild the geometry
 * from them. Each update advances by a fixed amount, so the speed depends on how often it is
 * called.
 */
#include "presentation/effects/bounce_effects.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/random.h"
#include "core/system_values.h"
#include "graphics/data/prim_draw.h"
#include "presentation/stadium_fx_routines.h"

Splashes* g_splashes = nullptr;
Turf* g_turf = nullptr;

namespace {

std::unique_ptr<Splashes> g_splash_record;
std::unique_ptr<Turf> g_turf_record;

constexpr float kHexX[kSplashPetals] = {0.0f, -0.866f, -0.866f, 0.0f, 0.866f, 0.866f};
constexpr float kHexZ[kSplashPetals] = {1.0f, 0.5f, -0.5f, -1.0f, -0.5f, 0.5f};
constexpr float kPetalScale = 50.0f;
constexpr float kLifeDrop60 = 0.062f, kLifeDrop50 = 0.074f;
constexpr float kNearEnough = 0.6f;
constexpr float kFallGrowth = 1.9f, kFallLimit = 240.0f;
constexpr std::uint8_t kClodColours[2][4] = {{38, 42, 0, 255}, {38, 35, 0, 255}};
constexpr float kClodColumn = 0.0625f;
constexpr float kClodWidth = 45.0f, kClodHeight = 30.0f;
constexpr std::uint32_t kBounceTexture = 11009;
constexpr std::uint8_t kWater = 240;
constexpr int kStadiumSpace = 2;

void bounce_draw_state() {
  reset_prim_draw_state();
  prim_no_depth_write();
  set_prim_space(kStadiumSpace);
  apply_prim_draw_state();
  bind_prim_texture(kBounceTexture);
}

std::uint8_t byte_of(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

void splash_start() {
  if (g_splashes) return;
  g_splash_record = std::make_unique<Splashes>();
  g_splashes = g_splash_record.get();
}

void splash_stop() {
  g_splash_record.reset();
  g_splashes = nullptr;
}

void splash_spawn(const float position[3], const float direction[3], float strength) {
  if (!g_splashes) return;
  for (SplashRing& r : g_splashes->rings) {
    if (r.life > 0.0f) continue;
    r.life = 1.0f;
    r.position[0] = position[0];
    r.position[1] = 0.0f;
    r.position[2] = position[2];
    r.direction[0] = direction[0];
    r.direction[1] = direction[2];
    // A petal is taller the more its hexagon direction agrees with the bounce direction. With
    // direction (1, 0, 0) and strength 1, petal 4 gets (0.866 + 1) * 50 = 93.3 and petal 1 gets
    // 0.134 * 50 = 6.7.
    for (int k = 0; k < kSplashPetals; ++k)
      r.petal[k] = std::clamp(kHexX[k] * direction[0] + kHexZ[k] * direction[2] + direction[1] + 1.0f, 0.0f, 2.0f) *
                   strength * kPetalScale;
    return;
  }
}

void splash_update() {
  if (!g_splashes) return;
  const float drop = get_rate_mode() == 1 ? kLifeDrop50 : kLifeDrop60;
  for (SplashRing& r : g_splashes->rings) r.life -= drop;
}

// Empties the pool rather than pausing it: the crowns vanish and their rings can be taken again.
void splash_freeze() {
  if (!g_splashes) return;
  for (SplashRing& r : g_splashes->rings) r.life = 0.0f;
}

void splash_draw() {
  if (!g_splashes) return;
  bool any = false;
  for (const SplashRing& r : g_splashes->rings) any = any || r.life > 0.0f;
  if (!any) return;
  bounce_draw_state();
  for (const SplashRing& r : g_splashes->rings) {
    if (r.life <= 0.0f) continue;
    const float e = std::trunc(r.life * 230.0f);
    // The crown spreads as it dies: the factor grows from 0.68 at life 1 towards 2.38 at life 0,
    // while the height shrinks with life.
    const float f = (1.4f - r.life * r.life) * 1.7f;
    PrimVertex v[2 * (kSplashPetals + 1)];
    // The extra step repeats petal 0 to close the crown. Its 14 vertices form a strip of 12
    // triangles, and count holds the triangles.
    for (int k = 0; k <= kSplashPetals; ++k) {
      const int p = k % kSplashPetals;
      // Low petals are fainter too: at life 1 a petal of 50 gets 50 * 230 * 0.01 = 115, one of 100
      // or more gets 230.
      const std::uint8_t alpha = byte_of(r.petal[p] < 100.0f ? r.petal[p] * e * 0.01f : e);
      PrimVertex& up = v[2 * k];
      PrimVertex& low = v[2 * k + 1];
      up.x = r.position[0] + 100.0f * f * (kHexX[p] + r.direction[0]);
      up.y = -r.life * r.petal[p];
      up.z = r.position[2] + 100.0f * f * (kHexZ[p] + r.direction[1]);
      low.x = r.position[0] + 23.0f * f * kHexX[p];
      low.y = 0.0f;
      low.z = r.position[2] + 23.0f * f * kHexZ[p];
      for (PrimVertex* q : {&up, &low}) {
        q->red = q->green = q->blue = kWater;
        q->alpha = alpha;
        q->u = (k & 1) ? 0.5f : 0.0f;
      }
      up.v = 0.0f;
      low.v = 0.25f;
    }
    PrimObject o;
    o.flags = kPrimKindTriangles | kPrimStrip | kPrimVertexColours | kPrimTextured;
    o.count = 2 * kSplashPetals;
    o.vertices = v;
    draw_prim_object(&o);
  }
}

void turf_start() {
  if (g_turf) return;
  g_turf_record = std::make_unique<Turf>();
  g_turf = g_turf_record.get();
}

void turf_stop() {
  g_turf_record.reset();
  g_turf = nullptr;
}

void turf_spawn(const float position[3], const float velocity[3]) {
  if (!g_turf) return;
  // A bounce that is too small on screen is refused before a slot is taken or a random number
  // drawn.
  if (screen_scale_at(position) < kNearEnough) return;
  for (int i = 0; i < kTurfClods; ++i) {
    TurfClod& c = g_turf->clods[i];
    if (c.active) continue;
    c.position[0] = position[0] + 20.0f * velocity[0];
    c.position[1] = -5.0f;
    c.position[2] = position[2] + 20.0f * velocity[2];
    const float r1 = random_float_below(6.0f), r2 = random_float_below(6.0f), r3 = random_float_below(6.0f);
    c.velocity[0] = 8.0f * velocity[0] + r1 - 3.0f;
    c.velocity[1] = -(8.0f + r2);
    c.velocity[2] = 8.0f * velocity[2] + r3 - 3.0f;
    c.active = 1;
    for (int k = 0; k < 4; ++k) c.colour[k] = kClodColours[i & 1][k];
    c.u_from = std::trunc(random_float_below(7.0f)) * kClodColumn;
    c.u_to = c.u_from + kClodColumn;
    return;
  }
}

void turf_update() {
  if (!g_turf) return;
  for (TurfClod& c : g_turf->clods) {
    if (!c.active) continue;
    for (int k = 0; k < 3; ++k) c.position[k] += c.velocity[k];
    // Heights are negative above ground. From -5 with the slowest rise of -8, a clod peaks near
    // -26 and lands on its tenth update, which frees the slot.
    if (c.position[1] < 0.0f) {
      c.velocity[1] = std::min(c.velocity[1] + kFallGrowth, kFallLimit);
    } else {
      c.position[1] = 0.0f;
      c.velocity[0] = c.velocity[1] = c.velocity[2] = 0.0f;
      c.active = 0;
    }
  }
}

void turf_freeze() {
  if (!g_turf) return;
  for (TurfClod& c : g_turf->clods) c.active = 0;
}

void turf_draw() {
  if (!g_turf) return;
  bool any = false;
  for (const TurfClod& c : g_turf->clods) any = any || c.active;
  if (!any) return;
  bounce_draw_state();
  for (const TurfClod& c : g_turf->clods) {
    if (!c.active) continue;
    PrimQuad q;
    q.x = c.position[0], q.y = c.position[1], q.z = c.position[2];
    q.width = kClodWidth;
    q.height = kClodHeight;
    const float uvs[8] = {c.u_from, 0.0f, c.u_to, 0.0f, c.u_to, kClodColumn, c.u_from, kClodColumn};
    q.uvs = uvs;
    q.colour_mode = 1;
    q.colours = c.colour;
    draw_centered_quad(&q);
  }
}
