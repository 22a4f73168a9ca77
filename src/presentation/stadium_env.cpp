/*
 * Holds the bound environment record in a file-local copy and answers the stadium_env accessors
 * from it, combined with the match's choices in g_stadium_select. The light choice is looked up
 * again at each call, so changing it selects the other set of paired values without a new bind.
 * Cloth lighting works the other way: fx_setup_cloth_light stores a snapshot in g_cloth_light, so
 * the record and the choices must be in place before it runs. The two routines near the end, for
 * vertex colours and triangle normals, are plain arithmetic on their arguments.
 */
#include "presentation/stadium_env.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "presentation/stadium_areas.h"
#include "presentation/stadium_walls.h"

StadiumSelect g_stadium_select;
ClothLight g_cloth_light;

namespace {

// Lifetime: from the stadium set-up to its tear-down.
StadiumEnvironment g_env;

// Byte offsets into the common record, except kLightStride, which is the distance from a value for
// light 0 to its twin for light 1: the shade at 20 has its twin at 30, the board value at 26 has
// its at 36. The last colour takes bytes 46 to 48, which is why the record is 49 bytes long.
constexpr int kRain = 2, kSplash = 3, kCornerWave = 4, kWhiteLight = 5, kScreenKind = 6, kFarBenches = 7,
              kViewFlag = 8, kSkyFollow = 9, kGlare = 10, kPlume = 11, kValue12 = 12, kBallPace = 14, kNetKind = 15,
              kValue16 = 16, kValue17 = 17, kScenePoint = 19, kShade0 = 20, kBoard0 = 26, kSkyTop0 = 28,
              kSkyBase0 = 29, kLightStride = 10, kTint1 = 40, kTint2 = 43, kSkyColour = 46;
constexpr int kNeutralPace = 100;

// The offset is not checked, so callers must stay below kEnvCommonBytes.
std::uint8_t byte_at(int offset) { return g_env.bound ? g_env.common[offset] : 0; }
int light_offset() { return g_stadium_select.light ? kLightStride : 0; }

}  // namespace

void reset_stadium_select() { g_stadium_select = StadiumSelect{}; }

// Starts from a cleared record and sets `bound` only after all three parts have been read, so a
// caller sees either a whole record or an empty one.
bool read_stadium_environment(ByteSpan block, StadiumEnvironment* out, const char** error) {
  *out = StadiumEnvironment{};
  plat::ByteReader r(block.data, block.size);
  bool ok = true;
  if (!r.fits(0, 12)) {
    ok = r.fail("environment block without its offsets");
  } else {
    const std::uint32_t common = r.u32(0);
    if (!r.fits(common, kEnvCommonBytes)) {
      ok = r.fail("environment record outside the block");
    } else {
      std::memcpy(out->common, block.data + common, kEnvCommonBytes);
      for (int i = 0; i < 2 && ok; ++i) {
        const std::uint32_t at = r.u32(4 + 4 * static_cast<std::uint32_t>(i));
        // The bounds test must come first, since the light set-up is read straight from the
        // block's memory.
        if (!r.fits(at, kLightSetupBytes) || !read_light_setup(block.data + at, kLightSetupBytes, &out->light[i]))
          ok = r.fail("environment light set-up outside the block");
      }
    }
  }
  // The common record may already be copied when a light set-up fails, so everything is cleared
  // again.
  if (!ok) {
    *out = StadiumEnvironment{};
    if (error) *error = r.error();
    return false;
  }
  out->bound = true;
  return true;
}

// Reads directly into g_env, so a failed bind also drops the record bound before it. An empty
// block counts as success and leaves `error` untouched.
bool stadium_env_bind(ByteSpan block, const char** error) {
  if (block.empty()) {
    g_env = StadiumEnvironment{};
    return true;
  }
  return read_stadium_environment(block, &g_env, error);
}

// The pointer leads into g_env: the next bind changes what it points to.
const LightSetup* stadium_env_variant() { return g_env.bound ? &g_env.light[g_stadium_select.light ? 1 : 0] : nullptr; }

bool stadium_env_flag() { return byte_at(kRain) != 0; }
bool stadium_env_splash() { return byte_at(kSplash) != 0; }
bool stadium_env_corner_wave() { return byte_at(kCornerWave) != 0; }
bool stadium_env_white_light() { return byte_at(kWhiteLight) != 0; }
bool stadium_env_view_flag() { return byte_at(kViewFlag) != 0; }
bool stadium_env_glare_flag() { return byte_at(kGlare) != 0; }
int stadium_env_screen_kind() { return byte_at(kScreenKind); }
int stadium_env_plume_strength() { return byte_at(kPlume); }
int stadium_env_value12() {
  // Low byte first, then read as signed: bytes 0x9c, 0xff give 0xff9c, which is -100.
  return static_cast<std::int16_t>(byte_at(kValue12) | (byte_at(kValue12 + 1) << 8));
}
// Tests `bound` itself because byte_at would give 0 without a record, not the neutral 100. A bound
// record holding 0 does return 0.
float stadium_env_ball_pace() { return g_env.bound ? static_cast<float>(byte_at(kBallPace)) : kNeutralPace; }
int stadium_env_net_kind() { return byte_at(kNetKind); }
int stadium_env_value16() { return byte_at(kValue16); }
int stadium_env_value17() { return byte_at(kValue17); }

