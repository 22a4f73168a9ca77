/*
 * Builds a flat strip across the pitch at one x and draws it, with all of its state in
 * g_line_marker. Setting up fills in colour, kind and primitive count and rebuilds the vertex
 * table from the x already stored; building with a new x moves the line. The table holds
 * little-endian 32-bit words, which drawing decodes into vertices on each call. Drawing does not
 * test the active or task_off values, so that choice rests with the caller.
 */
#include "match/core/line_marker.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "graphics/data/prim_draw.h"
#include "match/core/pitch.h"
#include "platform/byte_order.h"


void reset_line_marker() { g_line_marker = LineMarker{}; }

void set_line_marker_colour(const std::uint8_t rgba[4]) { std::memcpy(g_line_marker.colour, rgba, 4); }

namespace {
constexpr int kLineMarkerSpace = 2;
constexpr int kVerticesPerRow = 2;
constexpr int kVertexBytes = 16;

float load_float(const std::uint8_t* p) { return std::bit_cast<float>(plat::load_u32_le(p)); }

void store_vertex(std::uint8_t* p, float x, float z) {
  plat::store_u32_le(p, std::bit_cast<std::uint32_t>(x));
  plat::store_u32_le(p + 4, std::bit_cast<std::uint32_t>(0.0f));
  plat::store_u32_le(p + 8, std::bit_cast<std::uint32_t>(z));
  plat::store_u32_le(p + 12, 0);
}
}  // namespace

void build_line_marker(float x) {
  g_line_marker.x = x;
  for (int b = 0; b < kLineMarkerRows; ++b) {
    std::uint8_t* row = g_line_marker.vertices + b * kLineMarkerRowBytes;
    // The rows start at -kTouchLineZ; the 99 steps to the last row span about 17458 units.
    const float z = static_cast<float>(b) * 176.34343f - kTouchLineZ;
    store_vertex(row, x - 15.0f, z);
    store_vertex(row + 16, x + 15.0f, z);
    // The last 16 bytes of a row are not part of the vertices: kept zero.
    std::memset(row + 32, 0, 16);
  }
}

void setup_line_marker(std::int32_t active) {
  g_line_marker.active = active;
  const std::uint8_t colour[4] = {200, 200, 0, 255};
  set_line_marker_colour(colour);
  g_line_marker.kind = kLineMarkerKind;
  g_line_marker.primitives = kLineMarkerPrimitives;
  build_line_marker(g_line_marker.x);
}

void set_line_marker_task_off(std::int32_t v) { g_line_marker.task_off = v; }
std::int32_t line_marker_task_off_value() { return g_line_marker.task_off; }
std::int32_t line_marker_active_value() { return g_line_marker.active; }

void draw_line_marker() {
  const LineMarker& m = g_line_marker;
  // The strip's vertices as the table holds them, row by row: two vertices
  // of x, height, z (the fourth word is not a coordinate).
  static PrimVertex strip[kLineMarkerRows * kVerticesPerRow];
  for (int b = 0; b < kLineMarkerRows; ++b) {
    for (int k = 0; k < kVerticesPerRow; ++k) {
      const std::uint8_t* v = m.vertices + b * kLineMarkerRowBytes + k * kVertexBytes;
      PrimVertex& out = strip[b * kVerticesPerRow + k];
      out = PrimVertex{};
      out.x = load_float(v);
      out.y = load_float(v + 4);
      out.z = load_float(v + 8);
    }
  }
  // A strip of n vertices makes n - 2 triangles, so 200 vertices give 198. The minimum keeps a
  // larger stored count from running past the strip.
  const int count = std::min<int>(m.primitives, kLineMarkerRows * kVerticesPerRow - 2);
  PrimObject o;
  o.flags = m.kind;
  o.count = static_cast<std::uint16_t>(count);
  o.red = m.colour[0], o.green = m.colour[1], o.blue = m.colour[2], o.alpha = m.colour[3];
  // The strip is static, so this pointer outlives the call, but the next draw overwrites the
  // vertices.
  o.vertices = strip;
  reset_prim_draw_state();
  prim_no_depth();
  set_prim_space(kLineMarkerSpace);
  apply_prim_draw_state();
  draw_prim_object(&o);
}
