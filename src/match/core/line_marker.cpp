#include "match/core/line_marker.h"

#include <bit>
#include <cstring>

#include "match/core/pitch.h"
#include "platform/byte_order.h"


void reset_line_marker() { g_line_marker = LineMarker{}; }

void set_line_marker_colour(const std::uint8_t rgba[4]) { std::memcpy(g_line_marker.colour, rgba, 4); }

namespace {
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
