/*
 * Draws additive glow squares for the stadium lights in view, a chain of flare squares from one
 * strong light, and a wash over the screen when the camera is pitched up. glows_create builds the
 * light list once; glare_draw then runs per picture. glows_draw_lights calls glows_measure itself,
 * so the intensities fit the current camera. The measure leaves its results in the LightGlows
 * record and in g_glow_view, which the drawing reads straight after.
 */
#include "presentation/effects/light_glows.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/data/prim_draw.h"
#include "graphics/data/view_params.h"
#include "presentation/stadium_areas.h"
#include "presentation/stadium_env.h"

LightGlows* g_light_glows = nullptr;

namespace {

std::unique_ptr<LightGlows> g_glows_record;

constexpr float kLightScale[3] = {0.01f, -0.01f, 0.01f};
constexpr float kSunSize = 9000.0f, kLightSize = 3100.0f;
constexpr float kSunOffset[3] = {120.38f, 131.5f, 90.64f};
constexpr float kNearest = 22.0f;
constexpr float kFlareThreshold = 0.7f, kFlareAlphaScale = 700.0f;
constexpr float kFaintest = 0.2f;
constexpr std::uint32_t kGroupTextures[3] = {11000, 11010, 10060};
constexpr std::uint32_t kFlareTexture = 11007;
constexpr std::uint32_t kAdditive = 0x48;
constexpr int kLightSpace = 1;
constexpr float kFlareStretch = 1.7f;
constexpr float kWashFrom = 0.07f, kWashFull = 0.14f, kWashScale = 14.285714f, kWashTop = 250.0f;

struct FlareElement {
  float t, side, u0, u1, v0, v1;
};
constexpr FlareElement kFlare[12] = {
    {0.26f, 10, 0, 0.5f, 0, 0.5f},         {0.27f, 30, 0, 0.5f, 0, 0.5f},    {0.3f, 15, 0, 0.5f, 0, 0.5f},
    {0.5f, 7.5f, 0.5f, 0.75f, 0, 0.25f},   {0.62f, 15, 0.5f, 0.75f, 0, 0.25f}, {0.4f, 10, 0, 0.5f, 0.5f, 1},
    {0.68f, 15, 0, 0.5f, 0.5f, 1},         {0.69f, 30, 0, 0.5f, 0.5f, 1},    {0.7f, 10, 0, 0.5f, 0.5f, 1},
    {0.75f, 15, 0.75f, 1, 0, 0.25f},       {0.9f, 30, 0.5f, 1, 0.5f, 1},     {0.9f, 60, 0, 1, 0, 1},
};

// The figures of the last measure: s (screen factor) and the flare axis.
struct GlowView {
  float s = 0.0f;
  float flare_axis[3] = {};
};
GlowView g_glow_view;

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Appends the light points whose first pair value is list_group. A group is one unbroken range of
// g.lights, so start is taken before the first push and the groups must be filled one after
// another.
void append_group(LightGlows& g, int group, int list_group) {
  g.groups[group].start = static_cast<int>(g.lights.size());
  const int n = light_point_count();
  for (int i = 0; i < n; ++i) {
    float p[3], value = 0.0f;
    std::int16_t pair[2] = {};
    if (!light_point(i, p, &value, pair) || pair[0] != list_group) continue;
    GlowLight l;
    for (int k = 0; k < 3; ++k) l.position[k] = p[k] * kLightScale[k];
    l.flare = static_cast<std::uint8_t>(pair[1] & 0xff);
    l.size = value * kLightSize;
    g.lights.push_back(l);
  }
  g.groups[group].count = static_cast<int>(g.lights.size()) - g.groups[group].start;
}

void glow_square(const float p[3], float side, std::uint8_t alpha, const float* uvs, bool sun) {
  PrimQuad q;
  q.x = p[0], q.y = p[1], q.z = p[2];
  q.width = q.height = side;
  q.uvs = uvs;
  const std::uint8_t colour[4] = {255, 255, 255, alpha};
  q.colour_mode = 1;
  q.colours = colour;
  if (sun) draw_centered_quad_fan8(&q);
  else draw_centered_quad(&q);
}

}  // namespace

