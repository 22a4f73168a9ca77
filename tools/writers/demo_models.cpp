/*
 * Builds the figure in one pass from options to a finished spec: the node chain first, then rings
 * of vertices weighted to it, then a single triangle strip and the display list that draws it.
 * Vertices are stored ring by ring from the bottom, and the strip's indices rely on that order.
 */
#include "writers/demo_models.h"

#include <algorithm>
#include <cmath>

#include "platform/math_constants.h"

namespace writers {

// Only the node count is clamped. Bands and segments must be at least 1, since both are divisors,
// and (bands + 1) x (segments + 1) must fit in 16 bits.
MeshDataSpec make_skinned_figure(const FigureOptions& o) {
  constexpr std::uint8_t kFlags = kDrawNormals | draw_tex_sets(1) | draw_bones(2);
  const int rings = o.bands + 1, nodes = std::clamp(o.nodes, 2, 19);
  MeshDataSpec spec;
  spec.key = o.key;
  spec.nodes.resize(static_cast<std::size_t>(nodes));
  // Node i stands at height i x step (y negative upward); its record holds
  // the move from model space into the node's space, the inverse of that.
  for (int i = 0; i < nodes; ++i) spec.nodes[i].translation[1] = o.height * i / (nodes - 1);
  MeshMaterialSpec m;
  m.kind = 1;
  m.diffuse[0] = 200;
  m.diffuse[1] = 40;
  m.diffuse[2] = 40;
  spec.materials.push_back(m);

  std::vector<MeshVertex> verts;
  for (int r = 0; r < rings; ++r) {
    float t = static_cast<float>(r) / static_cast<float>(rings - 1);
    float along = t * static_cast<float>(nodes - 1);
    // The top ring would start at the last node and have no upper neighbour, so it takes the last
    // pair with f = 1. With 10 nodes and 50 bands, ring 25 gives along 4.5: nodes 4 and 5, weights
    // 128 and 127.
    int lower = std::min(static_cast<int>(along), nodes - 2);
    float f = along - static_cast<float>(lower);
    // The seam vertex is stored twice, so that u runs to 1 instead of wrapping back to 0.
    for (int s = 0; s <= o.segments; ++s) {
      float a = kTwoPi * static_cast<float>(s) / static_cast<float>(o.segments);
      MeshVertex v;
      v.position[0] = o.radius * std::cos(a);
      v.position[1] = -o.height * t;
      v.position[2] = o.radius * std::sin(a);
      v.normal[0] = std::cos(a);
      v.normal[1] = 0.0f;
      v.normal[2] = std::sin(a);
      v.bones[0] = static_cast<std::uint8_t>(lower);
      v.bones[1] = static_cast<std::uint8_t>(lower + 1);
      v.weights[0] = static_cast<std::uint8_t>(std::lround(255.0f * (1.0f - f)));
      // Taken as the remainder, so rounding can't move the sum off 255.
      v.weights[1] = static_cast<std::uint8_t>(255 - v.weights[0]);
      v.uv[0][0] = static_cast<float>(s) / static_cast<float>(o.segments);
      v.uv[0][1] = t;
      verts.push_back(v);
    }
  }
  const int per_ring = o.segments + 1;
  // One strip over all bands, stitched by repeated indices (an even number
  // of degenerate triangles keeps the winding).
  std::vector<std::uint16_t> strip;
  for (int b = 0; b < o.bands; ++b) {
    if (b > 0) {
      // With 20 segments, band 0 ends 20, 41; then come 41, 21, and band 1 opens 21, 42.
      strip.push_back(strip.back());
      strip.push_back(static_cast<std::uint16_t>(b * per_ring));
    }
    for (int s = 0; s <= o.segments; ++s) {
      strip.push_back(static_cast<std::uint16_t>(b * per_ring + s));
      strip.push_back(static_cast<std::uint16_t>((b + 1) * per_ring + s));
    }
  }
  DisplayListWriter dl;
  std::vector<std::uint8_t> palette;
  // Identity palette: the bone numbers stored in the vertices are node numbers unchanged.
  for (int i = 0; i < nodes; ++i) palette.push_back(static_cast<std::uint8_t>(i));
  dl.cull(0);
  dl.bones(palette);
  dl.callback(0);
  dl.material(0);
  dl.strip(kFlags, strip, 0, static_cast<std::uint16_t>(verts.size()));
  dl.end();

  const float box[6] = {-o.radius, -o.height, -o.radius, o.radius, 0.0f, o.radius};
  set_skinned_block(&spec, kFlags, verts, dl, box);
  return spec;
}

}  // namespace writers