// Three signed 16-bit values, low byte first, at 20, 22 and 24, or at 30, 32 and 34 with the
// second light.
void stadium_env_shade(int* r, int* g, int* b) {
  const int o = kShade0 + light_offset();
  int* out[3] = {r, g, b};
  for (int i = 0; i < 3; ++i)
    *out[i] = static_cast<std::int16_t>(byte_at(o + 2 * i) | (byte_at(o + 2 * i + 1) << 8));
}

void stadium_env_board_value(int* v) { *v = byte_at(kBoard0 + light_offset()); }

void stadium_env_sky_range(int* top, int* base) {
  *top = byte_at(kSkyTop0 + light_offset());
  *base = byte_at(kSkyBase0 + light_offset());
}

void stadium_env_tint(int which, std::uint8_t rgb[3]) {
  const int o = which == 1 ? kTint1 : kTint2;
  // Halved to 0..127: a stored 255 comes out as 127.
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<std::uint8_t>(byte_at(o + i) >> 1);
}

void stadium_env_sky_colour(int* factor, std::uint8_t rgb[3]) {
  *factor = byte_at(kSkyFollow);
  // The colour is black unless the second light is chosen, while the factor is given in both
  // cases.
  for (int i = 0; i < 3; ++i) rgb[i] = g_stadium_select.light ? byte_at(kSkyColour + i) : 0;
}

void stadium_bench_points(BenchPoints* out) {
  constexpr float kBenchX = 2752.0f, kNearBenches = 9600.0f, kFarBenchesZ = 10176.0f;
  const bool far = byte_at(kFarBenches) != 0;
  const float z = far ? kFarBenchesZ : kNearBenches;
  out->flag = far ? 1 : 0;
  const float points[2][3] = {{-kBenchX, 0.0f, z}, {kBenchX, 0.0f, z}};
  std::memcpy(out->point, points, sizeof points);
}

int stadium_env_scene_point(float* x, float* z) {
  *x = 0.0f;
  *z = 0.0f;
  // A zero switch byte returns 0 with the point left at the origin; otherwise the result is that
  // of wall_bounds_point.
  if (byte_at(kScenePoint) == 0) return 0;
  return wall_bounds_point(x, z);
}

void stadium_light_colours(LightColour* ambient, LightColour* sun) {
  // White light is tested first, so it overrides the weather choice.
  if (stadium_env_white_light()) {
    *ambient = {153, 153, 153, 255};
    *sun = {255, 255, 255, 255};
  } else if (g_stadium_select.weather) {
    *ambient = {103, 102, 117, 255};
    *sun = {88, 89, 74, 255};
  } else {
    *ambient = {116, 115, 131, 255};
    *sun = {254, 255, 240, 255};
  }
}

void fx_setup_cloth_light() {
  ClothLight& c = g_cloth_light;
  c.display_shown[0] = static_cast<std::uint8_t>(display_shown(0));
  c.display_shown[1] = static_cast<std::uint8_t>(display_shown(1));
  const float up[3] = {0.0f, 1.0f, 0.0f}, down[3] = {0.0f, -1.0f, 0.0f};
  std::memcpy(c.corner_direction, up, sizeof up);
  std::memcpy(c.cloth_direction, down, sizeof down);
  // The cloth colours stay on the 0..255 scale, unlike the corner factors below, which are divided
  // down to 0..1 (153 becomes 0.6).
  const float ambient[4] = {139.2f, 139.2f, 139.2f, 255.0f}, diffuse[4] = {207.0f, 207.0f, 207.0f, 255.0f};
  std::memcpy(c.cloth_ambient, ambient, sizeof ambient);
  std::memcpy(c.cloth_diffuse, diffuse, sizeof diffuse);
  LightColour a, s;
  stadium_light_colours(&a, &s);
  const LightColour* colours[2] = {&a, &s};
  float* factors[2] = {c.corner_ambient, c.corner_sun};
  for (int i = 0; i < 2; ++i) {
    factors[i][0] = colours[i]->r / 255.0f;
    factors[i][1] = colours[i]->g / 255.0f;
    factors[i][2] = colours[i]->b / 255.0f;
    factors[i][3] = colours[i]->a / 255.0f;
  }
}

void shade_vertex_colour(const float ambient[3], const float diffuse[3], std::uint8_t out[4], float d, float k) {
  out[3] = 255;
  for (int i = 0; i < 3; ++i) {
    // A negative d means the normal points against the light direction, and only then is diffuse
    // added. With k 1, ambient 139.2 and diffuse 207, d = -0.5 gives 242.7, stored as 242, and d =
    // -1 gives 346.2, clamped to 255. The other branch does not clamp, so k times ambient has to
    // lie within 0..255 there.
    if (d < 0.0f) {
      const int v = static_cast<int>(k * (ambient[i] + (-d) * diffuse[i]));
      out[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    } else {
      // The lit side keeps the ambient alone, truncated.
      out[i] = static_cast<std::uint8_t>(static_cast<int>(k * ambient[i]));
    }
  }
}

// Cross product of (p - q) and (r - p), not normalised, so its length is twice the triangle's
// area. With p at the origin, q = (1, 0, 0) and r = (0, 0, 1) it gives (0, 1, 0); swapping q and r
// turns it round.
void triangle_normal(const float p[3], float out[3], const float r[3], const float q[3]) {
  const float a[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  const float b[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void reset_cloth_light() {
  g_cloth_light = ClothLight{};
}
