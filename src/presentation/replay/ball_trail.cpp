/*
 * Samples the ball into a ring of 20 positions and turns them into a camera-facing triangle strip.
 * Samples run from head, the newest, forward through the ring to the oldest, so adding one moves
 * head back by one. update_ball_trail decides whether the ring grows, holds or shrinks, then
 * rebuilds the strip with the camera of that moment; draw_ball_trail only submits the finished
 * vertices. Both do nothing unless mode bit 0, their own enable bit and allocated are set.
 */
#include "presentation/replay/ball_trail.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"

BallTrailState g_ball_trail;

namespace {
constexpr int kRampKeys = 7;
constexpr float kRamp[kRampKeys][3] = {{1, 0, 1}, {1, 0.5f, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0.5f, 0.5f, 1}, {0.5f, 0, 0.5f}};
constexpr int kPhaseSpan = 200;
constexpr int kPhaseStep = 11;
constexpr int kGameUnitSpace = 2;
constexpr float kHeadHalfWidth = 28.0f, kTailHalfWidth = 19.6f;

struct V3 {
  float x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
bool zero(V3 a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
// A zero-length vector returns the fallback, which avoids a division by zero.
V3 norm(V3 a, V3 fallback) {
  const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return l > 0.0f ? V3{a.x / l, a.y / l, a.z / l} : fallback;
}
V3 sample(const BallTrail& t, int ring) { return {t.samples[ring][0], t.samples[ring][1], t.samples[ring][2]}; }
bool on(std::uint32_t enable) { return (g_ball_trail.mode & 1) && (enable & 1) && g_ball_trail.allocated; }

void build_strip(BallTrail& t) {
  t.primitive_count = 0;
  if (t.count < 2) return;
  const plat::D3DXVECTOR4 e = get_camera_eye(), vd = get_view_direction();
  const V3 eye{e.x, e.y, e.z}, view{vd.x, vd.y, vd.z};
  const V3 side = norm(cross({0, 1, 0}, view), {1, 0, 0});
  // The step is 11 less the hold, so colours cycle more slowly while samples are held: phase 100
  // with hold 4 gives 107, and f 0.535. From 200 on it restarts at 0.
  int phase = t.colour_phase + kPhaseStep - t.hold_count;
  if (phase >= kPhaseSpan) phase = 0;
  t.colour_phase = static_cast<std::uint8_t>(phase);
  const float f = static_cast<float>(phase) * 0.005f;
  const int n = static_cast<int>(t.count);
  for (int i = 0; i < n; ++i) {
    const int k = (t.head + i) % kBallTrailSamples;
    const V3 s = sample(t, k);
    const V3 d = norm(sub(s, eye), view);
    V3 tangent;
    if (i == 0) tangent = sub(sample(t, (k + 1) % kBallTrailSamples), s);
    else if (i == n - 1) tangent = sub(s, sample(t, (k + kBallTrailSamples - 1) % kBallTrailSamples));
    else {
      tangent = sub(sample(t, (k + 1) % kBallTrailSamples), sample(t, (k + kBallTrailSamples - 1) % kBallTrailSamples));
      // Neighbours at the same place give no direction, so the step to the older sample is used
      // instead.
      if (zero(tangent)) tangent = sub(sample(t, (k + 1) % kBallTrailSamples), s);
    }
    tangent = norm(tangent, tangent);
    // Where the ribbon points along the line of sight the cross product is zero; the camera's side
    // vector then gives it its width.
    const V3 nrm = norm(cross(d, tangent), side);
    const float u = static_cast<float>(i) / static_cast<float>(n - 1);
    const float half = (1.0f - u) * kHeadHalfWidth + u * kTailHalfWidth;
    std::uint8_t rgba[4];
    ball_trail_colour(f + (1.0f - u) * 0.5f, false, rgba);
    // Alpha falls from 128 at the ball to 0 at the oldest sample; the middle one of 11 gets 64.
    rgba[3] = static_cast<std::uint8_t>(static_cast<int>((1.0f - u) * 128.0f));
    PrimVertex& a = t.vertices[2 * i];
    PrimVertex& b = t.vertices[2 * i + 1];
    a.x = s.x + nrm.x * half, a.y = s.y + nrm.y * half, a.z = s.z + nrm.z * half;
    b.x = s.x - nrm.x * half, b.y = s.y - nrm.y * half, b.z = s.z - nrm.z * half;
    a.red = b.red = rgba[0], a.green = b.green = rgba[1], a.blue = b.blue = rgba[2], a.alpha = b.alpha = rgba[3];
  }
  t.primitive_count = static_cast<std::uint16_t>((n - 1) * 2);
}
}  // namespace

void reset_ball_trail() { g_ball_trail = BallTrailState{}; }

void init_ball_trail() {
  g_ball_trail.mode = 0;
  g_ball_trail.update_enable = g_ball_trail.draw_enable = 0xffffffffu;
}

void start_ball_trail(std::uint32_t mode) {
  // A running trail keeps its mode; changing it takes a stop_ball_trail first.
  if (g_ball_trail.mode != 0) return;
  g_ball_trail.mode = mode;
  if ((mode & 1) && !g_ball_trail.allocated) {
    g_ball_trail.trail = BallTrail{};
    g_ball_trail.allocated = 1;
  }
}

void stop_ball_trail() {
  if (g_ball_trail.mode == 0) return;
  if (g_ball_trail.mode & 1) free_ball_trail();
  g_ball_trail.mode = 0;
}

void free_ball_trail() {
  g_ball_trail.allocated = 0;
  g_ball_trail.trail = BallTrail{};
}

BallTrail* ball_trail_record() {
  if (!g_ball_trail.allocated) return nullptr;
  g_ball_trail.trail.recording = 1;
  return &g_ball_trail.trail;
}

void set_ball_trail_hold(int frames) {
  if (!g_ball_trail.allocated) return;
  // The cap of 10 keeps the colour step in build_strip at 1 or more.
  g_ball_trail.trail.hold_count = static_cast<std::uint8_t>(std::clamp(frames, 0, static_cast<int>(kBallTrailMaxHold)));
}

void clear_ball_trail() {
  if (!g_ball_trail.allocated) return;
  BallTrail& t = g_ball_trail.trail;
  // hold_counter may keep its old value, because the update after the first new sample resets it.
  t.count = 0;
  t.recording = 0;
  t.hold_count = 0;
  t.primitive_count = 0;
}

void update_ball_trail() {
  if (!on(g_ball_trail.update_enable)) return;
  BallTrail& t = g_ball_trail.trail;
  if (!g_ball_model_placement.ball_shown) {
    // recording stays as it was, so a recording trail starts again from one sample once the ball
    // is shown.
    t.count = 0;
    t.primitive_count = 0;
    return;
  }
  const float p[4] = {g_ball.m.x, g_ball.m.y, g_ball.m.z, 1.0f};
  auto store = [&](int ring) { std::copy(p, p + 4, t.samples[ring]); };
  auto equals = [&](int ring) { return t.samples[ring][0] == p[0] && t.samples[ring][1] == p[1] && t.samples[ring][2] == p[2]; };
  if (t.count == 0) {
    if (t.recording) {
      t.count = 1;
      // Presentation only: the phase draws from the stream of the stadium
      // effects, never from the match's.
      t.colour_phase = static_cast<std::uint8_t>(random_below(kPhaseSpan));
      t.head = kBallTrailSamples - 1;
      store(t.head);
    }
  } else if (t.recording && t.count > 1 && t.hold_counter < t.hold_count) {
    // While held, the newest sample moves with the ball. With hold_count 3, three updates move it
    // and the fourth adds a new one.
    t.hold_counter = static_cast<std::uint8_t>(t.hold_counter + 1);
    const int after = (t.head + 1) % kBallTrailSamples;
    // The ball is back on the second newest sample, so the newest is dropped rather than doubled.
    if (equals(after)) {
      t.count -= 1;
      t.head = static_cast<std::uint8_t>(after);
    } else {
      store(t.head);
    }
  } else {
    t.hold_counter = 0;
    if (equals(t.head)) {
      // A ball that has not moved costs the trail its oldest sample.
      t.count -= 1;
    } else {
      // At 20 samples the new one overwrites the oldest. With recording off the trail still
      // follows the ball while it shrinks: 5 samples become 4, the new one and three old.
      if (t.recording) t.count = std::min<std::uint32_t>(t.count + 1, kBallTrailSamples);
      else t.count -= 1;
      if (t.count > 0) {
        t.head = static_cast<std::uint8_t>((t.head + kBallTrailSamples - 1) % kBallTrailSamples);
        store(t.head);
      }
    }
  }
  build_strip(t);
}

void draw_ball_trail() {
  if (!on(g_ball_trail.draw_enable)) return;
  const BallTrail& t = g_ball_trail.trail;
  if (t.count < 2 || t.primitive_count == 0) return;
  PrimObject strip;
  strip.flags = kPrimKindTriangles | kPrimStrip | kPrimVertexColours;
  strip.count = static_cast<std::uint16_t>((t.count - 1) * 2);
  strip.vertices = t.vertices;
  reset_prim_draw_state();
  set_prim_space(kGameUnitSpace);
  apply_prim_draw_state();
  draw_prim_object(&strip);
}

// Blends between neighbouring ramp keys: x 0.25 scales to 1.75, three quarters from key 1 to key
// 2, giving 255, 223, 0. Without with_alpha, out[3] is left for the caller to fill.
void ball_trail_colour(float x, bool with_alpha, std::uint8_t out[4]) {
  const float scaled = static_cast<float>(kRampKeys) * x;
  const int a = static_cast<int>(scaled);
  const float b = scaled - static_cast<float>(a);
  // The ramp is a loop: build_strip passes x up to nearly 1.5, and key 10 wraps to 3.
  const int k0 = ((a % kRampKeys) + kRampKeys) % kRampKeys, k1 = (k0 + 1) % kRampKeys;
  float c[3];
  for (int i = 0; i < 3; ++i) {
    if (b < 0.0001f) c[i] = kRamp[k0][i];
    else if (b > 0.9999f) c[i] = kRamp[k1][i];
    else c[i] = kRamp[k0][i] + (kRamp[k1][i] - kRamp[k0][i]) * b;
  }
  for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>(static_cast<int>(c[i] * 255.0f));
  if (with_alpha) out[3] = 255;
}
