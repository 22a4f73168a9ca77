/*
 * Animates and draws the cloth at the two ends of the stadium: waving flags, swinging scarves and
 * large rippling sheets. A start call allocates a record only when an end has a display, and
 * without it the other calls do nothing. Flags and scarves then need a pattern, which places them
 * and runs one forced step; sheets are placed by their start. Updates skip cloth that is out of
 * view, so it keeps its last pose and phase. Draws turn the stored points and colours into
 * triangles in a shared batch, sent off end by end.
 */
#include "presentation/effects/crowd_cloth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "core/random.h"
#include "core/system_values.h"
#include "graphics/data/prim_draw.h"
#include "platform/math_constants.h"
#include "presentation/stadium_areas.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_fx_routines.h"

CrowdFlags* g_crowd_flags = nullptr;
CrowdScarves* g_crowd_scarves = nullptr;
SheetBanners* g_sheet_banners = nullptr;

namespace {

std::unique_ptr<CrowdFlags> g_flags_record;
std::unique_ptr<CrowdScarves> g_scarves_record;
std::unique_ptr<SheetBanners> g_banners_record;

// The ends are numbered the other way round in the stadium lists: end 0 reads row 1 and end 1
// reads row 0.
constexpr int kEndRow[kCrowdEnds] = {1, 0};
// Flips the sign of the flag tilts and of the starting layout at end 1, so the poles there lean
// the opposite way.
constexpr float kEndFactor[kCrowdEnds] = {1.0f, -1.0f};
constexpr float kModelScale[3] = {-0.2f, 0.2f, 0.2f};
constexpr float kDegree = kPi / 180.0f;
// Points straight up, as y is negative upward, so cloth that faces up gets the largest dot
// product.
constexpr float kClothLight[3] = {0.0f, -1.0f, 0.0f};
constexpr std::uint32_t kEndTextures[kCrowdEnds] = {28990, 28991};
constexpr int kRenderUnits = 2;

// Flags.
constexpr float kLayout[kFlagRows] = {300.0f, 262.5f, 225.0f, 187.5f, 150.0f};
// Equals kColumnLink (46), so a freshly laid out flag has its columns exactly one link apart;
// change the two together.
constexpr float kColumnStep = 0.2f * 230.0f;
constexpr float kColumnLink = 46.0f, kRowLink = 37.5f;
constexpr float kClothDrag = 0.78f;
constexpr float kFlagGround = -0.5f;
constexpr float kFlagBox = 300.0f;
constexpr float kPoleSide = 1.6f;
constexpr float kFlagV[kFlagRows] = {0.0f, 0.185f, 0.37f, 0.555f, 0.74f};

// Scarves.
constexpr float kHands[2][3] = {{0.0f, -150.0f, 0.0f}, {0.0f, -120.0f, 0.0f}};
constexpr float kScarfLink = 10.0f;
constexpr float kScarfBox = 120.0f;
constexpr float kScarfLift = 100.0f;
constexpr float kRate50Periods = 0.8333f;

// Banners.
constexpr int kImpulse60 = 40, kImpulse50 = 33;
constexpr float kBulge = 200.0f;
constexpr std::uint32_t kBannerTextures[4] = {28990, 28991, 10093, 10095};

bool rate50() { return get_rate_mode() == 1; }

using M3 = float[3][3];

void identity(M3 m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
}

// Row-vector rotations (v' = v M).
void rotation(int axis, float a, M3 m) {
  identity(m);
  const float c = std::cos(a), s = std::sin(a);
  // The two axes that turn, in cyclic order: axis 0 turns y towards z, axis 1 turns z towards x,
  // axis 2 turns x towards y.
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  m[i][i] = c, m[i][j] = s, m[j][i] = -s, m[j][j] = c;
}

// With row vectors a acts first and b second. The product is built in t because out may be one of
// the inputs, as in scarf_step.
void multiply(const M3 a, const M3 b, M3 out) {
  float t[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  std::copy(&t[0][0], &t[0][0] + 9, &out[0][0]);
}

void transform(const float v[3], const M3 m, float out[3]) {
  const float x = v[0], y = v[1], z = v[2];
  for (int k = 0; k < 3; ++k) out[k] = x * m[0][k] + y * m[1][k] + z * m[2][k];
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero vector stays zero, so a collapsed triangle gives a dot product of 0 in the shading
// instead of a division by zero.
void normalise_or_zero(float v[3]) {
  const float l = std::sqrt(dot(v, v));
  for (int k = 0; k < 3; ++k) v[k] = l > 0.0f ? v[k] / l : 0.0f;
}

// Moves p onto the sphere of radius r around q; returns the correction.
void hold_at(float p[3], const float q[3], float r, float correction[3]) {
  // The link is rigid: p is pulled in when too far and pushed out when too near. With q at the
  // origin, r = 46 and p = (50, 0, 0), p becomes (46, 0, 0) and the correction is (-4, 0, 0).
  // Coinciding points have no direction, so p then stays put.
  float d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  const float l = std::sqrt(dot(d, d));
  correction[0] = correction[1] = correction[2] = 0.0f;
  if (l == 0.0f) return;
  for (int k = 0; k < 3; ++k) {
    const float to = q[k] + d[k] / l * r;
    correction[k] = to - p[k];
    p[k] = to;
  }
}

void grow_box(float mn[3], float mx[3], const float p[3], bool first) {
  for (int k = 0; k < 3; ++k) {
    // The first point replaces whatever the box held, so the values a cleared box starts with
    // cannot stretch it.
    mn[k] = first ? p[k] : std::min(mn[k], p[k]);
    mx[k] = first ? p[k] : std::max(mx[k], p[k]);
  }
}

bool box_in_view(const float mn[3], const float mx[3], int kind) {
  // Nine points: the centre, then eight corner offsets from it. Bit k of i picks the side on axis
  // k, so i = 5 means +x, -y, +z.
  float box[27];
  for (int k = 0; k < 3; ++k) box[k] = 0.5f * (mn[k] + mx[k]);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) box[3 + 3 * i + k] = (((i >> k) & 1) ? 0.5f : -0.5f) * (mx[k] - mn[k]);
  return box_outside_view(0, box, kind) == 0;
}

bool cube_in_view(const float c[3], float half) {
  const float mn[3] = {c[0] - half, c[1] - half, c[2] - half}, mx[3] = {c[0] + half, c[1] + half, c[2] + half};
  return box_in_view(mn, mx, kRenderUnits);
}

void shade(const float normal[3], float light, std::uint8_t front[4], std::uint8_t back[4]) {
  // The back face has the opposite normal, so its dot product is simply -d and one normal serves
  // both colours.
  const float d = dot(normal, kClothLight);
  shade_vertex_colour(g_cloth_light.cloth_ambient, g_cloth_light.cloth_diffuse, front, d, light);
  shade_vertex_colour(g_cloth_light.cloth_ambient, g_cloth_light.cloth_diffuse, back, -d, light);
}

bool end_has_display(int end) { return display_shown(kEndRow[end]) != 0; }
bool any_display() { return end_has_display(0) || end_has_display(1); }

PrimVertex vertex_at(const float p[3], const std::uint8_t c[4], float u, float v) {
  PrimVertex out;
  out.x = p[0], out.y = p[1], out.z = p[2];
  out.red = c[0], out.green = c[1], out.blue = c[2], out.alpha = c[3];
  out.u = u, out.v = v;
  return out;
}

// The triangles of one end's cloth, built each frame into fixed storage
// (the most are one end's flags: 6 flags x 20 quads x 2 faces x 6 vertices),
// so drawing allocates nothing.
constexpr std::size_t kBatchLimit = 2 * 6 * kFlagsPerEnd * (kFlagColumns - 1) * (kFlagRows - 1);
// Scarves and sheets go through the same batch: 12 vertices per gap between scarf pairs (two
// faces) and 6 per sheet square (one face). Enlarging either beyond the storage fails here, where
// push would silently drop the surplus vertices.
static_assert(kBatchLimit >= 12 * kScarvesPerEnd * (kScarfPairs - 1));
static_assert(kBatchLimit >= 6 * (kBannerSide - 1) * (kBannerSide - 1));

struct VertexBatch {
  std::array<PrimVertex, kBatchLimit> v;
  std::size_t n = 0;
  void clear() { n = 0; }
  void push(const PrimVertex& p) {
    if (n < v.size()) v[n++] = p;
  }
  void push(std::initializer_list<PrimVertex> ps) {
    for (const PrimVertex& p : ps) push(p);
  }
};
// Shared by the flag, scarf and sheet draws, so each must clear the batch, fill it and send it
// before another one uses it.
VertexBatch g_cloth_batch, g_pole_batch;

// An empty batch returns before any draw state is touched. The cull argument also selects the
// blend, and texture 0 means plain vertex colours. The object counts triangles, so 1440 vertices
// give a count of 480.
void draw_triangles(const VertexBatch& v, std::uint32_t texture, int space, int cull) {
  if (v.n == 0) return;
  reset_prim_draw_state();
  set_prim_blend(cull ? 0x2a : 0x44, 0);
  set_prim_cull(cull);
  set_prim_space(space);
  apply_prim_draw_state();
  bind_prim_texture(texture);
  PrimObject o;
  o.flags = kPrimKindTriangles | kPrimVertexColours | (texture ? kPrimTextured : 0);
  o.count = static_cast<std::uint16_t>(v.n / 3);
  o.vertices = v.v.data();
  draw_prim_object(&o);
}

// ---------------------------------------------------------------------------
// Flags

void pole_matrix(const CrowdFlag& f, const CrowdFlagEnd&, float fx, float fz, M3 out) {
  // The tilts are in degrees. In the wave, tz goes from -90 at phase 0 up to 0 at half the period
  // and back, while tx swings twice by 15 either way. In the pause, tz only rises from -90 to -70
  // and tx dips to -30 and returns. Both parts begin and end at tx = 0, tz = -90 (before the end's
  // sign), so they join without a jump.
  const int period = f.period, pause = rate50() ? 100 : 120;
  float tx, tz;
  if (f.phase < period) {
    const float t = kTwoPi * static_cast<float>(f.phase) / static_cast<float>(period);
    tx = std::sin(2.0f * t) * (-15.0f) * fx;
    tz = (std::cos(t) + 1.0f) * (-45.0f) * fz;
  } else {
    const float v = std::sin(kPi * static_cast<float>(f.phase - period) / static_cast<float>(pause));
    tx = v * (-30.0f) * fx;
    tz = (20.0f * v - 90.0f) * fz;
  }
  M3 rx, rz;
  rotation(0, tx * kDegree, rx);
  rotation(2, tz * kDegree, rz);
  multiply(rx, rz, out);
}

void flag_timer(CrowdFlag& f, const CrowdFlagEnd& e, bool snap) {
  // The pause length must match the one in pole_matrix, which divides by it to place the phase
  // within the pause.
  const int pause = rate50() ? 100 : 120;
  if (snap) {
    // Random periods (120 to 129 steps, or 100 to 107 at the 50 rate) and phases keep the flags
    // out of step. The phase starts below the shortest period, so a new flag begins inside its
    // wave.
    f.period = static_cast<std::int16_t>(rate50() ? 100 + random_below(8) : 120 + random_below(10));
    f.phase = static_cast<std::int16_t>(random_below(rate50() ? 100 : 120));
    return;
  }
  // A calm flag is not stopped at once: it finishes its wave and the pause after it, then rests at
  // phase 0 with the pole laid flat. The cloth goes on being simulated.
  if (e.calm && f.phase == 0) return;
  ++f.phase;
  if (!e.calm) {
    if (f.phase >= f.period) f.phase = 0;
  } else if (f.phase >= f.period + pause) {
    f.phase = 0;
  }
}

void flag_step(CrowdFlag& f, const CrowdFlagEnd& e, int end, bool snap) {
  const float fx = kEndFactor[end], fz = kEndFactor[end];
  // The order matters: the timer sets the phase, the phase sets the pole, the pole carries column
  // 0, and the free columns hang from that. Normals come last because they need the final points.
  flag_timer(f, e, snap);
  pole_matrix(f, e, fx, fz, f.pole);
  for (int r = 0; r < kFlagRows; ++r) {
    // Row 0 sits at the tip of the 300-long pole and each further row 37.5 lower, the same
    // distance as kRowLink.
    const float attach[3] = {0.0f, -300.0f + 37.5f * static_cast<float>(r), 0.0f};
    transform(attach, f.pole, f.point[0][r]);
    for (int k = 0; k < 3; ++k) f.point[0][r][k] += f.base[k];
  }
  // Gravity is per step and scaled by 60 / 50 = 1.2 for the slower rate. With the drag, a free
  // point would settle at 0.6 / 0.22 = 2.73 per step or 0.72 / 0.22 = 3.27, about 164 per second
  // in both cases.
  const float gravity = rate50() ? 0.72f : 0.6f;
  // Both loops must run upward: a point is tied to the previous column and the previous row, which
  // have to be moved already in this step.
  for (int c = 1; c < kFlagColumns; ++c)
    for (int r = 0; r < kFlagRows; ++r) {
      float* p = f.point[c][r];
      float* v = f.velocity[c][r];
      v[0] *= kClothDrag;
      v[2] *= kClothDrag;
      v[1] = v[1] * kClothDrag + gravity;
      for (int k = 0; k < 3; ++k) p[k] += v[k];
      float fix[3];
      hold_at(p, f.point[c - 1][r], kColumnLink, fix);
      // Feeding the correction back into the speed lets the cloth take on the motion of the pole.
      // The snap step leaves it out, or the jump from the starting layout to the random pole pose
      // would fling the cloth.
      if (!snap)
        for (int k = 0; k < 3; ++k) v[k] += fix[k];
      if (r > 0) {
        // The row link is applied last and wins, so the column link set just above may end up
        // slightly off its length.
        hold_at(p, f.point[c][r - 1], kRowLink, fix);
        if (!snap)
          for (int k = 0; k < 3; ++k) v[k] += fix[k];
      }
      // Positive y is below ground. Only the vertical speed is cleared, so cloth on the ground can
      // still slide sideways.
      if (p[1] > kFlagGround) {
        p[1] = kFlagGround;
        v[1] = 0.0f;
      }
    }
  for (int c = 0; c < kFlagColumns; ++c)
    for (int r = 0; r < kFlagRows; ++r) {
      const float* p = f.point[c][r];
      const float* across = f.point[c + 1 < kFlagColumns ? c + 1 : c - 1][r];
      const float* down = f.point[c][r + 1 < kFlagRows ? r + 1 : r - 1];
      const float a[3] = {across[0] - p[0], across[1] - p[1], across[2] - p[2]};
      const float b[3] = {down[0] - p[0], down[1] - p[1], down[2] - p[2]};
      float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      normalise_or_zero(n);
      shade(n, f.light, f.front[c][r], f.back[c][r]);
    }
}

void flags_update_all() {
  CrowdFlags& r = *g_crowd_flags;
  // A forced run skips the view tests of the ends, so a new pattern is initialised even when
  // nobody is looking at it.
  const bool forced = r.updating || r.snap;
  if (!forced) {
    bool any = false;
    for (const CrowdFlagEnd& e : r.ends) any = any || (e.count > 0 && box_in_view(e.box_min, e.box_max, kRenderUnits));
    if (!any) return;
  }
  for (int end = 0; end < kCrowdEnds; ++end) {
    CrowdFlagEnd& e = r.ends[end];
    for (int i = 0; i < e.count; ++i) {
      CrowdFlag& f = e.flags[i];
      // The snap step must reach hidden flags too: drawing tests the box of the whole end, so a
      // flag whose own cube was out of view can still be drawn and needs a pole, points and
      // colours.
      if (r.snap || cube_in_view(f.base, kFlagBox)) flag_step(f, e, end, r.snap != 0);
    }
  }
}

// ---------------------------------------------------------------------------
// Scarves

void scarf_step(CrowdScarf& s, const CrowdScarfEnd& e, bool snap) {
  // The snap picks one of two movements and its period: 80 to 84 steps for kind 0, 100 to 109 for
  // kind 1. At the 50 rate these are cut to five sixths, so 80 becomes 66. The phase stays below
  // the period.
  if (snap) {
    s.kind = static_cast<std::uint8_t>(random_below(2));
    int period = s.kind == 0 ? 80 + random_below(5) : 100 + random_below(10);
    if (rate50()) period = static_cast<int>(static_cast<float>(period) * kRate50Periods);
    s.period = static_cast<std::uint8_t>(period);
    s.phase = 0;
  } else if (++s.phase >= s.period) {
    s.phase = 0;
  }
  const float f = static_cast<float>(s.phase) / static_cast<float>(s.period);
  M3 m;
  // Kind 0 rocks 35 degrees to either side about the x axis, once per period.
  if (s.kind == 0) {
    rotation(0, std::sin(kTwoPi * f) * 35.0f * kDegree, m);
  } else {
    M3 rz, ry;
    rotation(2, std::fabs(std::sin(kTwoPi * f)) * 35.0f * kDegree, rz);
    // The turn jumps from half a circle back to about 0 just past the middle, and again at the
    // wrap. The tilt is close to 0 at both moments and the hands lie on the y axis, which this
    // turn leaves in place, so the hands do not jump. Hands off that axis would.
    rotation(1, f <= 0.5f ? kTwoPi * f : -kTwoPi * (f - 0.5f), ry);
    multiply(rz, ry, m);
  }
  // The movement comes first and the fixed pose of the end second.
  multiply(m, e.matrix, m);
  for (int h = 0; h < 2; ++h) {
    transform(kHands[h], m, s.vertex[0][h]);
    for (int k = 0; k < 3; ++k) s.vertex[0][h][k] += s.base[k];
  }
  const float gravity = rate50() ? 0.36f : 0.3f;
  // Scarves keep no speeds: each pair drops a little and is drawn back to 10 units from the pair
  // before it, so the scarf trails behind the hands. Pairs must go in ascending order. The two
  // edges are linked only along their length, not to each other.
  for (int j = 1; j < kScarfPairs; ++j)
    for (int h = 0; h < 2; ++h) {
      float* p = s.vertex[j][h];
      p[1] += gravity;
      float fix[3];
      hold_at(p, s.vertex[j - 1][h], kScarfLink, fix);
    }
  for (int j = 0; j < kScarfPairs; ++j)
    for (int h = 0; h < 2; ++h) {
      const float* p = s.vertex[j][h];
      const float* across = s.vertex[j][1 - h];
      const float* along = s.vertex[j + 1 < kScarfPairs ? j + 1 : j - 1][h];
      const float a[3] = {across[0] - p[0], across[1] - p[1], across[2] - p[2]};
      const float b[3] = {along[0] - p[0], along[1] - p[1], along[2] - p[2]};
      float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      normalise_or_zero(n);
      shade(n, s.light, s.front[j][h], s.back[j][h]);
    }
}

// ---------------------------------------------------------------------------
// Banners

void banner_step(BannerEnd& e, const float weight[kBannerPoints], bool updating) {
  // The flag is set only for the first step at start, which clears the ripples before they begin.
  if (updating) {
    e.amplitude = 0.3f + random_float_below(0.7f);
    e.timer = 0;
    std::fill(std::begin(e.height), std::end(e.height), 0.0f);
    std::fill(std::begin(e.previous), std::end(e.previous), 0.0f);
    std::fill(std::begin(e.speed), std::end(e.speed), 0.0f);
  }
  const int period = rate50() ? kImpulse50 : kImpulse60;
  // Each step forces one random point to the current value of a half sine, so the push wanders
  // over the sheet. At timer 20 of 40 the point gets the full amplitude. A new push starts when
  // the half sine ends, or earlier with a chance of 1 in 50.
  const int k = random_below(kBannerPoints);
  ++e.timer;
  e.height[k] = e.amplitude * std::sin(kPi * static_cast<float>(e.timer) / static_cast<float>(period));
  if (e.timer >= period || random_below(50) == 0) {
    e.amplitude = 0.3f + random_float_below(0.7f);
    e.timer = 0;
  }
  // The spread reads this copy, so each point sees its neighbours as they were before the pass,
  // whatever the loop order.
  std::copy(std::begin(e.height), std::end(e.height), std::begin(e.previous));
  for (int r = 0; r < kBannerSide; ++r)
    for (int c = 0; c < kBannerSide; ++c) {
      const int i = r * kBannerSide + c;
      // A missing neighbour at the border counts as the point's own height, so it exerts no pull
      // and the edge moves freely.
      const float own = e.previous[i];
      const float s = (r > 0 ? e.previous[i - kBannerSide] : own) + (r + 1 < kBannerSide ? e.previous[i + kBannerSide] : own) +
                      (c > 0 ? e.previous[i - 1] : own) + (c + 1 < kBannerSide ? e.previous[i + 1] : own);
      // The speed is driven by the gap between the neighbours' mean and the own height. A lone
      // point at 1 with flat neighbours and no speed gets -1 * 0.96 = -0.96 and sinks to 1 - 0.2 *
      // 0.96 = 0.808.
      e.speed[i] = (0.25f * s - own + e.speed[i]) * 0.96f;
      e.height[i] = e.height[i] + 0.2f * e.speed[i];
    }
  for (int i = 0; i < kBannerPoints; ++i) {
    const auto& p = e.points[static_cast<std::size_t>(i)];
    e.vertex[i][0] = p[0];
    // Subtracted because up is negative: a height of 1 at full weight lifts the sheet by 200, the
    // room that the start adds to its box.
    e.vertex[i][1] = p[1] - e.height[i] * weight[i] * kBulge;
    e.vertex[i][2] = p[2];
  }
  for (int r = 0; r < kBannerSide; ++r)
    for (int c = 0; c < kBannerSide; ++c) {
      const int i = r * kBannerSide + c;
      float n[3] = {};
      // Neighbours go round in one direction, so the triangles between consecutive ones all face
      // the same way and their normals add up. Triangles reaching outside the grid are skipped: a
      // corner uses one, an edge point two, an inner point four.
      const int nb[4][2] = {{r, c + 1}, {r + 1, c}, {r, c - 1}, {r - 1, c}};
      for (int q = 0; q < 4; ++q) {
        const int* a = nb[q];
        const int* b = nb[(q + 1) % 4];
        if (a[0] < 0 || a[0] >= kBannerSide || a[1] < 0 || a[1] >= kBannerSide || b[0] < 0 || b[0] >= kBannerSide ||
            b[1] < 0 || b[1] >= kBannerSide)
          continue;
        float t[3];
        triangle_normal(e.vertex[i], t, e.vertex[a[0] * kBannerSide + a[1]], e.vertex[b[0] * kBannerSide + b[1]]);
        for (int k = 0; k < 3; ++k) n[k] += t[k];
      }
      normalise_or_zero(n);
      shade_vertex_colour(g_cloth_light.cloth_ambient, g_cloth_light.cloth_diffuse, e.colour[i], dot(n, kClothLight),
                          1.0f - e.points[static_cast<std::size_t>(i)][3]);
    }
}

// Sheets keep the stadium's own units, so they are tested with kind 0 and drawn in space 2. Flags
// and scarves are scaled by kModelScale and use kRenderUnits and space 0.
bool banner_in_view(const BannerEnd& e) { return e.in_use && box_in_view(e.box_min, e.box_max, 0); }

}  // namespace

// ---------------------------------------------------------------------------
// Flags

void crowd_flags_start() {
  if (g_crowd_flags || !any_display()) return;
  g_flags_record = std::make_unique<CrowdFlags>();
  g_crowd_flags = g_flags_record.get();
  // Marks that no pattern is set; update and draw stay idle until one is.
  g_crowd_flags->pattern = -1;
}

void crowd_flags_stop() {
  g_flags_record.reset();
  g_crowd_flags = nullptr;
}

void crowd_flags_set_pattern(int pattern) {
  // Setting the same pattern again does nothing, so the flags keep their motion and are not
  // shuffled anew.
  if (!g_crowd_flags || pattern == g_crowd_flags->pattern) return;
  CrowdFlags& r = *g_crowd_flags;
  r.snap = 1;
  r.pattern = pattern;
  for (int end = 0; end < kCrowdEnds; ++end) {
    CrowdFlagEnd& e = r.ends[end];
    // This also resets the calm setting of the end, so crowd_flags_set_calm has to follow a
    // pattern change, not precede it.
    e = CrowdFlagEnd{};
    if (!end_has_display(end)) continue;
    const int row = kEndRow[end];
    e.count = std::clamp(point_list_count(pattern, row), 0, kFlagsPerEnd);
    const float fx = kEndFactor[end], fz = kEndFactor[end];
    int placed = 0;
    for (int i = 0; i < e.count; ++i) {
      float p[3], value = 0.0f;
      // Entries that cannot be read are skipped and the rest packed together; the count is
      // corrected after the loop.
      if (!point_list_entry(pattern, row, i, p, &value)) continue;
      CrowdFlag& f = e.flags[placed++];
      for (int k = 0; k < 3; ++k) f.base[k] = p[k] * kModelScale[k];
      f.light = 1.0f - value;
      for (int c = 0; c < kFlagColumns; ++c)
        for (int q = 0; q < kFlagRows; ++q) {
          // Lays the flag out as the pole lies at phase 0: row 0 is 300 from the base and row 4 is
          // 150, as the attach points of flag_step give once tilted by 90 degrees.
          f.point[c][q][0] = f.base[0] - fx * kLayout[q];
          f.point[c][q][1] = f.base[1];
          f.point[c][q][2] = f.base[2] - static_cast<float>(c) * kColumnStep * fz;
        }
      const float lo[3] = {f.base[0] - kFlagBox, f.base[1] - kFlagBox, f.base[2] - kFlagBox};
      const float hi[3] = {f.base[0] + kFlagBox, f.base[1] + kFlagBox, f.base[2] + kFlagBox};
      grow_box(e.box_min, e.box_max, lo, placed == 1);
      grow_box(e.box_min, e.box_max, hi, false);
    }
    e.count = placed;
  }
  r.updating = 1;
  // One forced step gives each flag its period, phase, pole and colours before it can be drawn.
  // Clearing snap afterwards lets later steps build up speed.
  flags_update_all();
  r.updating = 0;
  r.snap = 0;
}

void crowd_flags_set_calm(int end, int v) {
  if (!g_crowd_flags || g_crowd_flags->pattern < 0 || end < 0 || end >= kCrowdEnds) return;
  g_crowd_flags->ends[end].calm = v;
}

void crowd_flags_update() {
  if (g_crowd_flags && g_crowd_flags->pattern >= 0) flags_update_all();
}

void crowd_flags_draw() {
  if (!g_crowd_flags || g_crowd_flags->pattern < 0) return;
  for (int end = 0; end < kCrowdEnds; ++end) {
    const CrowdFlagEnd& e = g_crowd_flags->ends[end];
    if (e.count == 0 || !box_in_view(e.box_min, e.box_max, kRenderUnits)) continue;
    VertexBatch& cloth = g_cloth_batch;
    VertexBatch& poles = g_pole_batch;
    cloth.clear();
    poles.clear();
    for (int i = 0; i < e.count; ++i) {
      const CrowdFlag& f = e.flags[i];
      for (int c = 0; c + 1 < kFlagColumns; ++c)
        for (int q = 0; q + 1 < kFlagRows; ++q) {
          const int corner[4][2] = {{c, q}, {c + 1, q}, {c, q + 1}, {c + 1, q + 1}};
          auto front = [&](int k) {
            return vertex_at(f.point[corner[k][0]][corner[k][1]], f.front[corner[k][0]][corner[k][1]],
                             0.2f * static_cast<float>(corner[k][0]), kFlagV[corner[k][1]]);
          };
          auto back = [&](int k) {
            return vertex_at(f.point[corner[k][0]][corner[k][1]], f.back[corner[k][0]][corner[k][1]],
                             0.2f * static_cast<float>(corner[k][0]), kFlagV[corner[k][1]]);
          };
          // Culling is on, so each square is sent twice with opposite winding, each face with its
          // own shading.
          for (int k : {0, 1, 2, 1, 3, 2}) cloth.push(front(k));
          for (int k : {0, 2, 1, 1, 2, 3}) cloth.push(back(k));
        }
      // The pole: four sides from the base to the top.
      const std::uint8_t grey = static_cast<std::uint8_t>(128.0f * std::clamp(f.light, 0.0f, 1.0f));
      const std::uint8_t colour[4] = {grey, grey, grey, 255};
      for (int side = 0; side < 4; ++side) {
        // The corners are a quarter turn apart; the modulo makes the last side end on the corner
        // where the first one began.
        const float angle = -kPi / 2.0f * static_cast<float>((side + 1) % 4);
        const float next = -kPi / 2.0f * static_cast<float>((side + 2) % 4);
        const float a[3] = {kPoleSide * std::cos(angle), 0.0f, kPoleSide * std::sin(angle)};
        const float b[3] = {kPoleSide * std::cos(next), 0.0f, kPoleSide * std::sin(next)};
        float p[4][3];
        const float top_a[3] = {a[0], -300.0f, a[2]}, top_b[3] = {b[0], -300.0f, b[2]};
        transform(a, f.pole, p[0]);
        transform(b, f.pole, p[1]);
        transform(top_a, f.pole, p[2]);
        transform(top_b, f.pole, p[3]);
        for (auto& v : p)
          for (int k = 0; k < 3; ++k) v[k] += f.base[k];
        for (int k : {0, 1, 2, 1, 3, 2, 0, 2, 1, 1, 2, 3}) poles.push(vertex_at(p[k], colour, 0.0f, 0.0f));
      }
    }
    draw_triangles(cloth, kEndTextures[end], 0, 1);
    draw_triangles(poles, 0, 0, 1);
  }
}

// ---------------------------------------------------------------------------
// Scarves

void crowd_scarves_start() {
  if (g_crowd_scarves || !any_display()) return;
  g_scarves_record = std::make_unique<CrowdScarves>();
  g_crowd_scarves = g_scarves_record.get();
  g_crowd_scarves->pattern = -1;
}

void crowd_scarves_stop() {
  g_scarves_record.reset();
  g_crowd_scarves = nullptr;
}

void crowd_scarves_set_pattern(int pattern) {
  if (!g_crowd_scarves || pattern == g_crowd_scarves->pattern) return;
  CrowdScarves& r = *g_crowd_scarves;
  r.snap = 1;
  r.pattern = pattern;
  for (int end = 0; end < kCrowdEnds; ++end) {
    CrowdScarfEnd& e = r.ends[end];
    e = CrowdScarfEnd{};
    if (!end_has_display(end)) continue;
    const int row = kEndRow[end];
    const int n = std::clamp(kind24_count(pattern, row), 0, kScarvesPerEnd);
    M3 rz, ry;
    rotation(2, -35.0f * kDegree, rz);
    // Both ends share the 35 degree tilt, and end 1 is then turned half round.
    rotation(1, end == 0 ? 0.0f : kPi, ry);
    multiply(rz, ry, e.matrix);
    for (int i = 0; i < n; ++i) {
      float p[3], value = 0.0f;
      // A place that cannot be read takes no slot, so the stored scarves stay contiguous.
      if (!sized_area_point(pattern, row, p, &value)) continue;
      CrowdScarf& s = e.scarves[e.count++];
      s.base[0] = p[0] * kModelScale[0];
      // Adding to y lowers the base: before the tilt, the hands at -150 and -120 end up 50 and 20
      // above the placed point.
      s.base[1] = p[1] * kModelScale[1] + kScarfLift;
      s.base[2] = p[2] * kModelScale[2];
      s.light = 1.0f - value;
      for (int j = 0; j < kScarfPairs; ++j)
        for (int h = 0; h < 2; ++h) {
          // Pairs start 10 apart, the length of kScarfLink, with the hands where phase 0 puts
          // them, so the first step does not tear the scarf.
          const float local[3] = {0.0f, kHands[h][1], -10.0f * static_cast<float>(j)};
          transform(local, e.matrix, s.vertex[j][h]);
          for (int k = 0; k < 3; ++k) s.vertex[j][h][k] += s.base[k];
        }
      const float lo[3] = {s.base[0] - kScarfBox, s.base[1] - kScarfBox, s.base[2] - kScarfBox};
      const float hi[3] = {s.base[0] + kScarfBox, s.base[1] + kScarfBox, s.base[2] + kScarfBox};
      grow_box(e.box_min, e.box_max, lo, e.count == 1);
      grow_box(e.box_min, e.box_max, hi, false);
    }
  }
  r.updating = 1;
  crowd_scarves_update();
  r.updating = 0;
  r.snap = 0;
}

void crowd_scarves_update() {
  if (!g_crowd_scarves || g_crowd_scarves->pattern < 0) return;
  CrowdScarves& r = *g_crowd_scarves;
  if (!r.updating && !r.snap) {
    bool any = false;
    for (const CrowdScarfEnd& e : r.ends) any = any || (e.count > 0 && box_in_view(e.box_min, e.box_max, kRenderUnits));
    if (!any) return;
  }
  for (CrowdScarfEnd& e : r.ends)
    for (int i = 0; i < e.count; ++i)
      if (r.snap || cube_in_view(e.scarves[i].base, kScarfBox)) scarf_step(e.scarves[i], e, r.snap != 0);
}

void crowd_scarves_draw() {
  if (!g_crowd_scarves || g_crowd_scarves->pattern < 0) return;
  for (int end = 0; end < kCrowdEnds; ++end) {
    const CrowdScarfEnd& e = g_crowd_scarves->ends[end];
    if (e.count == 0 || !box_in_view(e.box_min, e.box_max, kRenderUnits)) continue;
    VertexBatch& v = g_cloth_batch;
    v.clear();
    for (int i = 0; i < e.count; ++i) {
      const CrowdScarf& s = e.scarves[i];
      for (int j = 0; j + 1 < kScarfPairs; ++j) {
        auto at = [&](int pair, int h, bool front) {
          return vertex_at(s.vertex[pair][h], front ? s.front[pair][h] : s.back[pair][h], 0.2f * static_cast<float>(pair),
                           h ? 0.74f : 0.0f);
        };
        for (bool front : {true, false}) {
          const PrimVertex a = at(j, 0, front), b = at(j, 1, front), c = at(j + 1, 0, front), d = at(j + 1, 1, front);
          // The two faces use opposite winding, as culling is on here as well.
          if (front) {
            v.push({a, b, c, b, d, c});
          } else {
            v.push({a, c, b, b, c, d});
          }
        }
      }
    }
    draw_triangles(v, kEndTextures[end], 0, 1);
  }
}

// ---------------------------------------------------------------------------
// Banners

void sheet_banners_start() {
  if (g_sheet_banners || !any_display()) return;
  g_banners_record = std::make_unique<SheetBanners>();
  g_sheet_banners = g_banners_record.get();
  SheetBanners& r = *g_sheet_banners;
  // The weight is the mean of two half sines: 0 at row 0, column 0, then 0.5 at row 0, column 5,
  // and 1 at row 5, column 5. The middle bulges most.
  for (int row = 0; row < kBannerSide; ++row)
    for (int c = 0; c < kBannerSide; ++c)
      r.weight[row * kBannerSide + c] =
          (std::sin(static_cast<float>(row) * kPi / 10.0f) + std::sin(static_cast<float>(c) * kPi / 10.0f)) / 2.0f;
  for (int end = 0; end < kCrowdEnds; ++end) {
    BannerEnd& e = r.ends[end];
    if (!end_has_display(end)) continue;
    const std::array<float, 3>* first = nullptr;
    // An end without a complete grid of points stays out of use, and update and draw pass over it.
    if (banner_points(kEndRow[end], &first) != kBannerPoints || !first) continue;
    e.in_use = 1;
    if (end == 1) {
      e.texture = 1;
    } else {
      const int t = g_stadium_select.banner_texture;
      // An index into kBannerTextures, where entry 1 is taken by end 1; the selection 0, 1 or
      // anything else maps to 0, 2 or 3.
      e.texture = t == 0 ? 0 : t == 1 ? 2 : 3;
    }
    for (int i = 0; i < kBannerPoints; ++i) {
      const auto& p = first[i];
      e.points[static_cast<std::size_t>(i)] = {p[0], p[1], p[2], 0.0f};
      grow_box(e.box_min, e.box_max, p.data(), i == 0);
    }
    // Room for the bulge above the sheet.
    e.box_min[1] -= kBulge;
  }
  // Forces the first step even out of view, so the vertices and colours are filled before a draw.
  r.updating = 1;
  sheet_banners_update();
  r.updating = 0;
}

void sheet_banners_stop() {
  g_banners_record.reset();
  g_sheet_banners = nullptr;
}

void sheet_banners_update() {
  if (!g_sheet_banners) return;
  SheetBanners& r = *g_sheet_banners;
  if (!r.updating && !banner_in_view(r.ends[0]) && !banner_in_view(r.ends[1])) return;
  for (BannerEnd& e : r.ends) {
    if (!e.in_use) continue;
    if (!r.updating && !banner_in_view(e)) continue;
    banner_step(e, r.weight, r.updating != 0);
  }
}

void sheet_banners_draw() {
  if (!g_sheet_banners) return;
  const SheetBanners& r = *g_sheet_banners;
  for (const BannerEnd& e : r.ends) {
    if (!banner_in_view(e)) continue;
    VertexBatch& v = g_cloth_batch;
    v.clear();
    for (int row = 0; row + 1 < kBannerSide; ++row)
      for (int c = 0; c + 1 < kBannerSide; ++c) {
        const int i[4] = {row * kBannerSide + c, row * kBannerSide + c + 1, (row + 1) * kBannerSide + c,
                          (row + 1) * kBannerSide + c + 1};
        // One face per square is enough, because the sheet is drawn with culling off.
        for (int k : {0, 1, 2, 1, 3, 2}) {
          const int n = i[k];
          v.push(vertex_at(e.vertex[n], e.colour[n], static_cast<float>(n % kBannerSide) * 0.1f,
                           static_cast<float>(n / kBannerSide) * 0.074f));
        }
      }
    draw_triangles(v, kBannerTextures[e.texture], 2, 0);
  }
}
