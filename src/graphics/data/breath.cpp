/*
 * Simulates and draws short trains of breath puffs, at most one record per figure slot, all held
 * in g_breath. breath_step spawns and ages records and breath_draw turns them into sprites; both
 * do nothing unless it is very cold. Age is the shared clock minus the spawn time, so
 * set_breath_clock has to run before either of them. Records come from the heap and go back to it
 * when their age leaves 0 to 160, or through breath_free_all.
 */
#include "graphics/data/breath.h"

#include <algorithm>
#include <new>

#include "graphics/data/prim_draw.h"
#include "graphics/device/screen_state.h"
#include "match/core/environment.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "core/memory_area.h"
#include "core/random.h"
#include "platform/math_constants.h"

using namespace plat;

BreathState g_breath;

namespace {

constexpr float kMouthPoint[4] = {50.0f, -10.0f, 0.0f, 1.0f};
constexpr float kBaseDirection[4] = {5.0f, 0.0f, 0.0f, 0.0f};
constexpr float kDriftPerFrame = 0.1f;
constexpr float kVelocityJitter = 0.1f;
constexpr float kSizeFactor = 0.5f;
constexpr float kSizeLimit = 10.0f;
constexpr float kAlphaFactor = 2.0f;
constexpr float kSpread = 200.0002f;
constexpr float kSpins[kBreathPuffs] = {-0.02f, 0.02f, 0.01f, -0.03f, 0.02f};
constexpr float kPuffDelay = 5.0f;
constexpr float kMaxAge = 160.0f;
constexpr float kReleaseAge = 20.0f;
constexpr float kInitialReleaseAge = 100.0f;
constexpr int kMotionByte = 13;

// Multiplies a row vector by the matrix. The mouth point has w = 1 and picks up the translation
// row; the base direction has w = 0 and is only turned and scaled.
void transform(const float v[4], const D3DXMATRIX& m, float out[4]) {
  for (int c = 0; c < 4; ++c) out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
}

// No breath during motions whose halved byte 13 is 3..23.
bool motion_allows_breath(const MotionRecord* motion) {
  if (!motion) return false;
  // Halving drops the low bit, so raw byte values 6 to 47 block the breath, while 5 and 48 allow
  // it.
  const int b = motion->bytes[kMotionByte] >> 1;
  return b <= 2 || b >= 24;
}

// The face is open unless words 0, 2 and 3 all stay below their marks.
bool face_open(const float v[4]) { return !(v[0] < 0.15f && v[2] < 0.55f && v[3] < 0.59f); }

// The record was built with placement new in a heap_malloc block, so it is destroyed and freed in
// two steps. An empty slot is accepted.
void free_record(int slot) {
  if (BreathRecord* r = g_breath.records[slot]) {
    r->~BreathRecord();
    heap_free(r);
  }
  g_breath.records[slot] = nullptr;
}

}  // namespace

void set_breath_clock(float t) { g_breath.clock = t; }

void set_breath_figure_source(BreathFigureSource source) { g_breath.figure_source = source; }

bool breath_figure(int slot, BreathFigure* out) {
  // An installed source replaces the motion players completely and receives the slot before any
  // range check.
  if (g_breath.figure_source) return g_breath.figure_source(slot, out);
  if (slot < 0 || slot >= kMotionPlayerCount) return false;
  const MotionPlayer& mp = g_motion_players.players[slot];
  *out = BreathFigure{};
  out->motion_active = mp.active != 0;
  out->motion = motion_record(mp.motion_id);
  return true;
}

void breath_spawn(int slot, const BreathFigure& figure) {
  void* block = heap_malloc(sizeof(BreathRecord));
  if (!block) return;  // tried again next frame
  BreathRecord* r = new (block) BreathRecord();
  transform(kMouthPoint, figure.head, r->spawn_point);
  std::copy(std::begin(r->spawn_point), std::end(r->spawn_point), r->release_point);
  // Starts above the age of the first update that reaches 20, so that breath_update captures the
  // release point then.
  r->release_age = kInitialReleaseAge;
  float d[4];
  transform(kBaseDirection, figure.head, d);
  for (int k = 0; k < kBreathPuffs; ++k) {
    // Puffs 0 to 4 get factors 1.0, 0.8, 0.6, 0.4 and 0.2, which strings them out along the breath
    // direction.
    const float factor = static_cast<float>(kBreathPuffs - k) * 0.2f;
    for (int c = 0; c < 4; ++c) r->velocities[k][c] = d[c] * factor;
    for (int c = 0; c < 3; ++c) r->velocities[k][c] += random_float_below(kVelocityJitter);
    r->angles[k] = random_float_below(kTwoPi);
  }
  r->spawn_time = g_breath.clock;
  g_breath.records[slot] = r;
}

