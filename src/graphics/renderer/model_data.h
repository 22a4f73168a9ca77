// Model data block queries and the one-time check of a model block.
//
// A model block (`MeshData`, magic 0x20040520) is addressed through a small
// view of its bytes and their length. The queries read header words and
// counts; each returns 0 (or the "absent" value) when what it reads lies
// outside the block, so they are safe on any bytes.
//
// `mesh_data_check` validates a block once, before any device data is made
// from it: every header offset and table inside the block, every vertex
// block and shape table inside the block, the index data inside the block,
// and the display list walked command by command: every command inside the
// block and ended by END (or an opcode above 18), BONES within the node
// count and the 19-bone constant range, material, texture slot, part and
// callback (vertex block) indices in range, every draw command's indices
// inside the index data, below the vertex count of the vertex block bound
// by the last CALLBACK and inside the command's own vertex range, strip
// triangle counts matching their strips, and the vertex layout of the draw
// flags no wider than the bound block's stride. Once a block has passed,
// the display-list interpreter and the device data code trust it.
#pragma once

#include <cstdint>
#include <string>

// A model data block: its bytes and their length.
struct MeshData {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
};

constexpr std::uint32_t kMeshDataMagic = 0x20040520u;
constexpr std::uint32_t kMeshHeaderBytes = 0x48;
// Header words (offsets of the tables) and the model key.
enum MeshHeaderWord : std::uint32_t {
  kMeshNodes = 0x04, kMeshMaterials = 0x08, kMeshTextures = 0x0c, kMeshVertexBlocks = 0x10, kMeshIndices = 0x14,
  kMeshDisplayList = 0x18, kMeshShapeCount = 0x1c, kMeshBounds = 0x20, kMeshSubParts = 0x24, kMeshKey = 0x44,
};
constexpr int kNodeRecordBytes = 24;
constexpr int kMaterialRecordBytes = 24;
// The bone palette lives in c0..c56: 19 bones of three registers.
constexpr int kMaxPaletteBones = 19;
constexpr std::uint8_t kMaxDisplayOpcode = 18;

int is_mesh_data(const MeshData& block);
std::uint16_t model_node_count(const MeshData& block);
std::uint16_t model_count_r(const MeshData& block);
std::uint16_t model_count_q(const MeshData& block);
std::uint16_t model_material_count(const MeshData& block);
std::uint16_t model_texture_count(const MeshData& block);
std::uint16_t model_vertex_block_count(const MeshData& block);
std::uint32_t model_key(const MeshData& block);
// Offset (from the block start) of the byte just after the node table; 0
// when the model has no nodes (the caller then reads the static "no node"
// record, model_no_node_record).
std::uint32_t model_after_nodes(const MeshData& block);
const std::uint8_t* model_no_node_record();
std::uint16_t model_texture_index(const MeshData& block, std::uint16_t key);
std::uint32_t model_runtime_size(const MeshData& block);
std::uint32_t mesh_shared_size(const MeshData& block);

// Header word at the offset (0 when outside the block).
std::uint32_t mesh_header_word(const MeshData& block, std::uint32_t at);
// u16 at a byte offset (0 when outside the block).
std::uint16_t mesh_u16(const MeshData& block, std::uint32_t at);

// True when the block is usable; otherwise false with the reason in *error.
bool mesh_data_check(const MeshData& block, std::string* error);

// Colour remap of a model block's materials: every material whose diffuse
// colour equals one of the `count` source triples (R, G, B) takes the
// matching target triple (clamped to 0..255). Returns the number of
// materials changed; a block whose material table lies outside it changes
// nothing.
int mesh_remap_colours(std::uint8_t* bytes, std::uint32_t size, const std::int16_t (*from)[3],
                       const std::int16_t (*to)[3], int count);
// Sets the model key of a block (copies made from one block take a key of
// their own so that they do not share device data); false outside the block.
bool mesh_set_key(std::uint8_t* bytes, std::uint32_t size, std::uint32_t key);
