// The straight marker line across the pitch that the replay of an offside
// decision draws at the offside position: one strip primitive of 200
// vertices in a fixed vertex table.
#pragma once

#include <cstdint>

constexpr int kLineMarkerRows = 100;
constexpr int kLineMarkerRowBytes = 48;
constexpr std::uint8_t kLineMarkerKind = 67;
constexpr int kLineMarkerPrimitives = 198;

// Lifetime: per match (reset with the match state); rewritten by each
// replay of an offside decision.
struct LineMarker {
  std::uint8_t kind = kLineMarkerKind;
  std::uint16_t primitives = kLineMarkerPrimitives;
  std::uint8_t colour[4] = {200, 200, 0, 255};
  std::uint8_t vertices[kLineMarkerRows * kLineMarkerRowBytes] = {};
  float x = 0.0f;
  std::int32_t active = 0;
  std::int32_t task_off = 1;
  bool operator==(const LineMarker&) const = default;
};
extern LineMarker& g_line_marker;  // in g_match_state
void reset_line_marker();

void set_line_marker_colour(const std::uint8_t rgba[4]);
// Stores x and rewrites every row: two vertices (x - 15, 0, z) and
// (x + 15, 0, z) of four 32-bit words, then 16 zero bytes.
void build_line_marker(float x);
void setup_line_marker(std::int32_t active);
void set_line_marker_task_off(std::int32_t v);
std::int32_t line_marker_task_off_value();
std::int32_t line_marker_active_value();
// The drawing task (priority 10 while the marker is active): the strip in
// the marker's colour over the pitch, with no depth test, in primitive
// space 2.
void draw_line_marker();
