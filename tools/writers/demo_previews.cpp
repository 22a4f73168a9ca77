// The preview pictures are drawn by casting one ray per sample through a
// small stadium made of planes: the ground with the pitch's mown stripes and
// white markings (at the match core's dimensions), two goals, four stands
// sloping up from the pitch's surround with a crowd on their rows, a back
// wall, a roof band and, at night, four floodlights. A marking is never
// thinner than a pixel, so distant lines stay visible; every pixel is the
// mean of 2 x 2 samples.
#include "writers/demo_previews.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "frontend/option_list.h"
#include "match/core/pitch.h"
#include "platform/math_constants.h"
#include "writers/font_writer.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 unit(V3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }

using Rgb = std::array<float, 3>;
Rgb mix(const Rgb& a, const Rgb& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// The pitch in metres (x along, z across, y up).
constexpr float kMetre = kPitchUnitsPerMetre;
constexpr float kHalfLength = kGoalLineX / kMetre, kHalfWidth = kTouchLineZ / kMetre;
constexpr float kBoxX = kBoxLineX / kMetre, kBoxZ = kBoxHalfWidth / kMetre;
constexpr float kAreaX = kGoalAreaLineX / kMetre, kAreaZ = kGoalAreaHalfWidth / kMetre;
constexpr float kSpotX = kPenaltySpotX / kMetre, kCircle = kCentreCircleRadius / kMetre;
constexpr float kPostZm = kPostZ / kMetre, kBarY = -kCrossbarHeight / kMetre;
// The grass around the lines up to the stands.
constexpr float kSurroundX = kHalfLength + 7.0f, kSurroundZ = kHalfWidth + 5.0f;

struct Look {
  float stand_depth = 30;  // metres from the surround to the back wall
  float slope = 0.62f;     // rise per metre of the stands
  bool roof = true;
  bool night = false;
  Rgb crowd_a{0.75f, 0.12f, 0.12f}, crowd_b{0.95f, 0.95f, 0.95f}, seats{0.25f, 0.3f, 0.45f};
};

struct Camera {
  V3 eye, target;
  float fov_degrees;
};

float hash01(int a, int b, int c) {
  std::uint32_t h = static_cast<std::uint32_t>(a) * 73856093u ^ static_cast<std::uint32_t>(b) * 19349663u ^
                    static_cast<std::uint32_t>(c) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffff) / 65535.0f;
}

