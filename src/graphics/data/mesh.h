// Mesh data, runtime meshes and mesh drawers.
//
// A model block (`MeshData`) is turned into one `RuntimeMesh` per user:
// node matrices, texture references per slot, texture-slot UV transforms,
// sub-part visibility bytes and one drawer per vertex block. The heavy
// device data (index buffer, vertex buffers, materials, bind matrices) is
// made once per model key and shared through a reference-counted map
// (`mesh_shared_acquire` / `mesh_shared_release`).
//
// A block is checked once, when its device data is first made
// (mesh_data_check): a refused block is logged, gets no device data, and
// every runtime mesh built from it stays invisible, so it draws as nothing.
//
// Drawers are the display list's callback table: CALLBACK k runs drawer k,
// which binds vertex block k as stream 0 (rigid) or blends its shape
// targets first (morph). A morph drawer reads the weight of each target
// from the runtime mesh's shape values (one float per shape channel,
// indexed by the target's channel id).
//
// Typical use (the model-instance code):
//   RuntimeMesh mesh;
//   mesh_instance_build(block, &mesh);        // shares or makes device data
//   ... mesh.node_matrices[i] = animated node matrices; mesh.dirty = 1;
//   draw_model(block, &mesh, world);          // display_list.h
//   mesh_instance_destroy(block, &mesh);
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/renderer/model_data.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3dx8.h"

struct RuntimeMesh;
struct MeshShared;
struct ModelMaterial;

class MeshDrawer {
 public:
  virtual ~MeshDrawer() = default;
  virtual void draw(RuntimeMesh* mesh);
  virtual MeshDrawer* clone();
  // Gives up this user's copy (deletes clones; shared drawers stay).
  virtual void release();
};

class RigidMeshDrawer : public MeshDrawer {
 public:
  RigidMeshDrawer(const MeshData& block, std::uint32_t vertex_block);
  ~RigidMeshDrawer() override;
  void draw(RuntimeMesh* mesh) override;

  plat::Direct3DVertexBuffer8* buffer = nullptr;
  std::uint32_t stride = 0, vertex_count = 0, bones = 0;
};

class MorphMeshDrawer : public MeshDrawer {
 public:
  MorphMeshDrawer(const MeshData& block, std::uint32_t vertex_block, std::uint16_t channels);
  ~MorphMeshDrawer() override;
  void draw(RuntimeMesh* mesh) override;
  MeshDrawer* clone() override;
  void release() override;

  struct Target {
    std::uint16_t channel = 0;
    std::uint16_t count = 0;
    std::uint32_t index_at = 0, delta_at = 0;  // block offsets
    plat::Direct3DVertexBuffer8* buffer = nullptr;  // dense deltas (stream form)
  };
  MeshData block;
  std::uint32_t vertex_at = 0;  // block offset of the vertex data
  std::uint32_t stride = 0, vertex_count = 0, bones = 0;
  std::uint16_t channels = 0;
  plat::Direct3DVertexBuffer8* base = nullptr;
  plat::Direct3DVertexBuffer8* dynamic[2] = {nullptr, nullptr};
  int next_dynamic = 0;
  std::vector<Target>* targets = nullptr;  // shared by the clones
  bool is_clone = false;
  int last_streams = 0;
};

// Runtime copy of a model for one user. Reset: mesh_instance_build. A mesh
// destroyed while built gives its device data back (mesh_instance_destroy).
struct RuntimeMesh {
  RuntimeMesh() = default;
  RuntimeMesh(const RuntimeMesh&) = delete;
  RuntimeMesh& operator=(const RuntimeMesh&) = delete;
  ~RuntimeMesh();

  MeshData block;
  std::uint8_t flags = 0;  // bit 0 visible
  MeshShared* shared = nullptr;
  const plat::D3DXMATRIX* bind_matrices = nullptr;  // array A
  std::vector<plat::D3DXMATRIX> node_matrices;      // array B
  ModelMaterial* materials = nullptr;
  std::uint16_t material_count = 0;
  plat::Direct3DIndexBuffer8* index_buffer = nullptr;
  std::vector<MeshDrawer*> drawers;
  std::vector<std::uint8_t> entry_bytes;
  std::vector<float> shape_values;  // per shape channel: the morph weight
  std::vector<TextureRef> pixel_refs, palette_refs;
  std::uint16_t slot_count = 0;
  int texture_set = 0;
  std::vector<plat::D3DXMATRIX> uv_matrices;
  std::vector<std::uint8_t> slot_bits;
  std::vector<std::uint8_t> part_bytes_a, part_bytes_b;
  std::uint16_t part_count = 0;
  std::uint32_t key = 0;
  std::uint8_t dirty = 0;
};

// Shared device data by model key.
MeshShared* mesh_shared_acquire(const MeshData& block);
void mesh_shared_release(std::uint32_t key);
int mesh_shared_users(std::uint32_t key);

// Runtime meshes. Build returns 0 when the mesh is usable, 1 when the block
// was refused or unusable (the mesh then stays invisible).
int mesh_instance_build(const MeshData& block, RuntimeMesh* mesh);
void mesh_instance_release(RuntimeMesh* mesh, const MeshData& block);
void mesh_instance_destroy(const MeshData& block, RuntimeMesh* mesh);
void mesh_release_all();
int mesh_instance_count();

void mesh_texture_enable(const MeshData& block, RuntimeMesh* mesh, std::uint16_t texture_id, int on);
plat::D3DXMATRIX* mesh_texture_matrix(const MeshData& block, RuntimeMesh* mesh, std::uint16_t texture_id);
void mesh_set_texture(const MeshData& block, RuntimeMesh* mesh, std::uint16_t texture_id, std::uint32_t texture);
void mesh_set_pixel_texture(const MeshData& block, RuntimeMesh* mesh, std::uint16_t texture_id, std::uint32_t texture);
void mesh_set_palette_texture(const MeshData& block, RuntimeMesh* mesh, std::uint16_t texture_id,
                              std::uint32_t texture);
void mesh_set_part_visible(RuntimeMesh* mesh, int n, std::uint8_t value);
// Replaces vertex positions (stored in 1/16 units) in every vertex block of
// a writable block.
void mesh_replace_positions(std::uint8_t* block, std::uint32_t size, const std::int16_t (*from)[3],
                            const std::int16_t (*to)[3], int count);
// The mesh's node matrix array, marked dirty.
plat::D3DXMATRIX* mesh_node_matrices(RuntimeMesh* mesh);

// Walks the commands of a display list; the callback returns non-zero to
// stop (result 1). END gives 0, opcodes above 18 give 1. The walk never
// leaves the block (a command running past its end stops it with 1).
using DisplayListCallback = int (*)(const std::uint8_t* command, void* user);
int display_list_scan(const MeshData& block, DisplayListCallback callback, void* user);
// Size of the command at p (BONES sized by its count).
std::uint32_t display_command_size(const std::uint8_t* p);

// Models drawn at the nodes of a base model.
void draw_attach_base(const MeshData& block, RuntimeMesh* mesh, const plat::D3DXMATRIX& world);
void draw_at_attach_node(const MeshData& block, RuntimeMesh* mesh, int node);
void end_attach_draw();
