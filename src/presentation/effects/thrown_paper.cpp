/*
 * Simulates and draws two independent effects, tumbling sheets and trailing ribbons, each with its
 * own record that lives from its start to its stop. An update call moves the pieces and rebuilds
 * their vertices; the draw call only hands those vertices on, so it shows the state of the last
 * update. A sheet has no separate state field: the alpha of its first corner tells whether it is
 * in use, and its orientation exists only in its corners. A streamer is led by its first point,
 * and the other points are dragged behind it like links of a chain. Heights grow downward, so a
 * larger y is lower.
 */
#include "presentation/effects/thrown_paper.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/random.h"
#include "core/system_values.h"
#include "graphics/renderer/render_camera.h"
#include "platform/math_constants.h"
#include "presentation/stadium_fx_routines.h"

PaperRecord* g_paper = nullptr;
StreamerRecord* g_streamers = nullptr;

namespace {

std::unique_ptr<PaperRecord> g_paper_record;
std::unique_ptr<StreamerRecord> g_streamer_record;

constexpr float kGround = -1.0f;
// Radians a frame: 10, 7 and 14 degrees at 60 frames, 12, 8.4 and 16.8 at 50. Both give the same
// turn per second, for example 10 x 60 = 12 x 50 = 600 degrees.
constexpr float kTumble60[3] = {0.17453293f, 0.12217305f, 0.2443461f};
constexpr float kTumble50[3] = {0.20943952f, 0.14660765f, 0.2932153f};
constexpr float kPaperFall60 = 3.0f, kPaperFall50 = 3.6f;
constexpr int kPaperFade = 4;
constexpr int kRestartBelow = 40;
constexpr std::uint32_t kPaperKind = 0x20, kStreamerKind = 0x40;
constexpr float kSpreadReach = 600.0f;
constexpr float kSheetHalf = 3.0f, kLyingEdge = 6.0f;
constexpr float kDrift60[3] = {1.5f, 0.3f, 1.5f}, kDrift50[3] = {1.8f, 0.36f, 1.8f};
constexpr float kThrowPush = 3.0f;

// Base speed and random extra: a throw at 60 frames gets 10 up to 15 units a frame.
constexpr float kLaunch60[2] = {10.0f, 5.0f}, kLaunch50[2] = {12.0f, 6.0f};
constexpr float kStreamerGravity60 = 0.1f, kStreamerGravity50 = 0.12f;
constexpr int kFlightFrames = 120;
constexpr int kFadeFrames = 30;
constexpr float kLink = 20.0f;
constexpr float kRibbonHalf = 2.0f;
constexpr std::uint8_t kRibbonGrey = 189;
constexpr float kDrag = 0.99f;

bool rate50() { return get_rate_mode() == 1; }

float length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A zero vector stays zero instead of being divided by its length.
void normalise(float v[3]) {
  const float l = length(v);
  if (l > 0.0f)
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

void rotate(const float m[3][3], float v[3]) {
  // The components are copied first because v is overwritten while the products are still being
  // formed.
  const float x = v[0], y = v[1], z = v[2];
  for (int k = 0; k < 3; ++k) v[k] = x * m[0][k] + y * m[1][k] + z * m[2][k];
}

// Rotation rows from angles about x, then y, then z.
void rotation_from_angles(const float a[3], float m[3][3]) {
  const float cx = std::cos(a[0]), sx = std::sin(a[0]), cy = std::cos(a[1]), sy = std::sin(a[1]);
  const float cz = std::cos(a[2]), sz = std::sin(a[2]);
  const float rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
  const float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
  const float rz[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
  float t[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = rx[i][0] * ry[0][j] + rx[i][1] * ry[1][j] + rx[i][2] * ry[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = t[i][0] * rz[0][j] + t[i][1] * rz[1][j] + t[i][2] * rz[2][j];
}

// Turns v (given about +z) so that +z becomes the ground direction f.
void turn_to(const float f[3], float v[3]) {
  // Only the horizontal part of f counts. With f = (1, 0, 0), c is 0 and s is 1, so v = (0, y, 1)
  // becomes (1, y, 0); the height of v is kept.
  float h[3] = {f[0], 0.0f, f[2]};
  normalise(h);
  const float c = h[2], s = h[0];
  const float x = v[0], z = v[2];
  v[0] = x * c + z * s;
  v[2] = -x * s + z * c;
}

float random_sign() { return random_below(2) ? 1.0f : -1.0f; }

// Places the corners around the centre in the order origin, +e1, +e2, +e1+e2. edges() relies on
// this order to get e1 and e2 back from corners 1 and 2, and both index x, y and z as three
// consecutive floats.
void rebuild_corners(PaperSheet& s, const float e1[3], const float e2[3]) {
  for (int k = 0; k < 3; ++k) {
    const float c0 = s.centre[k] - 0.5f * e1[k] - 0.5f * e2[k];
    const float p[4] = {c0, c0 + e1[k], c0 + e2[k], c0 + e1[k] + e2[k]};
    for (int i = 0; i < 4; ++i) (&s.corners[i].x)[k] = p[i];
  }
}

void edges(const PaperSheet& s, float e1[3], float e2[3]) {
  for (int k = 0; k < 3; ++k) {
    e1[k] = (&s.corners[1].x)[k] - (&s.corners[0].x)[k];
    e2[k] = (&s.corners[2].x)[k] - (&s.corners[0].x)[k];
  }
}

void set_opacity(PaperSheet& s, std::uint8_t a) {
  for (PrimVertex& v : s.corners) v.alpha = a;
}

// --- streamers ---

void throw_streamer(Streamer& s) {
  float p[3], d[3];
  const float vertical = -0.1f - random_float_below(0.6f);
  // Without a suitable stand area the streamer is left as it was; an inactive one then tries again
  // at the next update.
  if (!stand_point_facing_view(view_culling_projection(), p, d, vertical, kStreamerKind)) return;
  const float* launch = rate50() ? kLaunch50 : kLaunch60;
  s.active = 1;
  s.fade = 0;
  // A random phase keeps the three ribbons from swaying in step.
  s.sway = random_below(60);
  s.flight = 0;
  std::fill(std::begin(s.flying), std::end(s.flying), std::uint8_t{1});
  const float speed = launch[0] + random_float_below(launch[1]);
  for (int k = 0; k < 3; ++k) s.velocity[k] = d[k] * speed;
  // velocity x (0, -1, 0)
  float side[3] = {s.velocity[2], 0.0f, -s.velocity[0]};
  normalise(side);
  for (int k = 0; k < 3; ++k) s.side[k] = side[k] * kRibbonHalf;
  s.side[3] = 0.0f;
  // The points trail behind the throw point, two frames of flight apart. At speed 10 the gap is
  // 20, exactly kLink; a faster throw starts with wider gaps, which the chain step pulls in.
  for (int i = 0; i < kStreamerPoints; ++i)
    for (int k = 0; k < 3; ++k) s.points[i][k] = p[k] - 2.0f * static_cast<float>(i) * s.velocity[k];
  s.opacity = 255;
}

// Each point gives two vertices, one on either side, so consecutive pairs form the triangle strip
// that streamers_draw sends.
void rebuild_ribbon(Streamer& s) {
  s.vertex_count = 2 * kStreamerPoints;
  for (int i = 0; i < kStreamerPoints; ++i)
    for (int half = 0; half < 2; ++half) {
      PrimVertex& v = s.ribbon[2 * i + half];
      const float sign = half ? 1.0f : -1.0f;
      v.x = s.points[i][0] + sign * s.side[0];
      v.y = s.points[i][1] + sign * s.side[1];
      v.z = s.points[i][2] + sign * s.side[2];
      v.red = v.green = v.blue = kRibbonGrey;
      v.alpha = s.opacity;
    }
}

void step_streamer(Streamer& s, bool first) {
  if (first || !s.active) {
    throw_streamer(s);
    if (!s.active) return;
  }
  // fade is 0 until the last point lands, which sets it to 1. It then counts up each frame: at 2
  // the opacity is 238, and at 30 the streamer becomes inactive and is thrown again at the next
  // update.
  if (s.fade) {
    if (++s.fade >= kFadeFrames) {
      s.active = 0;
      return;
    }
    s.opacity = static_cast<std::uint8_t>((1.0f - static_cast<float>(s.fade) / kFadeFrames) * 255.0f);
  }
  const float gravity = rate50() ? kStreamerGravity50 : kStreamerGravity60;
  // Only the first point flies by velocity, drag and gravity. Once it lands it stays put, while
  // the points behind it go on sinking.
  if (s.flying[0]) {
    if (s.flight < kFlightFrames) ++s.flight;
    s.velocity[0] *= kDrag;
    s.velocity[2] *= kDrag;
    s.velocity[1] = s.velocity[1] * kDrag + gravity;
    for (int k = 0; k < 3; ++k) s.points[0][k] += s.velocity[k];
    if (s.points[0][1] > kGround) {
      s.points[0][1] = kGround;
      s.flying[0] = 0;
    }
  }
  // The sway grows with flight time and stops growing at 120 / 240 = 0.5.
  const float a = static_cast<float>(s.flight) / 240.0f;
  for (int j = 1; j < kStreamerPoints; ++j) {
    if (!s.flying[j]) continue;
    float* p = s.points[j];
    p[1] += 2.0f;
    const float f = static_cast<float>(j) / 11.0f;
    // The period shortens along the ribbon, from 57 frames at point 1 to 27 at point 12. The lower
    // bound of 1 keeps the modulo below from dividing by zero.
    const int period = std::max(1, static_cast<int>((1.0f - f) * 60.0f + f * 30.0f));
    const float w = a * std::sin(kTwoPi * (f + static_cast<float>(s.sway % static_cast<std::uint32_t>(period)) /
                                                 static_cast<float>(period)));
    for (int k = 0; k < 3; ++k) p[k] += w * s.side[k];
    float to[3];
    for (int k = 0; k < 3; ++k) to[k] = p[k] - s.points[j - 1][k];
    const float d = length(to);
    // The loop runs from front to back because each point is pulled to within 20 units of its
    // predecessor's new position.
    if (d > kLink)
      for (int k = 0; k < 3; ++k) p[k] = s.points[j - 1][k] + to[k] * (kLink / d);
    if (p[1] > kGround) {
      p[1] = kGround;
      s.flying[j] = 0;
      if (j == kStreamerPoints - 1 && !s.fade) s.fade = 1;
    }
  }
  const plat::D3DXMATRIX& vp = view_culling_projection();
  // With both ends out of view the streamer is given up, so that the next update can throw it
  // where it may be seen.
  if (point_outside_view(vp, s.points[0]) && point_outside_view(vp, s.points[kStreamerPoints - 1])) s.active = 0;
  ++s.sway;
  rebuild_ribbon(s);
}

}  // namespace

// --- sheets ---

void paper_start() {
  if (g_paper) return;
  g_paper_record = std::make_unique<PaperRecord>();
  g_paper = g_paper_record.get();
  PaperRecord& r = *g_paper;
  rotation_from_angles(rate50() ? kTumble50 : kTumble60, r.tumble);
  const float s5 = std::sin(5.0f * kPi / 180.0f), c5 = std::cos(5.0f * kPi / 180.0f);
  const float s60 = std::sin(60.0f * kPi / 180.0f), c60 = std::cos(60.0f * kPi / 180.0f);
  // Four unit directions around +z: 5 degrees to either side vertically and 60 degrees to either
  // side horizontally. throw_sheet blends them after turning them to the throw direction.
  const float spread[4][3] = {{0, s5, c5}, {0, -s5, c5}, {s60, 0, c60}, {-s60, 0, c60}};
  std::copy(&spread[0][0], &spread[0][0] + 12, &r.spread[0][0]);
  for (PaperSheet& s : r.sheets)
    for (PrimVertex& v : s.corners) v.red = v.green = v.blue = 255, v.alpha = 0;
}

void paper_stop() {
  g_paper_record.reset();
  g_paper = nullptr;
}

bool throw_sheet(int i) {
  if (!g_paper || i < 0 || i >= kPaperSheets) return false;
  PaperRecord& r = *g_paper;
  float a[3], f[3];
  if (!stand_point_facing_view(view_culling_projection(), a, f, 0.0f, kPaperKind)) return false;
  float dirs[4][3];
  for (int d = 0; d < 4; ++d) {
    for (int k = 0; k < 3; ++k) dirs[d][k] = r.spread[d][k];
    turn_to(f, dirs[d]);
    for (int k = 0; k < 3; ++k) dirs[d][k] *= kSpreadReach;
  }
  // One number supplies two blend factors from its digits: n = 37 gives u = 0.7 and v = 0.3, hence
  // weights 0.7, 0.3, 0.3 and 0.7 before the jitter.
  const int n = random_below(100);
  const float u = static_cast<float>(n % 10) * 0.1f, v = static_cast<float>(n / 10) * 0.1f;
  float j[4];
  for (float& x : j) x = random_float_below(0.1f);
  const float w[4] = {u + j[0], 1.0f - u + j[1], v + j[2], 1.0f - v + j[3]};
  float mix[3] = {};
  for (int d = 0; d < 4; ++d)
    for (int k = 0; k < 3; ++k) mix[k] += w[d] * dirs[d][k];
  normalise(mix);
  const float s = 0.7f + random_float_below(0.3f);
  PaperSheet& sheet = r.sheets[i];
  // The sheet starts inside a fan that opens towards f, moved back by its reach so that it lies
  // around the stand point. If mix equals f, s = 1 gives the point itself and s = 0.7 a place 180
  // units behind it.
  for (int k = 0; k < 3; ++k) sheet.centre[k] = a[k] + s * kSpreadReach * mix[k] - kSpreadReach * f[k];
  if (sheet.centre[1] > kGround) sheet.centre[1] = kGround;
  const float* drift = rate50() ? kDrift50 : kDrift60;
  const float r1 = random_float_below(drift[0]), r2 = random_float_below(drift[1]), r3 = random_float_below(drift[2]);
  const float sx = random_sign(), sz = random_sign();
  sheet.velocity[0] = r1 * sx + kThrowPush * f[0];
  sheet.velocity[1] = r2;
  sheet.velocity[2] = r3 * sz + kThrowPush * f[2];
  const float corners[3][3] = {{-kSheetHalf, -kSheetHalf, 0}, {-kSheetHalf, kSheetHalf, 0}, {kSheetHalf, -kSheetHalf, 0}};
  const float e1[3] = {corners[1][0] - corners[0][0], corners[1][1] - corners[0][1], 0.0f};
  const float e2[3] = {corners[2][0] - corners[0][0], corners[2][1] - corners[0][1], 0.0f};
  rebuild_corners(sheet, e1, e2);
  set_opacity(sheet, 255);
  return true;
}

void paper_update() {
  if (!g_paper) return;
  PaperRecord& r = *g_paper;
  const float g = rate50() ? kPaperFall50 : kPaperFall60;
  r.live = 0;
  bool may_throw = false;
  if (r.window < kPaperWindow) {
    ++r.window;
    may_throw = true;
  }
  for (int i = 0; i < kPaperSheets; ++i) {
    PaperSheet& s = r.sheets[i];
    if (s.corners[0].alpha != 0) {
      ++r.live;
      // A landed sheet no longer moves; it loses 4 of alpha a frame and is free for a new throw
      // after 64 frames. The clamp matters, since a wrapped alpha would never settle at 0.
      if (s.centre[1] >= kGround) {
        set_opacity(s, static_cast<std::uint8_t>(std::max(0, s.corners[0].alpha - kPaperFade)));
        continue;
      }
    } else {
      if (!may_throw) continue;
      // Cleared before the attempt, so a failed throw also uses up this frame's chance and the
      // remaining slots are not tried.
      may_throw = false;
      if (!throw_sheet(i)) continue;
      ++r.live;
    }
    for (int k = 0; k < 3; ++k) s.centre[k] += s.velocity[k];
    s.centre[1] += g;
    float e1[3], e2[3];
    edges(s, e1, e2);
    if (s.centre[1] >= kGround) {
      s.centre[1] = kGround;
      // The landing sheet keeps its heading: e1 is flattened onto the ground and e2 set at a right
      // angle to it. If e1 stood upright it has no heading, and fixed axes are used instead.
      float flat[3] = {e1[0], 0.0f, e1[2]};
      if (flat[0] == 0.0f && flat[2] == 0.0f) {
        const float a[3] = {0, 0, -kLyingEdge}, b[3] = {kLyingEdge, 0, 0};
        std::copy(a, a + 3, e1);
        std::copy(b, b + 3, e2);
      } else {
        normalise(flat);
        for (int k = 0; k < 3; ++k) e1[k] = flat[k] * kLyingEdge;
        e2[0] = -flat[2] * kLyingEdge;
        e2[1] = 0.0f;
        e2[2] = flat[0] * kLyingEdge;
      }
    } else {
      rotate(r.tumble, e1);
      rotate(r.tumble, e2);
    }
    rebuild_corners(s, e1, e2);
  }
  // A new window opens only when the old one has run its 900 frames and fewer than 40 sheets are
  // left.
  if (r.window > kPaperWindow - 1 && r.live < kRestartBelow) r.window = 0;
}

void paper_draw() {
  if (!g_paper || g_paper->live == 0) return;
  // Every slot is copied, used or not; free ones have alpha 0 in all four corners.
  PrimVertex v[4 * kPaperSheets];
  for (int i = 0; i < kPaperSheets; ++i)
    for (int c = 0; c < 4; ++c) v[4 * i + c] = g_paper->sheets[i].corners[c];
  reset_prim_draw_state();
  apply_prim_draw_state();
  bind_prim_texture(0);
  PrimObject o;
  o.flags = kPrimKindQuads | kPrimVertexColours;
  o.count = kPaperSheets;
  o.vertices = v;
  draw_prim_object(&o);
}

// --- streamers ---

void streamers_start() {
  if (g_streamers) return;
  g_streamer_record = std::make_unique<StreamerRecord>();
  g_streamers = g_streamer_record.get();
  // Makes the one update below throw all streamers at once. It has to be cleared afterwards, or
  // every update would throw them anew.
  g_streamers->first_throw = 1;
  streamers_update();
  g_streamers->first_throw = 0;
}

void streamers_stop() {
  g_streamer_record.reset();
  g_streamers = nullptr;
}

void streamers_update() {
  if (!g_streamers) return;
  for (Streamer& s : g_streamers->streamers) step_streamer(s, g_streamers->first_throw != 0);
}

void streamers_draw() {
  if (!g_streamers) return;
  bool any = false;
  for (const Streamer& s : g_streamers->streamers) any = any || s.active;
  if (!any) return;
  reset_prim_draw_state();
  apply_prim_draw_state();
  bind_prim_texture(0);
  for (const Streamer& s : g_streamers->streamers) {
    if (!s.active || s.vertex_count < 3) continue;
    PrimObject o;
    o.flags = kPrimKindTriangles | kPrimStrip | kPrimVertexColours;
    // A strip has two triangles fewer than vertices: 26 vertices give 24.
    o.count = static_cast<std::uint16_t>(s.vertex_count - 2);
    o.vertices = s.ribbon;
    draw_prim_object(&o);
  }
}