float segment_distance(float px, float pz, float ax, float az, float bx, float bz) {
  const float dx = bx - ax, dz = bz - az;
  const float t = std::clamp(((px - ax) * dx + (pz - az) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
  return std::hypot(px - ax - t * dx, pz - az - t * dz);
}

// Distance from a ground point to the nearest white marking.
float marking_distance(float x, float z) {
  const float ax = std::fabs(x), az = std::fabs(z);
  float d = std::min({std::fabs(az - kHalfWidth) + std::max(0.0f, ax - kHalfLength),
                      std::fabs(ax - kHalfLength) + std::max(0.0f, az - kHalfWidth), std::fabs(x) + std::max(0.0f, az - kHalfWidth)});
  d = std::min(d, std::fabs(std::hypot(x, z) - kCircle));
  d = std::min({d, segment_distance(ax, az, kBoxX, 0, kBoxX, kBoxZ), segment_distance(ax, az, kBoxX, kBoxZ, kHalfLength, kBoxZ),
                segment_distance(ax, az, kAreaX, 0, kAreaX, kAreaZ), segment_distance(ax, az, kAreaX, kAreaZ, kHalfLength, kAreaZ)});
  // The spots, as small discs.
  d = std::min({d, std::hypot(x, z) - 0.15f, std::hypot(ax - kSpotX, z) - 0.15f});
  return d;
}

Rgb ground_colour(float x, float z, float line_width) {
  if (std::fabs(x) > kSurroundX + 4 || std::fabs(z) > kSurroundZ + 4) return {0.32f, 0.3f, 0.28f};
  const int band = static_cast<int>(std::floor((x + kHalfLength) / (kHalfLength / 8.0f)));
  Rgb grass = band % 2 ? Rgb{0.16f, 0.48f, 0.2f} : Rgb{0.2f, 0.56f, 0.24f};
  if (std::fabs(x) > kHalfLength || std::fabs(z) > kHalfWidth) grass = {0.15f, 0.42f, 0.18f};
  const float d = marking_distance(x, z);
  const float cover = std::clamp(line_width - d, 0.0f, 1.0f / 1.0f);
  return mix(grass, {0.95f, 0.95f, 0.95f}, std::min(1.0f, cover / std::max(line_width * 0.5f, 1e-3f)));
}

// The nearest hit of a ray with a goal frame (posts and crossbar as lines
// at least a pixel thick); the distance along the ray, or a negative value.
float goal_hit(V3 o, V3 d, float pixel_angle) {
  const auto thickness = [pixel_angle](float t) { return std::max(0.07f, 0.7f * pixel_angle * t); };
  float best = -1;
  auto take = [&best](float t) {
    if (t > 0 && (best < 0 || t < best)) best = t;
  };
  for (float gx : {-kHalfLength, kHalfLength}) {
    for (float pz : {-kPostZm, kPostZm}) {
      // A vertical post: closest approach in the ground plane.
      const float a = d.x * d.x + d.z * d.z;
      if (a < 1e-8f) continue;
      const float t = ((gx - o.x) * d.x + (pz - o.z) * d.z) / a;
      const V3 p = o + d * t;
      if (std::hypot(p.x - gx, p.z - pz) < thickness(t) && p.y >= 0 && p.y <= kBarY) take(t);
    }
    // The crossbar: closest approach in the x-y plane.
    const float a = d.x * d.x + d.y * d.y;
    if (a < 1e-8f) continue;
    const float t = ((gx - o.x) * d.x + (kBarY - o.y) * d.y) / a;
    const V3 p = o + d * t;
    if (std::hypot(p.x - gx, p.y - kBarY) < thickness(t) && std::fabs(p.z) <= kPostZm) take(t);
  }
  return best;
}

// How far a point lies outside the surround (the larger of the two axes),
// and along which axis.
float outside(V3 p, bool* along_x) {
  const float ex = std::fabs(p.x) - kSurroundX, ez = std::fabs(p.z) - kSurroundZ;
  *along_x = ex > ez;
  return std::max(ex, ez);
}

Rgb sky(const Look& look, V3 d) {
  const float up = std::clamp(d.y, 0.0f, 1.0f);
  if (look.night) return mix({0.1f, 0.12f, 0.2f}, {0.02f, 0.03f, 0.08f}, std::sqrt(up));
  return mix({0.82f, 0.88f, 0.95f}, {0.35f, 0.55f, 0.9f}, std::sqrt(up));
}

// The colour seen along one ray.
Rgb trace(const Look& look, V3 o, V3 d, float pixel_angle) {
  const float back = look.stand_depth, top = back * look.slope;
  const float wall_top = top + 4.0f, roof_y = top + 2.0f;
  float best = 1e9f;
  Rgb colour = sky(look, d);
  auto consider = [&best](float t) { return t > 0.01f && t < best; };
  // The ground inside the surround.
  if (d.y < 0) {
    const float t = -o.y / d.y;
    const V3 p = o + d * t;
    bool ax = false;
    if (consider(t) && outside(p, &ax) <= 0) {
      best = t;
      colour = ground_colour(p.x, p.z, std::max(0.06f, t * pixel_angle * 0.8f));
    }
  }
  // The four stands: planes rising from the surround, y = slope * (q - q0).
  for (int axis = 0; axis < 2; ++axis)
    for (float s : {-1.0f, 1.0f}) {
      const float q0 = axis == 0 ? kSurroundX : kSurroundZ;
      const float dq = (axis == 0 ? d.x : d.z) * s, oq = (axis == 0 ? o.x : o.z) * s;
      const float denom = d.y - look.slope * dq;
      if (std::fabs(denom) < 1e-6f) continue;
      const float t = (look.slope * (oq - q0) - o.y) / denom;
      if (!consider(t)) continue;
      const V3 p = o + d * t;
      bool along_x = false;
      const float e = outside(p, &along_x);
      if (e <= 0 || e > back || along_x != (axis == 0)) continue;
      best = t;
      // Rows of seats, every 0.8 m up the stand; a seat every 0.6 m along.
      const int row = static_cast<int>(std::floor(e / 0.8f));
      const int seat = static_cast<int>(std::floor((axis == 0 ? p.z : p.x) / 0.6f));
      const float h = hash01(row, seat, axis * 2 + (s > 0));
      colour = h < 0.22f ? look.seats : h < 0.62f ? look.crowd_a : h < 0.9f ? look.crowd_b : Rgb{0.2f, 0.17f, 0.15f};
      if (row % 12 == 11) colour = {0.55f, 0.55f, 0.58f};  // a gangway
    }
  // The back walls and the roof band over the upper rows.
  for (int axis = 0; axis < 2; ++axis)
    for (float s : {-1.0f, 1.0f}) {
      const float q = (axis == 0 ? kSurroundX : kSurroundZ) + back;
      const float dq = (axis == 0 ? d.x : d.z) * s, oq = (axis == 0 ? o.x : o.z) * s;
      if (std::fabs(dq) < 1e-6f) continue;
      const float t = (q - oq) / dq;
      if (!consider(t)) continue;
      const V3 p = o + d * t;
      bool along_x = false;
      if (p.y < 0 || p.y > wall_top || outside(p, &along_x) > back + 0.01f) continue;
      best = t;
      colour = {0.28f, 0.29f, 0.33f};
    }
  if (look.roof && std::fabs(d.y) > 1e-6f) {
    const float t = (roof_y - o.y) / d.y;
    const V3 p = o + d * t;
    bool along_x = false;
    const float e = outside(p, &along_x);
    if (consider(t) && e > back * 0.55f && e <= back) {
      best = t;
      colour = o.y > roof_y ? Rgb{0.72f, 0.74f, 0.78f} : Rgb{0.12f, 0.12f, 0.14f};
    }
  }
  const float g = goal_hit(o, d, pixel_angle);
  if (g > 0 && g < best) {
    best = g;
    colour = {0.97f, 0.97f, 0.97f};
  }
  // The floodlights at night, glowing over everything.
  if (look.night)
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        const V3 lamp{sx * (kSurroundX + back * 0.8f), top + 14.0f, sz * (kSurroundZ + back * 0.8f)};
        const V3 to = lamp - o;
        const float along = dot(to, d);
        if (along <= 0 || along > best) continue;
        const float miss = std::sqrt(std::max(0.0f, dot(to, to) - along * along)) / (along * pixel_angle);
        const float glow = std::clamp(1.6f - miss / 6.0f, 0.0f, 1.0f);
        colour = mix(colour, {1.0f, 0.98f, 0.85f}, glow);
      }
  // A little haze with distance.
  if (best < 1e8f) colour = mix(colour, sky(look, {0, 0.05f, 0}), std::clamp(best / 900.0f, 0.0f, 0.35f));
  return colour;
}

PackImageSpec render(std::uint32_t number, const std::string& name, const Look& look, const Camera& cam) {
  const V3 forward = unit(cam.target - cam.eye);
  const V3 right = unit(cross(forward, {0, 1, 0}));
  const V3 up = cross(right, forward);
  const float half = std::tan(cam.fov_degrees * kPi / 360.0f);
  const float aspect = static_cast<float>(kPreviewWidth) / kPreviewHeight;
  const float pixel_angle = 2.0f * half / kPreviewHeight;
  PackImageSpec spec;
  spec.name = name;
  spec.image.type = 4;
  spec.image.width = kPreviewWidth;
  spec.image.height = kPreviewHeight;
  spec.image.number = number;
  spec.image.with_palette = false;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kPreviewWidth) * kPreviewHeight * 4);
  for (int y = 0; y < kPreviewHeight; ++y)
    for (int x = 0; x < kPreviewWidth; ++x) {
      Rgb sum{0, 0, 0};
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
          const float u = (2.0f * (static_cast<float>(x) + 0.25f + 0.5f * sx) / kPreviewWidth - 1.0f) * half * aspect;
          const float v = (1.0f - 2.0f * (static_cast<float>(y) + 0.25f + 0.5f * sy) / kPreviewHeight) * half;
          const Rgb c = trace(look, cam.eye, unit(forward + right * u + up * v), pixel_angle);
          for (int k = 0; k < 3; ++k) sum[k] += c[k] * 0.25f;
        }
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kPreviewWidth + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::lround(std::clamp(sum[k], 0.0f, 1.0f) * 255.0f));
      p[3] = 128;
    }
  spec.image.levels.push_back(std::move(px));
  return spec;
}

