// Writer for model data blocks (magic 0x20040520) and their byte-coded
// display lists.
//
// A model is described by a MeshDataSpec: node table, materials, texture
// ids, vertex blocks (with optional shape targets), the index data in strip
// form, the display list, the bounding volume and the sub-part count. The
// display list and the index data are built together by DisplayListWriter,
// which appends every draw command's indices in command order (the strip
// form the model device data expects) and counts each strip's
// non-degenerate triangles for the list form.
//
// Vertices are packed by pack_vertices in the register order of the
// generated vertex shaders: position, blend weights (when the weights stream
// is on), bone indices (when bones per vertex is non-zero), normal, tangent,
// vertex colour, texture coordinates. Four-byte colour-type fields are stored
// in D3DCOLOR byte order (B, G, R, A in memory for x, y, z, w).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace writers {

constexpr std::uint32_t kMeshMagic = 0x20040520u;

struct MeshNodeSpec {
  float rotation[3] = {0, 0, 0};
  float translation[3] = {0, 0, 0};
};

struct MeshMaterialSpec {
  std::uint8_t kind = 1;
  std::uint8_t environment_plus_one = 1;  // 1 = no environment blend
  std::uint8_t ambient[4] = {255, 255, 255, 255};
  std::uint8_t diffuse[4] = {255, 255, 255, 255};
  std::uint8_t specular[3] = {0, 0, 0};
  float specular_power = 0.0f;
};

struct MeshShapeTargetSpec {
  std::uint16_t channel = 0;
  std::vector<std::uint16_t> indices;  // empty: dense over the whole block
  std::vector<float> deltas;           // 3 floats per affected vertex
};

struct MeshVertexBlockSpec {
  std::uint8_t stride = 0;
  std::uint8_t bones_per_vertex = 0;
  std::uint16_t vertex_count = 0;
  std::vector<std::uint8_t> vertices;  // vertex_count x stride bytes
  std::vector<MeshShapeTargetSpec> targets;
};

struct MeshBoundsSpec {
  std::uint8_t kind = 0;  // 0 box, 1 sphere, 3 point list, others: never culled
  float box[6] = {-1, -1, -1, 1, 1, 1};
  float sphere[4] = {0, 0, 0, 1};  // centre, radius
  std::vector<std::array<float, 4>> points;
};

struct MeshDataSpec {
  std::vector<MeshNodeSpec> nodes;
  // The parent table after the node records (one per node, -1 none); not
  // written when empty.
  std::vector<std::int16_t> parents;
  std::vector<MeshMaterialSpec> materials;
  std::vector<std::uint16_t> texture_ids;  // ascending
  std::vector<MeshVertexBlockSpec> vertex_blocks;
  std::vector<std::uint16_t> indices;      // strip form, display-list order
  std::vector<std::uint8_t> display_list;
  std::uint16_t shape_channels = 0;
  MeshBoundsSpec bounds;
  std::uint16_t sub_parts = 0;
  std::uint32_t key = 0;
};

// Header offsets of the stored block.
struct MeshDataOffsets {
  std::uint32_t nodes, materials, textures, vertex_blocks, indices, display_list, shape_count, bounds, sub_parts;
};

std::vector<std::uint8_t> write_mesh_data(const MeshDataSpec& spec, MeshDataOffsets* offsets = nullptr);

// Display-list opcodes.
enum DisplayOp : std::uint8_t {
  kOpEnd = 0, kOpMaterial = 1, kOpTexture = 2, kOpBones = 3, kOpCallback = 4, kOpCullBox = 5, kOpSkip20 = 6,
  kOpStrip = 7, kOpList = 8, kOpFan = 9, kOpPart = 10, kOpTexture2 = 11, kOpTexture2Off = 12, kOpFilter = 13,
  kOpLodBias = 14, kOpNop = 15, kOpFilter2 = 16, kOpCull = 17, kOpNop2 = 18,
};

// Draw-flag bits of the draw commands.
constexpr std::uint8_t kDrawNormals = 0x01;
constexpr std::uint8_t kDrawColour = 0x02;
constexpr std::uint8_t draw_tex_sets(int n) { return static_cast<std::uint8_t>((n & 3) << 2); }
constexpr std::uint8_t kDrawTangent = 0x10;
constexpr std::uint8_t draw_bones(int n) { return static_cast<std::uint8_t>((n & 7) << 5); }

class DisplayListWriter {
 public:
  void material(std::uint16_t index);
  void texture(std::uint16_t slot);
  void bones(const std::vector<std::uint8_t>& nodes);
  void callback(std::uint16_t index, std::uint8_t flags = 0);
  void cull_box(const float min[3], const float max[3]);
  void skip20();
  // Draw commands; indices are appended to the index data.
  void strip(std::uint8_t flags, const std::vector<std::uint16_t>& indices, std::uint16_t low, std::uint16_t count);
  void list(std::uint8_t flags, const std::vector<std::uint16_t>& indices, std::uint16_t low, std::uint16_t count);
  void fan(std::uint8_t flags, const std::vector<std::uint16_t>& indices, std::uint16_t low, std::uint16_t count);
  void part(std::uint16_t index);
  void texture2(std::uint16_t slot);
  void texture2_off();
  void filter(std::uint8_t mode);
  void lod_bias(float bias);
  void nop();
  void cull(std::int8_t value);
  void end();
  // Raw bytes (malformed lists in tests).
  void raw(const std::vector<std::uint8_t>& bytes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  const std::vector<std::uint16_t>& indices() const { return indices_; }

 private:
  void word(std::uint8_t op, std::uint8_t b1, std::uint16_t value);
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint16_t> indices_;
};

// Number of triangles of a strip whose three indices all differ.
std::uint16_t strip_list_triangles(const std::vector<std::uint16_t>& strip);

struct MeshVertex {
  float position[3] = {0, 0, 0};
  std::uint8_t weights[4] = {255, 0, 0, 0};
  std::uint8_t bones[4] = {0, 0, 0, 0};
  float normal[3] = {0, 0, 1};
  float tangent[3] = {1, 0, 0};
  std::uint8_t colour[4] = {255, 255, 255, 255};  // R, G, B, A
  float uv[3][2] = {};
};

// The triangle list of a grid of vertices laid out ring by ring, each ring
// of segments + 1 vertices (the last repeats the first place with its own
// texture coordinate): two triangles per cell between ring r and r + 1.
std::vector<std::uint16_t> ring_grid_triangles(int rings, int segments);

// Stride of a vertex for the draw flags (weights stream: the vertex block
// declares more than one bone per vertex).
std::uint8_t vertex_stride(std::uint8_t flags, bool weights_stream);
std::vector<std::uint8_t> pack_vertices(std::uint8_t flags, bool weights_stream, const std::vector<MeshVertex>& v);

// Gives a spec its one skinned vertex block (two bones a vertex, the weights
// stream on) and the display list with its index data; the bounds become
// the box {min x, y, z, max x, y, z}.
void set_skinned_block(MeshDataSpec* spec, std::uint8_t flags, const std::vector<MeshVertex>& vertices,
                       const DisplayListWriter& list, const float box[6]);

}  // namespace writers
