/*
 * Answers how much shadow falls on a ground point, from a square grid of cells read out of the
 * stadium data. Binding checks the indices that cells use and copies the tables, so lookups can
 * index them without further tests. A lookup finds the point's cell, then takes either the cell's
 * single value or an interpolation inside the first of its triangles that holds the point. With no
 * grid bound the shadow is 0 and the light is 1.
 */
#include "presentation/stadium_light.h"

#include <algorithm>
#include <cmath>

#include "platform/byte_reader.h"

namespace {

// Lifetime: from the stadium set-up to its tear-down.
ShadowGrid g_shadow_grid;

constexpr float kGridEdge = 30000.0f;
// The grid is 60000 units across, so this size makes 30 cells a side; it has to agree with
// kShadowColumns.
constexpr float kCellSize = 2000.0f;
constexpr float kFullShadow = 65535.0f;
// Caps both tables, vertices included, so the highest valid index is 65534 and fits 16 bits.
constexpr std::uint32_t kTriangleLimit = 65535;

struct Corner {
  float x, z, value;
};
Corner corner(std::uint16_t index) {
  const ShadowVertex& v = g_shadow_grid.vertices[index];
  return {static_cast<float>(v.x), static_cast<float>(v.z), v.value / kFullShadow};
}

// The sign of a cross product tells the side. A point on the edge counts as inside, so
// neighbouring triangles leave no gap between them. The corners must run in one order: (0,0),
// (1,0), (0,1) holds its inner points, while the reverse order would reject them.
bool outside_edge(const Corner& a, const Corner& b, float x, float z) {
  return (b.z - a.z) * (x - a.x) > (b.x - a.x) * (z - a.z);
}

float distance(float ax, float az, float bx, float bz) { return std::sqrt((bx - ax) * (bx - ax) + (bz - az) * (bz - az)); }

// The value inside triangle (a, b, c) at (x, z): along the ray from a
// through the point to the edge b-c.
float triangle_value(const Corner& a, const Corner& b, const Corner& c, float x, float z) {
  const float dx = x - a.x, dz = z - a.z;
  const float ex = c.x - b.x, ez = c.z - b.z;
  const float denominator = dx * ez - dz * ex;
  // At the corner itself there is no ray to follow.
  if (dx == 0.0f && dz == 0.0f) return a.value;
  // A ray parallel to the edge (degenerate triangle) keeps the corner's value.
  if (denominator == 0.0f) return a.value;
  // How many times the distance from a to the point the ray needs to reach line b-c. With a =
  // (0,0), b = (4,0), c = (0,4) and the point (1,1), s is 2 and the ray meets the edge at (2,2).
  // For corner values 0, 0 and 1 the edge gives 0.5 there, and the point, halfway along, 0.25.
  const float s = ((b.x - a.x) * ez - (b.z - a.z) * ex) / denominator;
  const float px = a.x + s * dx, pz = a.z + s * dz;
  const float edge = distance(b.x, b.z, c.x, c.z);
  const float ve = edge > 0.0f ? b.value + distance(px, pz, b.x, b.z) * (c.value - b.value) / edge : b.value;
  const float to_point = distance(a.x, a.z, x, z), to_edge = distance(a.x, a.z, px, pz);
  // Also covers a distance of zero to the edge, which would otherwise be the divisor below.
  if (to_point >= to_edge) return ve;
  return a.value + to_point * (ve - a.value) / to_edge;
}

}  // namespace

