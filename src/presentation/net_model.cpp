/*
 * Builds a fixed goal net as rest positions plus node triples, and copies moved line vertices into
 * the goal-net records. Vertices are numbered back net first, then roof, then the two sides, and
 * the triples refer to them by index, so the index constants and the loops must agree. Triples are
 * appended in order, and a triple's place in the list tells which part of the net it belongs to.
 * The topology is built on the first request and shared afterwards.
 */
#include "presentation/net_model.h"

#include "match/core/neighbour_calls.h"
#include "presentation/goal_nets.h"

namespace {
constexpr int kBackColumns = 17;
constexpr int kBackRows = 7;
// The bases follow from the sizes: 17 * 7 = 119 back nodes, 17 * 4 = 68 roof nodes up to 187, then
// 6 * 4 = 24 for one side up to 211. A changed row or column count moves them.
constexpr int kRoofFirst = 119;
constexpr int kRoofRows = 4;
constexpr int kLeftFirst = 187;
constexpr int kRightFirst = 211;
constexpr int kBands = 6;
constexpr float kHalfWidth = 951.0f;
constexpr float kCrossbarX = 13440.0f;
constexpr float kRoofBackX = 13906.0f;
// Up is negative: y runs from -640 at the bar to 0 at the bottom row.
constexpr float kBarHeight = -640.0f;

float back_x(float y) { return (y + 272933.787f) / 19.586206f; }
float roof_y(float x) { return 0.15450644f * x - 2716.5666f; }

void set(NetTopology& t, int i, float x, float y, float z) {
  t.rest[i][0] = x;
  t.rest[i][1] = y;
  t.rest[i][2] = z;
}

void add(NetTopology& t, int a, int b, int c) {
  if (t.entry_count >= kNetTopologyEntries) return;
  t.entries[t.entry_count][0] = static_cast<std::uint16_t>(a);
  t.entries[t.entry_count][1] = static_cast<std::uint16_t>(b);
  t.entries[t.entry_count][2] = static_cast<std::uint16_t>(c);
  t.entry_count += 1;
}

int back(int c, int i) { return kBackRows * c + i; }
int roof(int c, int j) { return kRoofFirst + kRoofRows * c + j; }

// A side net's entries: for band b and node i, the node, the one above it
// (the roof's first row above the top band) and the next one along (the
// back net's column at the end of a band).
void side_entries(NetTopology& t, int first, int edge_column) {
  // Index 4 is past the side's own nodes and lands on the back net's edge column. 6 - b flips the
  // order, because bands count from the bottom and back rows from the top.
  auto lower = [&](int b, int i) { return i < 4 ? first + 4 * b + i : back(edge_column, 6 - b); };
  auto upper = [&](int b, int i) { return b + 1 < kBands ? first + 4 * (b + 1) + i : roof(edge_column, i); };
  for (int b = 0; b < kBands; ++b)
    for (int i = 0; i < 4; ++i) add(t, lower(b, i), upper(b, i), lower(b, i + 1));
}
}  // namespace

void build_net_topology(NetTopology& t) {
  t = NetTopology{};
  t.vertex_count = kNetMeshNodes;
  const float column_step = 2.0f * kHalfWidth / static_cast<float>(kBackColumns - 1);
  for (int c = 0; c < kBackColumns; ++c) {
    const float z = -kHalfWidth + column_step * static_cast<float>(c);
    for (int i = 0; i < kBackRows; ++i) {
      const float y = kBarHeight + static_cast<float>(i) * (-kBarHeight / (kBackRows - 1));
      set(t, back(c, i), back_x(y), y, z);
    }
    for (int j = 0; j < kRoofRows; ++j) {
      // Dividing by kRoofRows ends the rows one step short of kRoofBackX, at 13789.5; the back
      // net's top row closes the roof.
      const float x = kCrossbarX + static_cast<float>(j) * (kRoofBackX - kCrossbarX) / kRoofRows;
      set(t, roof(c, j), x, roof_y(x), z);
    }
  }
  for (int b = 0; b < kBands; ++b) {
    const float y = -static_cast<float>(b) * (-kBarHeight / kBands);
    for (int i = 0; i < 4; ++i) {
      const float x = kCrossbarX + static_cast<float>(i) * (back_x(y) - kCrossbarX) / 4.0f;
      set(t, kLeftFirst + 4 * b + i, x, y, -kHalfWidth);
      set(t, kRightFirst + 4 * b + i, x, y, kHalfWidth);
    }
  }
  // Entries 0..95: the back net, columns then rows.
  for (int c = 0; c < kBackColumns; ++c)
    for (int i = 0; i + 2 < kBackRows; i += 2) add(t, back(c, i), back(c, i + 1), back(c, i + 2));
  // The columns gave 17 * 3 = 51 triples, so 45 of the 96 remain: rows 0 to 4 take 8 each and row
  // 5 gets 5. The cap keeps the roof starting at entry 96.
  for (int i = 0; i < kBackRows - 1 && t.entry_count < 96; ++i)
    for (int c = 0; c + 2 < kBackColumns && t.entry_count < 96; c += 2) add(t, back(c, i), back(c + 1, i), back(c + 2, i));
  // Entries 96..159: the roof, joined to the back net's top row.
  for (int c = 0; c < kBackColumns; ++c) {
    add(t, roof(c, 0), roof(c, 1), roof(c, 2));
    add(t, roof(c, 2), roof(c, 3), back(c, 0));
  }
  for (int j = kRoofRows - 1; j >= 0 && t.entry_count < 160; --j)
    for (int c = 0; c + 2 < kBackColumns && t.entry_count < 160; c += 2) add(t, roof(c, j), roof(c + 1, j), roof(c + 2, j));
  // Entries 160..183 and 184..207: the side nets.
  side_entries(t, kLeftFirst, 0);
  side_entries(t, kRightFirst, kBackColumns - 1);
}

const NetTopology* net_model_topology() {
  static NetTopology topology;
  static bool built = false;
  if (!built) {
    build_net_topology(topology);
    built = true;
  }
  return &topology;
}

float net_model_profile(float) {
  note_neighbour_call("net_model_profile");
  return 0.0f;
}
int stadium_net_kind() {
  note_neighbour_call("stadium_net_kind");
  return 0;
}
void write_net_line_vertices(const float (*positions)[3], int count) {
  int n = 0;
  for (; n < count; ++n) {
    float* v = net_line_vertex(n);
    // The count set below then covers just the vertices that were written.
    if (!v) break;
    for (int k = 0; k < 3; ++k) v[k] = positions[n][k];
  }
  set_net_line_count(n);
}