void glows_start() {
  if (!g_light_glows) glows_create();
}

// Leaves no record when there is neither a sun nor a light point, so a later glows_start tries
// again.
void glows_create() {
  const bool sun = stadium_env_glare_flag();
  const int n = light_point_count() + (sun ? 1 : 0);
  if (n == 0) return;
  g_glows_record = std::make_unique<LightGlows>();
  g_light_glows = g_glows_record.get();
  LightGlows& g = *g_light_glows;
  g.enabled = 1;
  // The sun has to be entry 0, because glows_measure writes its position through lights[0].
  if (sun) {
    GlowLight l;
    l.flare = 1;
    l.size = kSunSize;
    g.lights.push_back(l);
    g.groups[0] = {0, 1};
  }
  append_group(g, 1, 0);
  append_group(g, 2, 1);
}

void glows_stop() {
  g_glows_record.reset();
  g_light_glows = nullptr;
}

// Only the flare obeys this flag, and only the exact value 1 draws it; the glows and the wash
// ignore it.
void glows_set_enabled(int v) {
  if (g_light_glows) g_light_glows->enabled = static_cast<std::uint8_t>(v);
}

void glows_measure() {
  if (!g_light_glows) return;
  LightGlows& g = *g_light_glows;
  const float pd = get_projection_distance();
  const float s = pd != 0.0f ? 256.0f / pd : 0.0001f;
  // 1 / sqrt(s * s + 1) is the cosine of the angle whose tangent is s, so k makes the intensity 1
  // straight ahead and 0.5 at that angle. With s = 1 the angle is 45 degrees, k is 0.5 / 0.293 =
  // 1.707, and a light there gets 1 - 0.293 * 1.707 = 0.5.
  const float k = 0.5f / (1.0f - 1.0f / std::sqrt(s * s + 1.0f));
  g_glow_view.s = s;
  const plat::D3DXVECTOR4 dir = get_render_view_dir(), eye = get_render_eye();
  const float V[3] = {dir.x, -dir.y, dir.z};
  const float E[3] = {eye.x * kLightScale[0], eye.y * kLightScale[1], eye.z * kLightScale[2]};
  // The sun travels with the eye, so it keeps its direction and a distance of about 200 however
  // far the camera moves.
  if (g.groups[0].count > 0)
    for (int c = 0; c < 3; ++c) g.lights[0].position[c] = E[c] + kSunOffset[c];
  float brightest = 0.0f, margin = 0.0f, alpha_base = 0.0f;
  g.flare_source = -1;
  for (std::size_t i = 0; i < g.lights.size(); ++i) {
    GlowLight& l = g.lights[i];
    const float to[3] = {l.position[0] - E[0], l.position[1] - E[1], l.position[2] - E[2]};
    float o = 0.0f;
    const float distance = std::sqrt(dot(to, to));
    if (dot(to, V) > kNearest && distance > 0.0f) {
      const float U[3] = {to[0] / distance, to[1] / distance, to[2] / distance};
      o = 1.0f - (1.0f - dot(U, V)) * k;
      // brightest holds the maximum of the lights earlier in the list, so margin is the lead over
      // those alone.
      if (o >= brightest && l.flare) {
        margin = o - brightest;
        if (o >= kFlareThreshold) {
          g.flare_source = static_cast<int>(i);
          // (V - U) * distance leads from the light to the point equally far away straight ahead;
          // the factor 2 carries the axis as far again beyond it.
          for (int c = 0; c < 3; ++c) g_glow_view.flare_axis[c] = (V[c] - U[c]) * 2.0f * distance;
          alpha_base = std::trunc((o - kFlareThreshold) * kFlareAlphaScale);
        }
      }
    }
    if (o >= brightest) brightest = o;
    l.intensity = o;
  }
  g.brightest = brightest;
  // A lead under 0.1 dims the flare: with o = 1 the base is 210, and a lead of 0.05 halves it to
  // 105.
  g.flare_alpha = alpha_base * std::min(1.0f, 10.0f * margin);
}