// On failure `out` is left empty, which lookups treat as no shadow; an empty block gives the same
// state but returns true.
bool read_shadow_grid(ByteSpan block, ShadowGrid* out, const char** error) {
  *out = ShadowGrid{};
  if (block.empty()) return true;
  plat::ByteReader r(block.data, block.size);
  bool ok = r.fits(0, 12) || r.fail("shadow grid without its offsets");
  if (ok) {
    const std::uint32_t cells = r.u32(0), triangles = r.u32(4), vertices = r.u32(8);
    ok = r.fits(cells, std::uint64_t{kShadowCells} * 8) || r.fail("shadow cells outside the block");
    // The triangle and vertex tables run to the end of the block; only the
    // entries the cells use have to exist.
    ok = ok && (r.fits(triangles, 0) || r.fail("shadow triangles outside the block"));
    ok = ok && (r.fits(vertices, 0) || r.fail("shadow vertices outside the block"));
    if (ok) {
      // Entries are 6 bytes, and a shorter remainder at the end is ignored.
      const std::uint32_t triangle_count = static_cast<std::uint32_t>(std::min<std::size_t>((r.size() - triangles) / 6, kTriangleLimit));
      const std::uint32_t vertex_count = static_cast<std::uint32_t>(std::min<std::size_t>((r.size() - vertices) / 6, kTriangleLimit));
      for (std::uint32_t i = 0; i < vertex_count; ++i)
        out->vertices.push_back({r.s16(vertices + 6 * i), r.s16(vertices + 6 * i + 2), r.u16(vertices + 6 * i + 4)});
      for (std::uint32_t i = 0; i < triangle_count; ++i) {
        std::array<std::uint16_t, 3> t{};
        for (std::uint32_t k = 0; k < 3; ++k) {
          // A negative index becomes 0xffff, which the cap on the vertex count keeps out of range,
          // so a cell naming such a triangle fails the check below.
          const std::int16_t v = r.s16(triangles + 6 * i + 2 * k);
          // Triangles past the used ones may be other bytes; they are
          // checked when a cell names them.
          t[k] = v < 0 ? 0xffff : static_cast<std::uint16_t>(v);
        }
        out->triangles.push_back(t);
      }
      out->cells.resize(kShadowCells);
      for (std::uint32_t c = 0; c < kShadowCells && ok; ++c) {
        ShadowCell& cell = out->cells[c];
        cell.count = r.s16(cells + 8 * c);
        cell.value = r.u16(cells + 8 * c + 2);
        // No list is read for these cells. A count of 0 makes the lookup use the cell's own value,
        // while a negative count leaves it with no triangles and a shadow of 0.
        if (cell.count <= 0) continue;
        const std::uint32_t list = r.u32(cells + 8 * c + 4);
        if (!r.fits(list, std::uint64_t(cell.count) * 2)) {
          ok = r.fail("shadow cell list outside the block");
          break;
        }
        for (int i = 0; i < cell.count && ok; ++i) {
          const std::int16_t t = r.s16(list + 2 * static_cast<std::uint32_t>(i));
          // Checked here because shadow_at_point indexes the triangles and their vertices without
          // testing.
          if (t < 0 || static_cast<std::uint32_t>(t) >= out->triangles.size()) {
            ok = r.fail("shadow triangle index out of range");
            break;
          }
          for (std::uint16_t v : out->triangles[static_cast<std::size_t>(t)])
            if (v >= out->vertices.size()) ok = r.fail("shadow vertex index out of range");
          cell.triangles.push_back(static_cast<std::uint16_t>(t));
        }
      }
    }
  }
  if (!ok) {
    *out = ShadowGrid{};
    if (error) *error = r.error();
  }
  return ok;
}

// Reads straight into the live grid, so a failed bind also loses the previous one.
bool shadow_grid_bind(ByteSpan block, const char** error) { return read_shadow_grid(block, &g_shadow_grid, error); }

float shadow_at_point(float x, float z) {
  if (g_shadow_grid.cells.empty()) return 0.0f;
  // Points on the border count as outside and get no shadow.
  if (x <= -kGridEdge || x >= kGridEdge || z <= -kGridEdge || z >= kGridEdge) return 0.0f;
  // x = -29000 falls in column 0 and x = 0 in column 15. The clamp catches a sum that rounds up to
  // the far edge, which would give a column past the last.
  const int column = std::clamp(static_cast<int>(std::floor((x + kGridEdge) / kCellSize)), 0, kShadowColumns - 1);
  const int row = std::clamp(static_cast<int>(std::floor((z + kGridEdge) / kCellSize)), 0, kShadowColumns - 1);
  const ShadowCell& cell = g_shadow_grid.cells[static_cast<std::size_t>(row * kShadowColumns + column)];
  float value = 0.0f;
  if (cell.count == 0) {
    value = cell.value / kFullShadow;
  } else {
    // The first triangle that holds the point decides, so list order matters where triangles
    // overlap or share an edge. If none holds it, the shadow stays 0.
    for (std::uint16_t t : cell.triangles) {
      const auto& tri = g_shadow_grid.triangles[t];
      const Corner a = corner(tri[0]), b = corner(tri[1]), c = corner(tri[2]);
      if (outside_edge(a, b, x, z) || outside_edge(b, c, x, z) || outside_edge(c, a, x, z)) continue;
      value = triangle_value(a, b, c, x, z);
      break;
    }
  }
  return std::min(value, 1.0f);
}

float light_at_point(float x, float z) { return 1.0f - shadow_at_point(x, z); }
