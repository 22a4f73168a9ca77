/*
 * Turns float or packed points into fixed-point console words, and those words into device values.
 * The four point functions share one path: run_batch reads a point, scales and rotates it if
 * needed, adds the offset and hands it to project_one. The clip distances and depth coefficients
 * come from g_screen_2d, so update_depth_mapping has to run before points are projected. Each
 * batch restarts the depth extent, so get_depth_extent has to be called before the next batch.
 */
#include "ui2d/device_draw.h"

#include <cmath>

#include "graphics/device/screen_state.h"
#include "ui2d/draw_layers.h"

namespace {

// Projection state. Reset: set_2d_y_scale at start-up; the extent at the
// start of every batch.
struct ProjectionState {
  float y_scale = 1.0f;
  float extent_min = 0.0f, extent_max = 0.0f;
};
ProjectionState g_projection;

constexpr std::uint32_t kModeBytes[5] = {80, 160, 128, 208, 32};

// Starts inverted, minimum at the far distance and maximum at the near one, so the first clamped
// depth replaces both. An empty batch leaves them inverted.
void begin_extent() {
  g_projection.extent_min = static_cast<float>(g_screen_2d.far_distance);
  g_projection.extent_max = static_cast<float>(g_screen_2d.near_distance);
}

// Moves the origin to 2048 and keeps four fraction bits: x = 10.5 gives 2058.5 * 16 = 32936. Depth
// is clamped before it enters the extent, so the extent stays within the clip distances.
ConsoleVertex project_one(float x, float y, float depth) {
  const Screen2D& s = g_screen_2d;
  x += 2048.0f;
  y += 2048.0f;
  const float n = static_cast<float>(s.near_distance), f = static_cast<float>(s.far_distance);
  float d = depth;
  if (d > f) d = f;
  else if (d < n) d = n;
  if (d < g_projection.extent_min) g_projection.extent_min = d;
  if (d > g_projection.extent_max) g_projection.extent_max = d;
  // The clamped depth can be 0 when the near distance is 0, so the division is guarded.
  const float mapped = d != 0.0f ? s.depth_a + s.depth_b / d : s.depth_a;
  ConsoleVertex v;
  v.x = static_cast<std::int32_t>(x * 16.0f);
  v.y = static_cast<std::int32_t>(y * 16.0f);
  v.depth = static_cast<std::int32_t>(mapped);
  v.w = static_cast<std::int32_t>(d);
  return v;
}

bool needs_transform(const float* scale, const float* rotation) {
  const bool rotate = rotation && (rotation[0] != 0.0f || rotation[1] != 0.0f || rotation[2] != 0.0f);
  const bool scaled = scale && !(scale[0] == 1.0f && scale[1] == 1.0f);
  return rotate || scaled;
}

// Row-vector matrix RotX(ax) * RotY(ay) * RotZ(az), rows scaled by s.
void build_matrix(float m[4][4], const float* scale, const float* rotation) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
  if (rotation) {
    // Multiplies m by r on the right. The product goes through t because m is still being read
    // while the sums are formed.
    auto mul = [&](const float r[4][4]) {
      float t[4][4];
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          float sum = 0.0f;
          for (int k = 0; k < 4; ++k) sum += m[i][k] * r[k][j];
          t[i][j] = sum;
        }
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = t[i][j];
    };
    const float cx = std::cos(rotation[0]), sx = std::sin(rotation[0]);
    const float cy = std::cos(rotation[1]), sy = std::sin(rotation[1]);
    const float cz = std::cos(rotation[2]), sz = std::sin(rotation[2]);
    const float rx[4][4] = {{1, 0, 0, 0}, {0, cx, sx, 0}, {0, -sx, cx, 0}, {0, 0, 0, 1}};
    const float ry[4][4] = {{cy, 0, -sy, 0}, {0, 1, 0, 0}, {sy, 0, cy, 0}, {0, 0, 0, 1}};
    // Angles are in radians. At a quarter turn the point (1, 0) becomes (cz, sz) = (0, 1), so x
    // turns towards y.
    const float rz[4][4] = {{cz, sz, 0, 0}, {-sz, cz, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    mul(rx);
    mul(ry);
    mul(rz);
  }
  // Scaling the rows after the rotations are multiplied in means that a row vector is scaled first
  // and rotated second. The array must hold four floats, though scale[3] affects only the w
  // result, which projection ignores.
  if (scale)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m[i][j] *= scale[i];
}

// The read callback fills p with point i, which lets float and packed input share this loop. The
// offset is added after the matrix, so points turn about their own origin and not about the
// screen's. The y scale applies to the point and its offset together.
template <typename Read>
void run_batch(ConsoleVertex* out, const float* offset, const float* scale, const float* rotation,
               std::int32_t count, Read read) {
  static const float kZero[4] = {0, 0, 0, 0};
  if (!offset) offset = kZero;
  begin_extent();
  const bool full = needs_transform(scale, rotation);
  float m[4][4];
  if (full) build_matrix(m, scale, rotation);
  for (std::int32_t i = 0; i < count; ++i) {
    float p[4];
    read(i, p);
    if (full) {
      // Each output component needs all four inputs, so p is overwritten only once q is complete.
      float q[4];
      for (int j = 0; j < 4; ++j) q[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + p[3] * m[3][j];
      for (int j = 0; j < 4; ++j) p[j] = q[j];
    }
    out[i] = project_one(p[0] + offset[0], (p[1] + offset[1]) * g_projection.y_scale, p[2] + offset[2]);
  }
}

}  // namespace

std::uint32_t packet_size(int mode, int count, int textures) {
  // A mode outside 0 to 4 is sized as mode 0. Two elements of mode 1 with one texture take 2 * 160
  // + (288 + 32) + 48 = 688 bytes.
  const std::uint32_t bytes = (mode >= 0 && mode <= 4) ? kModeBytes[mode] : kModeBytes[0];
  const std::uint32_t t = static_cast<std::uint32_t>(textures);
  return static_cast<std::uint32_t>(count) * bytes + (t != 0 ? t * 288 + 32 : 16) + 48;
}

void project_points(ConsoleVertex* out, const float* in, const float* offset, std::int32_t count) {
  transform_points(out, in, offset, nullptr, nullptr, count);
}

void project_packed_points(ConsoleVertex* out, const std::int16_t* in, const float* offset, std::int32_t count) {
  transform_packed_points(out, in, offset, nullptr, nullptr, count);
}

void transform_points(ConsoleVertex* out, const float* in, const float* offset, const float* scale,
                      const float* rotation, std::int32_t count) {
  if (!out || !in) return;
  run_batch(out, offset, scale, rotation, count, [&](std::int32_t i, float p[4]) {
    for (int j = 0; j < 4; ++j) p[j] = in[4 * i + j];
  });
}

void transform_packed_points(ConsoleVertex* out, const std::int16_t* in, const float* offset, const float* scale,
                             const float* rotation, std::int32_t count) {
  if (!out || !in) return;
  run_batch(out, offset, scale, rotation, count, [&](std::int32_t i, float p[4]) {
    // Packed points are three shorts apart, with x and y in sixteenths (24 is 1.5) and depth in
    // whole units. The float form is four floats apart and brings its own w.
    p[0] = static_cast<float>(in[3 * i]) / 16.0f;
    p[1] = static_cast<float>(in[3 * i + 1]) / 16.0f;
    p[2] = static_cast<float>(in[3 * i + 2]);
    p[3] = 1.0f;
  });
}

void get_depth_extent(float out[2]) {
  out[0] = g_projection.extent_min;
  out[1] = g_projection.extent_max;
}

bool is_back_facing(const ConsoleVertex* p, int odd) {
  const float x0 = static_cast<float>(p[0].x), y0 = static_cast<float>(p[0].y);
  const float x1 = static_cast<float>(p[1].x), y1 = static_cast<float>(p[1].y);
  const float x2 = static_cast<float>(p[2].x), y2 = static_cast<float>(p[2].y);
  // Cross product of the edges between the first three points. For (0,0), (16,0), (0,16) it is
  // 256, which is front-facing when odd is 0. A nonzero odd reverses the test, as the winding
  // reverses along a triangle strip. A triangle of no area counts as back-facing only when odd is
  // set.
  const float cross = (x0 - x1) * (y1 - y2) - (y0 - y1) * (x1 - x2);
  return odd ? cross >= 0.0f : cross < 0.0f;
}

void set_2d_y_scale(float scale) { g_projection.y_scale = scale; }
float y_scale_2d() { return g_projection.y_scale; }

void offset_packed_uvs(float* out, const std::int16_t* in, const float* offset, std::int32_t count) {
  if (!out || !in) return;
  for (std::int32_t i = 0; i < count; ++i) {
    // Packed coordinates take 4096 as 1.0, so 2048 becomes 0.5 before the offset is added.
    out[2 * i] = static_cast<float>(in[2 * i]) / 4096.0f + (offset ? offset[0] : 0.0f);
    out[2 * i + 1] = static_cast<float>(in[2 * i + 1]) / 4096.0f + (offset ? offset[1] : 0.0f);
  }
}

void* open_draw_buffer(DrawContext* context, std::uint32_t) {
  if (context) context->buffer = context->cursor = context->end = nullptr;
  return nullptr;
}

void close_draw_buffer(DrawContext*) {}

float console_texel_to_coordinate(std::uint32_t texel, std::uint32_t size) {
  if (size == 0) return 0.0f;
  // Rounds to five decimals in integers: texel 2 of 3 gives (200000 + 1) / 3 = 66667, so 0.66667.
  // The product needs 64 bits, since texels above 42949 would overflow 32.
  const std::uint64_t n = static_cast<std::uint64_t>(texel) * 100000u;
  return static_cast<float>((n + size / 2) / size) / 100000.0f;
}

std::uint32_t d3d_colour(const std::uint8_t rgba[4]) {
  // Reorders RGBA bytes into one ARGB word: {255, 128, 0, 255} becomes 0xFFFF8000.
  return (static_cast<std::uint32_t>(rgba[3]) << 24) | (static_cast<std::uint32_t>(rgba[0]) << 16) |
         (static_cast<std::uint32_t>(rgba[1]) << 8) | rgba[2];
}

void console_vertex_position(const ConsoleVertex& c, float out[4]) {
  out[0] = console_x_to_screen(c.x);
  out[1] = console_y_to_screen(c.y);
  out[2] = console_depth_to_z(c.depth);
  out[3] = 1.0f;
}

void reset_projection_state() {
  g_projection = ProjectionState{};
}
