// The stadium's shadow grid: how much of the light the stands and roofs
// take away at a ground point, as 30 x 30 cells of 2000 x 2000 pitch units
// over -30000..30000 in x and z. A cell is uniform or lists triangles whose
// corners carry shadow values (65535 = full shadow).
//
// Block (offsets from its start): u32 offsets of the cell table (900 cells
// of 8 bytes: i16 triangle count, u16 uniform value, u32 offset of the
// cell's i16 triangle indices), the triangle table (3 x i16 vertex indices)
// and the vertex table (i16 x, i16 z, u16 value). Every offset and index is
// checked when the block is read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "presentation/stadium_data.h"

constexpr int kShadowColumns = 30;
constexpr int kShadowCells = kShadowColumns * kShadowColumns;

struct ShadowCell {
  std::int16_t count = 0;
  std::uint16_t value = 0;
  std::vector<std::uint16_t> triangles;  // indices into the triangle table
};
struct ShadowVertex {
  std::int16_t x = 0, z = 0;
  std::uint16_t value = 0;
};
struct ShadowGrid {
  std::vector<ShadowCell> cells;  // kShadowCells when bound
  std::vector<std::array<std::uint16_t, 3>> triangles;
  std::vector<ShadowVertex> vertices;
};
bool read_shadow_grid(ByteSpan block, ShadowGrid* out, const char** error);
// An empty span unbinds (full light everywhere).
bool shadow_grid_bind(ByteSpan block, const char** error = nullptr);
float shadow_at_point(float x, float z);
float light_at_point(float x, float z);
