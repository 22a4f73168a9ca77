/*
 * Poses one small cloth model and draws it at the corner nearest the camera. Starting the module
 * works out shadowed colours for each corner, builds the flat cloth and runs one update to seed
 * the wind state, so the first draw already has a posed cloth. Later updates pick wind levels,
 * turn them into bend and flap angles, and fold the flat cloth from its free end towards the post
 * before turning it to the wind. All of this lives in a single record, which start creates and
 * stop destroys; update and draw do nothing while it is absent.
 */
#include "presentation/corner_flag.h"

#include <cmath>
#include <memory>

#include "core/random.h"
#include "core/system_values.h"
#include "graphics/data/prim_draw.h"
#include "graphics/data/view_params.h"
#include "match/core/environment.h"
#include "platform/math_constants.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_fx_routines.h"
#include "presentation/stadium_light.h"

// Non-owning pointer to g_flag_record, null while the module is not running. Start and stop must
// change the two together, since update and draw test only this one.
CornerFlag* g_corner_flag = nullptr;

namespace {

std::unique_ptr<CornerFlag> g_flag_record;

constexpr float kCorners[4][3] = {{-2690, 0, 1740}, {2690, 0, 1740}, {-2690, 0, -1740}, {2690, 0, -1740}};
constexpr float kFlagSize = 20.0f;
constexpr float kPostTop = -80.0f, kPostLow = -60.0f;
// A corner at model x 2690 lies at pitch x -13450, and model z 1740 at pitch z 8700.
constexpr float kModelToPitch = -5.0f;  // model x back to pitch x (z: +5)
constexpr int kGustFrames60 = 1200, kGustFrames50 = 1000;
constexpr int kHoldAfterTransition = 180;
constexpr float kWindBend = 0.0698f, kBendScale = 1.39626f, kBendStep = 0.6f, kFlapScale = 0.69813f;
constexpr float kRate50 = 0.8333f;
// Row 0 is scaled by the corner's ambient light and row 1 by its sunlight.
constexpr std::uint8_t kPostYellow[2][3] = {{237, 242, 109}, {240, 244, 124}};

float wrap_angle(float a) {
  while (a > kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}

// Rotates p about the axis (c, s, 0) through the origin by angle g.
void rotate_about(float p[3], float c, float s, float g) {
  // Rodrigues' rotation, so (c, s) must have unit length. Points on the axis stay where they are,
  // which keeps the cloth joined along a fold.
  const float k[3] = {c, s, 0.0f};
  const float cg = std::cos(g), sg = std::sin(g);
  const float dot = k[0] * p[0] + k[1] * p[1];
  const float cross[3] = {k[1] * p[2], -k[0] * p[2], k[0] * p[1] - k[1] * p[0]};
  for (int i = 0; i < 3; ++i) p[i] = p[i] * cg + cross[i] * sg + k[i] * dot * (1.0f - cg);
}

// j = 0 is the fold at the free end and j = 10 the one next to the post. Between them w grows from
// 0.5 to 1; it scales the swing and also shifts its phase, so a wave runs through the cloth
// instead of all folds swinging together.
float flap_angle(int j, float f, float s, bool waving) {
  if (!waving) return 0.0f;
  const float t = 1.0f - 0.1f * static_cast<float>(10 - j);
  const float w = t * t * 0.5f + 0.5f;
  return w * std::sin((w + f) * kTwoPi) * s * kFlapScale;
}

// Lays the cloth flat as a fan around vertex 0, its upper corner at the post. Vertices 1 to 7 run
// outwards along the lower edge, from (0, 20) to (-20, 20), and 8 to 13 climb the outer edge to
// (-20, 0).
void build_cloth(CornerFlag& r) {
  const float v0[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) r.base[0][k] = v0[k];
  for (int i = 0; i <= 6; ++i) {
    r.base[1 + i][0] = -static_cast<float>(i) * kFlagSize / 6.0f;
    r.base[1 + i][1] = kFlagSize;
    r.base[1 + i][2] = 0.0f;
  }
  for (int i = 1; i <= 6; ++i) {
    r.base[7 + i][0] = -kFlagSize;
    r.base[7 + i][1] = (1.0f - static_cast<float>(i) / 6.0f) * kFlagSize;
    r.base[7 + i][2] = 0.0f;
  }
  // Each spoke from vertex 0 to vertices 2..12 is a fold line, stored as a unit vector for
  // rotate_about. Vertex 1 lies along the post and vertex 13 has nothing beyond it to turn, so
  // neither needs one.
  for (int k = 2; k <= 12; ++k) {
    const float len = std::hypot(r.base[k][0], r.base[k][1]);
    r.hinge_cos[k] = r.base[k][0] / len;
    r.hinge_sin[k] = r.base[k][1] / len;
  }
}

// Reads r.strength, so set that first, and save the old bend, period and phase beforehand if a
// blend is to start from them.
void new_strength_state(CornerFlag& r) {
  corner_bend_table(r.strength, r.bend);
  r.period = corner_flap_period(r.strength);
  r.phase = 0;
}

// Tests the same boxes as corner_flag_draw, so update skips its work when draw would find no
// corner to show.
bool every_corner_outside_view() {
  constexpr float kHalf[3] = {30.0f, 60.0f, 30.0f};
  for (const auto& c : kCorners) {
    const float centre[3] = {c[0] * kModelToPitch, -200.0f, c[2] * -kModelToPitch};
    if (!box_outside_view_pitch(centre, kHalf)) return false;
  }
  return true;
}

}  // namespace

int gusty_level(int e) {
  if (e == 0) return 10;
  // Counting down lets the largest divisor win: 36 gives 9, although 6 and 4 divide it too, and 11
  // gives 1.
  for (int n = 10; n >= 2; --n)
    if (e % n == 0) return n;
  return 1;
}

// The wind picks up faster than it drops: level 1 to 5 takes 26 frames, 5 back to 1 takes 140.
int flag_transition_length(int from, int to) { return to > from ? 10 + 4 * (to - from) : 100 + 10 * (from - to); }

void corner_bend_table(float s, float out[kFlagBends]) {
  constexpr int kWindFreeBends = 1;
  // The first bend is fixed; the rest start here and shrink by 0.6 per fold going outwards.
  // Strength 0.1 gives about 1.131, 0.679, 0.407 and so on, a drooping cloth, while strength 1
  // gives 0 and a nearly flat one.
  const float b = (1.0f - s) * (1.0f - s) * kBendScale;
  float v = b;
  for (int i = 0; i < kFlagBends; ++i) {
    if (i < kWindFreeBends) {
      out[i] = kWindBend;
    } else {
      out[i] = v;
      v *= kBendStep;
    }
  }
}

int corner_flap_period(float s) {
  // Strength 0.1 gives 35 + 58 = 93 frames per flap, or 77 at the 50 Hz rate; strength 1 gives 35
  // or 29. The result must stay above zero, as the phase is taken modulo it.
  const int period = 35 + static_cast<int>(65.0f * (1.0f - s));
  return get_rate_mode() == 1 ? static_cast<int>(static_cast<float>(period) * kRate50) : period;
}

void corner_shade(const float a[3], const float b[3], float v, float out_a[3], float out_b[3]) {
  float fa, fb;
  float tint[3] = {1.0f, 1.0f, 1.0f};
  if (stadium_env_white_light()) {
    fa = 0.86f - 0.76f * v, fb = 0.97f - 0.7f * v;
    tint[0] = tint[1] = 0.95f, tint[2] = 1.06f;
  } else if (g_stadium_select.weather) {
    fa = 0.93f - 0.48f * v, fb = 0.97f - 0.52f * v;
  } else {
    fa = 0.95f - 0.45f * v, fb = 0.97f - 0.4f * v;
  }
  for (int k = 0; k < 3; ++k) out_a[k] = a[k] * fa * tint[k], out_b[k] = b[k] * fb * tint[k];
}

void corner_flag_start() {
  if (g_flag_record) return;
  g_flag_record = std::make_unique<CornerFlag>();
  g_corner_flag = g_flag_record.get();
  CornerFlag& r = *g_corner_flag;
  const float angle = -wind_angle_radians();
  r.heading[0] = std::cos(angle);
  r.heading[1] = std::sin(angle);
  const ClothLight& light = g_cloth_light;
  for (int c = 0; c < 4; ++c) {
    r.shadow[c] = shadow_at_point(kCorners[c][0] * kModelToPitch, kCorners[c][2] * -kModelToPitch);
    float amb[3], dif[3];
    corner_shade(light.cloth_ambient, light.cloth_diffuse, r.shadow[c], amb, dif);
    const float lit[3] = {amb[0] + dif[0] * 0.5f, amb[1] + dif[1] * 0.5f, amb[2] + dif[2] * 0.5f};
    float a[3], s[3];
    for (int k = 0; k < 3; ++k) a[k] = light.corner_ambient[k] * kPostYellow[0][k], s[k] = light.corner_sun[k] * kPostYellow[1][k];
    float pa[3], ps[3];
    corner_shade(a, s, r.shadow[c], pa, ps);
    for (int k = 0; k < 3; ++k) {
      // Capped first, because converting a float above 255 to a byte is undefined.
      r.cloth_colour[c][k] = static_cast<std::uint8_t>(std::fmin(lit[k], 255.0f));
      r.post_colour[c][k] = static_cast<std::uint8_t>(std::fmin(pa[k] + ps[k] * 0.5f, 255.0f));
    }
    r.cloth_colour[c][3] = r.post_colour[c][3] = 255;
  }
  build_cloth(r);
  r.waving = stadium_env_corner_wave();
  // Makes the update seed level 1 and pose the cloth. It runs past the view test, and when the
  // flag does not wave this is the pose it keeps.
  r.initialising = true;
  corner_flag_update();
  r.initialising = false;
}

void corner_flag_stop() {
  g_flag_record.reset();
  g_corner_flag = nullptr;
}

void corner_flag_update() {
  if (!g_corner_flag) return;
  CornerFlag& r = *g_corner_flag;
  if (r.initialising) {
    r.transition = 0;
    r.level = r.previous_level = 1;
    r.strength = r.previous_strength = 0.1f;
    new_strength_state(r);
  } else {
    if (!r.waving || every_corner_outside_view()) return;
    const int gust_frames = get_rate_mode() == 1 ? kGustFrames50 : kGustFrames60;
    // Counts only updates that get past the return above, so the phase stands still while no
    // corner is in view.
    if (++r.gust_timer >= gust_frames) {
      r.gust_timer = 0;
      r.gusty = !r.gusty;
    }
    if (r.transition == 0 && random_below(20) == 0) {
      const int n = r.gusty ? gusty_level(random_below(110)) : 1;
      if (n != r.level) {
        // Everything the blend starts from must be saved before new_strength_state overwrites it.
        r.previous_level = r.level;
        r.previous_strength = r.strength;
        for (int i = 0; i < kFlagBends; ++i) r.previous_bend[i] = r.bend[i];
        r.previous_period = r.period;
        r.previous_phase = r.phase;
        r.transition_length = flag_transition_length(r.level, n);
        r.level = n;
        r.strength = static_cast<float>(n) * 0.1f;
        r.transition = 1;
        new_strength_state(r);
      }
    }
  }
  const bool blending = r.transition != 0 && r.transition < r.transition_length;
  const float t = blending ? static_cast<float>(r.transition) / static_cast<float>(r.transition_length) : 1.0f;
  if (r.transition != 0) {
    // At transition == transition_length the exact target is stored once. The counter then runs on
    // for 180 held frames in which no new level is drawn; for a length of 26 it returns to 0 on
    // reaching 206.
    if (r.transition <= r.transition_length) {
      float target[kFlagBends];
      corner_bend_table(r.strength, target);
      for (int i = 0; i < kFlagBends; ++i) r.bend[i] = blending ? (1.0f - t) * r.previous_bend[i] + t * target[i] : target[i];
    }
    if (++r.transition >= r.transition_length + kHoldAfterTransition) r.transition = 0;
  }
  r.phase = (r.phase + 1) % r.period;
  // The old flap keeps moving while it fades out, so the cloth does not jerk when the level
  // changes.
  if (blending && r.previous_period > 0) r.previous_phase = (r.previous_phase + 1) % r.previous_period;
  const float f = static_cast<float>(r.phase) / static_cast<float>(r.period);
  const float pf = r.previous_period > 0 ? static_cast<float>(r.previous_phase) / static_cast<float>(r.previous_period) : 0.0f;
  for (int v = 0; v < kFlagVertices; ++v)
    for (int k = 0; k < 3; ++k) r.cloth[v][k] = r.base[v][k];
  // Folds from the free end inwards. The fold lines are those of the flat cloth, so the vertices
  // on a line must not have moved before it is used; going outwards would break that.
  for (int j = 0; j <= 10; ++j) {
    const int hinge = 12 - j;
    float a = flap_angle(j, f, r.strength, r.waving);
    if (blending) a = (1.0f - t) * flap_angle(j, pf, r.previous_strength, r.waving) + t * a;
    const float g = wrap_angle(a + r.bend[10 - j]);
    for (int v = hinge + 1; v < kFlagVertices; ++v) rotate_about(r.cloth[v], r.hinge_cos[hinge], r.hinge_sin[hinge], -g);
  }
  // Turns the cloth about the vertical to the wind heading. Vertices 0 and 1 lie on that axis and
  // need no turn.
  for (int v = 2; v < kFlagVertices; ++v) {
    const float x = r.cloth[v][0], z = r.cloth[v][2];
    r.cloth[v][0] = r.heading[0] * x + r.heading[1] * z;
    r.cloth[v][2] = -r.heading[1] * x + r.heading[0] * z;
  }
}

void corner_flag_draw() {
  if (!g_corner_flag) return;
  CornerFlag& r = *g_corner_flag;
  const plat::D3DXVECTOR4 eye = get_camera_eye();
  const float ex = eye.x / kModelToPitch, ez = eye.z / -kModelToPitch;
  int best = -1;
  float best_d = 0.0f;
  constexpr float kHalf[3] = {30.0f, 60.0f, 30.0f};
  for (int c = 0; c < 4; ++c) {
    const float centre[3] = {kCorners[c][0] * kModelToPitch, -200.0f, kCorners[c][2] * -kModelToPitch};
    if (box_outside_view_pitch(centre, kHalf)) continue;
    const float d = (kCorners[c][0] - ex) * (kCorners[c][0] - ex) + (kCorners[c][2] - ez) * (kCorners[c][2] - ez);
    if (best < 0 || d < best_d) best = c, best_d = d;
  }
  r.drawn_corner = best;
  if (best < 0) return;
  const float* at = kCorners[best];
  PrimVertex v[3 * 12 * 2 + 3 * 16 + 3 * 8];
  int n = 0;
  auto put = [&](const float p[3], float dy, const std::uint8_t* colour) {
    PrimVertex& o = v[n++];
    o.x = at[0] + p[0];
    o.y = kPostTop + dy + p[1];
    o.z = at[2] + p[2];
    o.red = colour[0], o.green = colour[1], o.blue = colour[2], o.alpha = 255;
  };
  static constexpr std::uint8_t kFlagRed[3] = {230, 40, 30};
  std::uint8_t cloth[3];
  for (int k = 0; k < 3; ++k) cloth[k] = static_cast<std::uint8_t>(kFlagRed[k] * r.cloth_colour[best][k] / 255);
  // Each fan triangle goes in twice with opposite winding, so the cloth has a face on either side.
  for (int k = 1; k <= 12; ++k) {
    put(r.cloth[0], 0.0f, cloth), put(r.cloth[k], 0.0f, cloth), put(r.cloth[k + 1], 0.0f, cloth);
    put(r.cloth[0], 0.0f, cloth), put(r.cloth[k + 1], 0.0f, cloth), put(r.cloth[k], 0.0f, cloth);
  }
  // The post section: eight sides between the two rings, and its top.
  const float zero[3] = {0, 0, 0};
  for (int s = 0; s < 8; ++s) {
    const float a0 = kTwoPi * static_cast<float>(s) / 8.0f, a1 = kTwoPi * static_cast<float>(s + 1) / 8.0f;
    const float p0[3] = {std::cos(a0), 0, std::sin(a0)}, p1[3] = {std::cos(a1), 0, std::sin(a1)};
    const float h = kPostLow - kPostTop;
    put(p0, 0.0f, r.post_colour[best]), put(p1, 0.0f, r.post_colour[best]), put(p1, h, r.post_colour[best]);
    put(p0, 0.0f, r.post_colour[best]), put(p1, h, r.post_colour[best]), put(p0, h, r.post_colour[best]);
    put(zero, 0.0f, r.post_colour[best]), put(p0, 0.0f, r.post_colour[best]), put(p1, 0.0f, r.post_colour[best]);
  }
  reset_prim_draw_state();
  set_prim_blend(0x2a, 0);
  set_prim_cull(0);
  set_prim_space(0);
  apply_prim_draw_state();
  bind_prim_texture(0);
  set_prim_world();
  PrimObject o;
  o.flags = kPrimKindTriangles | kPrimVertexColours;
  // The count is of triangles: three of the vertices each.
  o.count = static_cast<std::uint16_t>(n / 3);
  // The vertices live on this function's stack, so the pointer is valid only until it returns.
  o.vertices = v;
  draw_prim_object(&o);
}

void corner_flag_register() {
  FxModuleRoutines r;
  r.start = corner_flag_start;
  r.stop = corner_flag_stop;
  r.update = corner_flag_update;
  r.draw = corner_flag_draw;
  fx_set_module(kFxCornerFlag, r);
}
