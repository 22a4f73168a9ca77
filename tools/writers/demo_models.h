// Generated models: a skinned figure (a lit cylinder of rings bent by a
// chain of nodes, two bones per vertex) written as a model block with its
// display list, for the benchmarks, the tests and the demo data.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/mesh_writer.h"

namespace writers {

struct FigureOptions {
  int segments = 20;    // vertices around each ring
  int bands = 50;       // ring-to-ring bands: 2 x segments x bands triangles
  int nodes = 10;       // the node chain from bottom to top (at most 19)
  float radius = 30.0f;
  float height = 180.0f;
  std::uint32_t key = 0x46494731;
};

MeshDataSpec make_skinned_figure(const FigureOptions& options);

}  // namespace writers