// A large question mark with a shadow over the picture: the random choice.
void mark_random(PackImageSpec& spec) {
  const TextCoverage t = render_text_coverage("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 96, "?");
  std::vector<std::uint8_t>& px = spec.image.levels[0];
  for (std::size_t i = 0; i < px.size(); i += 4)
    for (int k = 0; k < 3; ++k) px[i + k] = static_cast<std::uint8_t>(px[i + k] / 2);
  const int x0 = (kPreviewWidth - t.width) / 2, y0 = (kPreviewHeight - t.height) / 2;
  for (int pass = 0; pass < 2; ++pass) {
    const int off = pass == 0 ? 4 : 0;
    const int value = pass == 0 ? 0 : 255;
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x) {
        const int tx = x0 + x + off, ty = y0 + y + off;
        if (tx < 0 || ty < 0 || tx >= kPreviewWidth || ty >= kPreviewHeight) continue;
        const float a = t.pixels[static_cast<std::size_t>(y) * t.width + x] / 255.0f;
        std::uint8_t* p = &px[(static_cast<std::size_t>(ty) * kPreviewWidth + tx) * 4];
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::lround(p[k] + (value - p[k]) * a));
      }
  }
}

// Stand colours of the stadiums: a club's two colours and its seats.
constexpr Rgb kCrowdColours[8][2] = {
    {Rgb{0.78f, 0.1f, 0.12f}, Rgb{0.95f, 0.95f, 0.95f}}, {Rgb{0.1f, 0.25f, 0.7f}, Rgb{0.95f, 0.95f, 0.95f}},
    {Rgb{0.95f, 0.8f, 0.1f}, Rgb{0.1f, 0.3f, 0.15f}},    {Rgb{0.1f, 0.1f, 0.1f}, Rgb{0.9f, 0.9f, 0.9f}},
    {Rgb{0.55f, 0.1f, 0.35f}, Rgb{0.3f, 0.6f, 0.95f}},   {Rgb{0.95f, 0.5f, 0.1f}, Rgb{0.15f, 0.15f, 0.2f}},
    {Rgb{0.1f, 0.55f, 0.3f}, Rgb{0.95f, 0.95f, 0.95f}},  {Rgb{0.3f, 0.6f, 0.9f}, Rgb{0.95f, 0.95f, 0.95f}}};