void glows_draw_lights() {
  if (!g_light_glows) return;
  glows_measure();
  LightGlows& g = *g_light_glows;
  if (g.brightest < kFaintest) return;
  reset_prim_draw_state();
  set_prim_blend(kAdditive, 0);
  prim_no_depth();
  set_prim_space(kLightSpace);
  apply_prim_draw_state();
  const float s = g_glow_view.s;
  // Growing with s roughly holds the size on the screen, up to the cap at s = 0.3. With s = 0.2
  // the scale is 0.012 and the sun's side 9000 * 0.012 = 108.
  const float scale = s < 0.3f ? s * 0.06f : 0.018f;
  static constexpr float kWhole[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  static constexpr float kSunShape[18] = {1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int group = 0; group < 3; ++group) {
    const GlowGroup& gg = g.groups[group];
    bool bound = false;
    for (int i = gg.start; i < gg.start + gg.count; ++i) {
      const GlowLight& l = g.lights[static_cast<std::size_t>(i)];
      if (l.intensity < kFaintest || l.size == 0.0f) continue;
      if (!bound) {
        bind_prim_texture(kGroupTextures[group]);
        bound = true;
      }
      const float o = l.intensity;
      // Fades in between intensities 0.2 and 0.3, so that a light does not pop up: 0.25 gives
      // about 110, and from 0.3 on it is 220.
      const auto alpha = static_cast<std::uint8_t>(std::trunc(220.0f * (o < 0.3f ? (o - 0.2f) * 10.0f : 1.0f)));
      glow_square(l.position, scale * l.size, alpha, group == 0 ? kSunShape : kWhole, group == 0);
    }
  }
  if (g.enabled != 1 || g.flare_source < 0) return;
  const float* source = g.lights[static_cast<std::size_t>(g.flare_source)].position;
  float F[3];
  // With the factor 2 in the axis and 1.7 here, the screen centre is at t = 1 / 3.4 = 0.294, so
  // elements with a larger t fall on the far side of it.
  for (int c = 0; c < 3; ++c) F[c] = g_glow_view.flare_axis[c] * kFlareStretch;
  bind_prim_texture(kFlareTexture);
  const auto alpha = static_cast<std::uint8_t>(std::clamp(g.flare_alpha, 0.0f, 255.0f));
  for (const FlareElement& e : kFlare) {
    const float p[3] = {source[0] + e.t * F[0], source[1] + e.t * F[1], source[2] + e.t * F[2]};
    const float uvs[8] = {e.u0, e.v0, e.u1, e.v0, e.u1, e.v1, e.u0, e.v1};
    glow_square(p, e.side * s, alpha, uvs, false);
  }
}

void sky_wash() {
  const float p = get_camera_pitch();
  if (p < kWashFrom) return;
  // kWashScale is 1 / (0.14 - 0.07), so the alpha climbs from 0 to about 250 over that pitch range
  // and then holds; pitch 0.105 gives about 125.
  const auto a = static_cast<std::uint8_t>(std::trunc((std::min(p, kWashFull) - kWashFrom) * kWashScale * kWashTop));
  reset_prim_draw_state();
  set_prim_blend(kAdditive, 0);
  prim_no_depth();
  apply_prim_draw_state();
  // Corners top-left, bottom-left, top-right, bottom-right: the first and
  // third lit, the others black.
  const std::uint8_t colours[16] = {128, 128, 128, a, 0, 0, 0, 0, 128, 128, 128, a, 0, 0, 0, 0};
  draw_screen_colour_quad(colours);
}

void glare_draw() {
  if (!g_light_glows) return;
  glows_draw_lights();
  if (g_light_glows->groups[0].count > 0) sky_wash();
}