void breath_update(int slot, const BreathFigure& figure) {
  BreathRecord* r = g_breath.records[slot];
  if (!r) return;
  const float a = g_breath.clock - r->spawn_time;
  // A clock that was set back gives a negative age, which ends the record just as old age does.
  if (a < 0.0f || a > kMaxAge) {
    free_record(slot);
    return;
  }
  float mouth[4];
  transform(kMouthPoint, figure.head, mouth);
  // Until age 20 the emitter follows the mouth, and anchor keeps the last position it had there.
  if (a < kReleaseAge) {
    std::copy(mouth, mouth + 4, r->emitter);
    std::copy(mouth, mouth + 4, r->anchor);
  } else {
    // Runs once while the clock moves forward, because later ages are larger than the stored one.
    // release_age is then at least 20, so the division below has no zero divisor.
    if (a < r->release_age) {
      std::copy(mouth, mouth + 4, r->release_point);
      r->release_age = a;
    }
    // At age 20 the exponent is 1, so p is 0.95 and u is 0: the emitter leaves the anchor without
    // a jump, then slows as p shrinks.
    const float p = power(0.95f, a - kReleaseAge + 1.0f);
    const float u = (0.95f - p) * 19.999996f / r->release_age;
    for (int c = 0; c < 4; ++c) r->emitter[c] = r->anchor[c] + (r->release_point[c] - r->spawn_point[c]) * u;
  }
  // The emitter was rebuilt from scratch above, so the drift is not accumulated: age 50 adds 5 in
  // total.
  r->emitter[0] += a * kDriftPerFrame;
}

void breath_step() {
  if (!is_very_cold()) return;
  for (int slot = 0; slot < kBreathSlots; ++slot) {
    BreathFigure f;
    if (!breath_figure(slot, &f)) continue;
    if (!f.motion_active || !f.model_built || !f.has_morphs) continue;
    // Culling, detail level, motion and face only gate a new breath; a running one keeps ageing
    // without them.
    if (g_breath.records[slot]) {
      breath_update(slot, f);
      continue;
    }
    if (f.culled || f.lod != 0 || !motion_allows_breath(f.motion) || !face_open(f.face)) continue;
    breath_spawn(slot, f);
    // Sets the emitter at once, which would otherwise still be zero if the record were drawn this
    // frame.
    breath_update(slot, f);
  }
}

bool breath_puff(const BreathRecord& r, int k, float clock, BreathPuff* out) {
  const float d = clock - r.spawn_time;
  // Each puff starts 5 frames after the one before. Its alpha climbs to 40 at f = 20 and is back
  // to 0 at f = 40, so puff 4 is gone after age 60, while the record holds its slot until 160 and
  // so spaces the breaths.
  const float f = d - kPuffDelay * static_cast<float>(k);
  const float alpha = f < 20.0f ? kAlphaFactor * f : 40.0f - kAlphaFactor * (f - 20.0f);
  if (alpha < 0.0f) return false;
  const float size = std::min((f + 5.0f) * kSizeFactor, kSizeLimit);
  if (size < 0.0f) return false;
  // The spread uses the age of the record, not of the puff, so a later puff appears already some
  // way out.
  const float c = power(0.995f, d + 1.0f);
  const float t = (1.0f - c) * kSpread;
  out->alpha = static_cast<std::uint8_t>(alpha);
  out->size = size;
  for (int i = 0; i < 3; ++i) out->position[i] = r.emitter[i] + t * r.velocities[k][i];
  out->angle = d * kSpins[k] + r.angles[k];
  return true;
}

void breath_draw() {
  if (!is_very_cold()) return;
  reset_prim_draw_state();
  set_prim_blend(0x44, 0);
  prim_no_depth_write();
  apply_prim_draw_state();
  bind_prim_texture(kBreathTexture);
  static const float kUvs[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
  for (int slot = 0; slot < kBreathSlots; ++slot) {
    const BreathRecord* r = g_breath.records[slot];
    if (!r) continue;
    BreathFigure f;
    if (!breath_figure(slot, &f) || !f.motion_active || !f.model_built || f.culled) continue;
    for (int k = 0; k < kBreathPuffs; ++k) {
      BreathPuff puff;
      if (!breath_puff(*r, k, g_breath.clock, &puff)) continue;
      const std::uint8_t colour[4] = {255, 255, 255, puff.alpha};
      ScreenSprite s;
      s.x = puff.position[0];
      s.y = puff.position[1];
      s.z = puff.position[2];
      s.width = s.height = puff.size;
      s.angle = puff.angle;
      s.uvs = kUvs;
      s.colours = colour;
      draw_screen_sprite(&s);
    }
  }
}

void breath_free_all() {
  for (int slot = 0; slot < kBreathSlots; ++slot) free_record(slot);
}

// Also zeroes the clock and uninstalls the figure source.
void reset_breath_state() {
  g_breath = BreathState{};
}