constexpr Rgb kSeatColours[4] = {{0.2f, 0.25f, 0.55f}, {0.55f, 0.15f, 0.15f}, {0.5f, 0.5f, 0.5f}, {0.15f, 0.4f, 0.25f}};

}  // namespace

std::vector<PackImageSpec> demo_camera_preview_pictures() {
  // The cameras of the camera row, in its value order: wide, broadcast,
  // tele, high, low, dynamic, player, goal; then the random choice.
  // Positions are taken from the surround's edge, in front of the stands'
  // surface (which rises 0.62 m a metre).
  const float w = kSurroundZ;
  const Camera kCameras[kCameraPreviews] = {
      {{0, 30, -w - 22}, {0, 0, 0}, 58},
      {{0, 16, -w - 14}, {0, 0, -4}, 36},
      {{0, 16, -w - 14}, {-22, 0, 2}, 15},
      {{0, 95, -w - 18}, {0, 0, 2}, 46},
      {{0, 2.2f, -kHalfWidth - 3}, {0, 3.0f, 0}, 56},
      {{-kHalfLength - 16, 22, -w - 12}, {0, 0, 0}, 48},
      {{-12, 3.2f, 4}, {30, 0, 0}, 62},
      {{-kHalfLength - 9, 3.5f, 0}, {0, 0, 0}, 62},
      {{0, 16, -w - 14}, {0, 0, -4}, 36},
  };
  static const char* const kNames[kCameraPreviews] = {"camera_wide", "camera_broadcast", "camera_tele",
                                                      "camera_high", "camera_low",       "camera_dynamic",
                                                      "camera_player", "camera_goal",    "camera_random"};
  std::vector<PackImageSpec> out;
  const Look look;
  for (int i = 0; i < kCameraPreviews; ++i) {
    out.push_back(render(kCameraPreviewFirst + static_cast<std::uint32_t>(i), kNames[i], look, kCameras[i]));
    if (i == kCameraPreviews - 1) mark_random(out.back());
  }
  return out;
}

PackImageSpec demo_stadium_picture(int row) {
  row = std::clamp(row, 0, kStadiumTableRows - 1);
  const StadiumRow& s = kStadiumTable[row];
  Look look;
  // Bigger grounds have deeper stands; a stadium without a capacity has a
  // small one.
  const float capacity = s.capacity ? static_cast<float>(s.capacity) : 20000.0f;
  look.stand_depth = std::clamp(8.0f + capacity / 3500.0f, 10.0f, 40.0f);
  look.roof = hash01(row, 1, 7) < 0.6f;
  look.night = row % 5 == 3;
  const int palette = static_cast<int>(hash01(row, 2, 9) * 8.0f) % 8;
  look.crowd_a = kCrowdColours[palette][0];
  look.crowd_b = kCrowdColours[palette][1];
  look.seats = kSeatColours[row % 4];
  // From high in the main stand, a little off the halfway line.
  const float side = row % 2 ? 1.0f : -1.0f;
  // In front of the roof band, which begins half-way up the stands.
  const float back = look.stand_depth * 0.5f;
  const Camera cam{{side * 20.0f, back * look.slope + 8.0f, -kSurroundZ - back}, {side * 4.0f, 0, 4.0f}, 64};
  const std::string name = "stadium_" + std::to_string(s.picture);
  PackImageSpec p = render(s.picture, name, look, cam);
  if (row == kRandomStadiumRow) mark_random(p);
  return p;
}

std::vector<std::uint8_t> demo_stadium_picture_pack(const DemoContext&) {
  std::vector<PackImageSpec> images;
  for (int row = 0; row < kStadiumTableRows; ++row) images.push_back(demo_stadium_picture(row));
  return write_packed_block(write_texture_pack(images), 1);
}

}  // namespace writers
