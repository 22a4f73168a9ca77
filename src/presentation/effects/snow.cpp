/*
 * Keeps a fixed set of flakes in a box that travels with the camera and draws the falling ones as
 * textured quads. snow_create builds the record and fills the box; from then on each frame needs
 * snow_update before snow_draw, because the update moves the flakes, stores the box origin they
 * are relative to and counts the live ones. A flake's delay doubles as its state: 0 means falling,
 * anything else is the wait before it re-enters at the top.
 */
#include "presentation/effects/snow.h"

#include <algorithm>
#include <memory>

#include "core/random.h"
#include "graphics/data/prim_draw.h"
#include "graphics/data/view_params.h"

Snow* g_snow = nullptr;

namespace {

std::unique_ptr<Snow> g_snow_record;

constexpr float kBoxWidth = 1600.0f, kBoxHeight = 900.0f;
constexpr float kAhead = 2200.0f;
constexpr float kBoxCorner[3] = {800.0f, 300.0f, 800.0f};
constexpr float kHighestOrigin = -900.0f;
constexpr float kFollow = 0.6f;
constexpr std::uint8_t kFewFlakes = 14;
constexpr int kRespawnFrames = 60;
constexpr std::uint32_t kSnowTexture = 11009;
constexpr std::uint8_t kFlakeGrey = 200, kFlakeAlpha = 200;
constexpr int kStadiumSpace = 2;

// The 1 + matters: a delay of 0 would mark the flake as falling.
std::uint8_t respawn_delay() { return static_cast<std::uint8_t>(1 + random_below(kRespawnFrames)); }

// A drift component: -2.5..2.5 moved away from 0 by 1.
float drift_component() {
  float v = random_float_below(5.0f) - 2.5f;
  if (v >= 0.0f && v < 1.0f) v += 1.0f;
  else if (v < 0.0f && v > -1.0f) v -= 1.0f;
  return v;
}

}  // namespace

// The point 2200 ahead of the eye lies in the middle of the box horizontally and 300 below its
// top. Capping the top at -900 keeps the bottom, 900 lower, at or above the ground.
void snow_origin(float out[3]) {
  const plat::D3DXVECTOR4 e = get_render_eye(), d = get_render_view_dir();
  out[0] = e.x + kAhead * d.x - kBoxCorner[0];
  out[1] = std::min(e.y + kAhead * d.y - kBoxCorner[1], kHighestOrigin);
  out[2] = e.z + kAhead * d.z - kBoxCorner[2];
}

void snow_create_once() {
  if (!g_snow) snow_create();
}

void snow_create() {
  g_snow_record = std::make_unique<Snow>();
  g_snow = g_snow_record.get();
  Snow& s = *g_snow;
  s.live = 0;
  s.limit = kSnowFlakes;
  for (int i = 0; i < 4; ++i) {
    s.drift[i][0] = drift_component();
    s.drift[i][2] = drift_component();
    // The four groups fall at 2, 3.33, 4.67 and 6 units a frame.
    s.drift[i][1] = 2.0f + 4.0f * static_cast<float>(i) / 3.0f;
  }
  snow_refill();
}

void snow_refill() {
  if (!g_snow) return;
  Snow& s = *g_snow;
  for (int i = 0; i < kSnowFlakes; ++i) {
    s.delay[i] = 0;
    s.position[i][0] = random_float_below(kBoxWidth);
    s.position[i][2] = random_float_below(kBoxWidth);
    s.position[i][1] = random_float_below(kBoxHeight);
  }
  snow_origin(s.origin);
}

void snow_stop() {
  g_snow_record.reset();
  g_snow = nullptr;
}

void snow_freeze() {
  if (!g_snow) return;
  Snow& s = *g_snow;
  // With limit 0 the respawn loop in snow_update never runs, so the delays stand still until the
  // limit is raised.
  s.live = 0;
  s.limit = 0;
  for (int i = 0; i < kSnowFlakes; ++i) s.delay[i] = respawn_delay();
}

void snow_set_limit(int a) {
  if (g_snow) g_snow->limit = a == 1 ? kFewFlakes : kSnowFlakes;
}

void snow_update() {
  if (!g_snow) return;
  Snow& s = *g_snow;
  float origin[3];
  snow_origin(origin);
  float shift[3];
  for (int k = 0; k < 3; ++k) {
    // A box move of +10 shifts a flake by -6 inside the box, which leaves it +4 in the world.
    shift[k] = (s.origin[k] - origin[k]) * kFollow;
    s.origin[k] = origin[k];
  }
  s.live = 0;
  for (int i = 0; i < kSnowFlakes; ++i) {
    if (s.delay[i] != 0) continue;
    float* p = s.position[i];
    for (int k = 0; k < 3; ++k) p[k] += s.drift[i % 4][k] + shift[k];
    if (p[1] > kBoxHeight) {
      s.delay[i] = respawn_delay();
      continue;
    }
    if (p[1] < 0.0f) p[1] += kBoxHeight;
    if (p[0] < 0.0f) p[0] += kBoxWidth;
    else if (p[0] > kBoxWidth) p[0] -= kBoxWidth;
    if (p[2] < 0.0f) p[2] += kBoxWidth;
    else if (p[2] > kBoxWidth) p[2] = 0.0f;
    s.live += 1;
  }
  // Delays count down only while there is room under the limit. Lowering the limit therefore
  // removes no flake at once; the surplus goes as flakes reach the bottom.
  for (int i = 0; i < kSnowFlakes && s.live < s.limit; ++i) {
    if (s.delay[i] == 0) continue;
    if (--s.delay[i] != 0) continue;
    s.position[i][0] = random_float_below(1.0f) * kBoxWidth;
    s.position[i][1] = 0.0f;
    s.position[i][2] = random_float_below(1.0f) * kBoxWidth;
    s.live += 1;
  }
}

void snow_draw() {
  if (!g_snow || g_snow->live == 0) return;
  const Snow& s = *g_snow;
  reset_prim_draw_state();
  prim_no_depth_write();
  set_prim_space(kStadiumSpace);
  apply_prim_draw_state();
  bind_prim_texture(kSnowTexture);
  static constexpr float kUv[2][8] = {{0.9375f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0625f, 0.9375f, 0.0625f},
                                      {1.0f, 0.0f, 0.9375f, 0.0f, 0.9375f, 0.0625f, 1.0f, 0.0625f}};
  static constexpr std::uint8_t kColour[4] = {kFlakeGrey, kFlakeGrey, kFlakeGrey, kFlakeAlpha};
  for (int i = 0; i < kSnowFlakes; ++i) {
    if (s.delay[i] != 0) continue;
    PrimQuad q;
    q.x = s.origin[0] + s.position[i][0];
    q.y = s.origin[1] + s.position[i][1];
    q.z = s.origin[2] + s.position[i][2];
    // Sizes 12 to 18 use the same i % 4 as the drift, so larger flakes fall faster.
    q.width = q.height = 12.0f + 2.0f * static_cast<float>(i % 4);
    q.uvs = kUv[i & 1];
    q.colour_mode = 1;
    q.colours = kColour;
    draw_centered_quad(&q);
  }
}
