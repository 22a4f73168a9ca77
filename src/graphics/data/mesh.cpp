/*
 * Turns a parsed model block into per-user meshes that a draw call can use, and keeps the registry
 * that decides when their device data is freed. Building a mesh takes one reference on the shared
 * entry for its model key, borrows pointers from it and clones its drawers; releasing undoes this
 * in reverse, drawers first, reference last. At draw time a drawer binds vertex streams and
 * weights, and a file-wide stream count lets the next drawer unbind what it does not use. The rest
 * edits the per-slot state, walks display lists within the block bounds, and draws models at the
 * nodes of a base mesh.
 */
#include "graphics/data/mesh.h"

#include <cstring>
#include <map>
#include <set>

#include "graphics/device/graphics_device.h"
#include "graphics/renderer/display_list.h"
#include "graphics/renderer/model_device_data.h"
#include "graphics/renderer/model_renderer.h"
#include "platform/byte_order.h"
#include "graphics/data/view_params.h"

using namespace plat;

namespace {

struct SharedEntry {
  MeshShared* shared = nullptr;
  int references = 0;
};

// Shared device data by model key and the meshes built. Reset: emptied by
// mesh_release_all (device shut-down).
struct MeshRegistry {
  std::map<std::uint32_t, SharedEntry> shared;
  // Raw addresses, so a mesh must be erased from here before it dies; the RuntimeMesh destructor
  // does this through mesh_instance_destroy.
  std::set<RuntimeMesh*> instances;
  // Attachments drawn at the nodes of a base model.
  D3DXMATRIX attach_world;
  // Borrowed from the base mesh's node_matrices vector. Rebuilding or destroying that mesh before
  // end_attach_draw would leave it dangling.
  D3DXMATRIX* attach_nodes = nullptr;
  std::size_t attach_count = 0;
};
MeshRegistry g_meshes;

float f32(const std::uint8_t* p) {
  std::uint32_t v = load_u32_le(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// The table opens with one word that is skipped, and each entry is an offset from the table
// itself, not from the block start. With the table at 0x100, block 2 reads the word at 0x10c; if
// that holds 0x40, the vertex block is at 0x140.
std::uint32_t vertex_block_at(const MeshData& b, std::uint32_t i) {
  std::uint32_t table = mesh_header_word(b, kMeshVertexBlocks);
  return table + load_u32_le(b.bytes + table + 4 + 4 * i);
}

std::uint32_t buffer_usage() { return g_renderer_caps.hardware_vertex_shaders ? 0 : D3DUSAGE_SOFTWAREPROCESSING; }

// Null data gives a zero-filled buffer. Returns null without a device, for zero bytes, or when
// creating or locking fails; otherwise the caller owns the one reference and must Release it.
Direct3DVertexBuffer8* make_vertex_buffer(const void* data, std::uint32_t bytes) {
  Direct3DDevice8* d = get_d3d_device();
  if (!d || bytes == 0) return nullptr;
  Direct3DVertexBuffer8* vb = nullptr;
  if (FAILED(d->CreateVertexBuffer(bytes, buffer_usage(), 0, D3DPOOL_MANAGED, &vb)) || !vb) return nullptr;
  std::uint8_t* p = nullptr;
  if (FAILED(vb->Lock(0, bytes, &p, 0)) || !p) {
    vb->Release();
    return nullptr;
  }
  if (data) std::memcpy(p, data, bytes);
  else std::memset(p, 0, bytes);
  vb->Unlock();
  return vb;
}

// Maps a texture id to its slot, or -1 when the id has no slot in this mesh; the texture setters
// below rely on that to ignore unknown ids.
int slot_of(const MeshData& b, RuntimeMesh* mesh, std::uint16_t id) {
  std::uint16_t slot = model_texture_index(b, id);
  return slot < mesh->slot_count ? slot : -1;
}

// Streams above stream 0 left bound by an earlier draw.
int g_bound_streams = 1;

// count includes stream 0 and becomes the new record of what is bound. If the last draw used 3
// streams and this one uses 1, streams 1 and 2 are cleared, so no stale deltas reach the next
// draw.
void unbind_streams_above(int count) {
  Direct3DDevice8* d = get_d3d_device();
  for (int s = count; s < g_bound_streams; ++s)
    if (d) d->SetStreamSource(static_cast<std::uint32_t>(s), nullptr, 0);
  g_bound_streams = count;
}

}  // namespace

// --- drawers -----------------------------------------------------------------

void MeshDrawer::draw(RuntimeMesh*) {}
// Returning this means the mesh holds the shared drawer itself, which is why the matching release
// does nothing.
MeshDrawer* MeshDrawer::clone() { return this; }
void MeshDrawer::release() {}

// Vertex block layout: u16 vertex count, stride byte, a byte whose low four bits are the bone
// count, a word not read here, then the vertices from byte 8.
RigidMeshDrawer::RigidMeshDrawer(const MeshData& b, std::uint32_t i) {
  std::uint32_t vb = vertex_block_at(b, i);
  vertex_count = load_u16_le(b.bytes + vb);
  stride = b.bytes[vb + 2];
  bones = b.bytes[vb + 3] & 15;
  buffer = make_vertex_buffer(b.bytes + vb + 8, vertex_count * stride);
}

RigidMeshDrawer::~RigidMeshDrawer() {
  if (buffer) buffer->Release();
}

void RigidMeshDrawer::draw(RuntimeMesh*) {
  set_weights_stream(static_cast<int>(bones));
  set_morph_weights(0, nullptr);
  if (Direct3DDevice8* d = get_d3d_device()) d->SetStreamSource(0, buffer, stride);
  unbind_streams_above(1);
}

MorphMeshDrawer::MorphMeshDrawer(const MeshData& b, std::uint32_t i, std::uint16_t channel_count) : block(b) {
  std::uint32_t vb = vertex_block_at(b, i);
  vertex_count = load_u16_le(b.bytes + vb);
  stride = b.bytes[vb + 2];
  bones = b.bytes[vb + 3] & 15;
  channels = channel_count;
  vertex_at = vb + 8;
  base = make_vertex_buffer(b.bytes + vertex_at, vertex_count * stride);
  // The word at byte 4 is the offset from the vertex block to its target table: a u32 count, then
  // 12-byte records whose index and delta offsets are relative to the table.
  std::uint32_t table = vb + load_u32_le(b.bytes + vb + 4);
  std::uint32_t count = load_u32_le(b.bytes + table);
  targets = new std::vector<Target>(count);
  for (std::uint32_t t = 0; t < count; ++t) {
    const std::uint8_t* r = b.bytes + table + 4 + 12 * t;
    Target& tg = (*targets)[t];
    tg.channel = load_u16_le(r);
    tg.count = load_u16_le(r + 2);
    tg.index_at = table + load_u32_le(r + 4);
    tg.delta_at = table + load_u32_le(r + 8);
    // Streamed targets are dense: vertex count x 12 bytes of deltas.
    if (g_renderer_caps.extra_streams > 0) {
      // Starts at zero so vertices the target does not list get no movement. A target whose count
      // equals the vertex count has its deltas in vertex order, and its index list is not read.
      std::vector<float> dense(3u * vertex_count, 0.0f);
      for (std::uint32_t k = 0; k < tg.count; ++k) {
        std::uint32_t v = tg.count == vertex_count ? k : load_u16_le(b.bytes + tg.index_at + 2 * k);
        for (int c = 0; c < 3; ++c) dense[3 * v + c] = f32(b.bytes + tg.delta_at + 12 * k + 4 * c);
      }
      tg.buffer = make_vertex_buffer(dense.data(), 12 * vertex_count);
    }
  }
}

// A clone owns just its two dynamic buffers. The target list and base buffer belong to the
// original, so freeing them from a clone would break the other users.
MorphMeshDrawer::~MorphMeshDrawer() {
  for (auto*& d : dynamic)
    if (d) d->Release();
  if (!is_clone) {
    if (targets)
      for (Target& t : *targets)
        if (t.buffer) t.buffer->Release();
    delete targets;
    if (base) base->Release();
  }
}

MeshDrawer* MorphMeshDrawer::clone() {
  // The member-wise copy shares base and targets by pointer. The dynamic buffers are then replaced
  // with new ones, since each user blends with its own weights.
  MorphMeshDrawer* c = new MorphMeshDrawer(*this);
  c->is_clone = true;
  c->last_streams = 0;
  c->next_dynamic = 0;
  for (auto*& d : c->dynamic) d = make_vertex_buffer(block.bytes + vertex_at, vertex_count * stride);
  return c;
}

void MorphMeshDrawer::release() {
  if (is_clone) delete this;
}

void MorphMeshDrawer::draw(RuntimeMesh* mesh) {
  Direct3DDevice8* d = get_d3d_device();
  set_weights_stream(static_cast<int>(bones));
  // A channel outside the mesh's shape values counts as weight 0, so its target is left out.
  auto weight_of = [&](const Target& t) {
    return mesh && t.channel < mesh->shape_values.size() ? mesh->shape_values[t.channel] : 0.0f;
  };
  std::vector<const Target*> active;
  for (const Target& t : *targets)
    if (weight_of(t) != 0.0f) active.push_back(&t);
  // Target buffers are made only if extra_streams was above 0 at construction, so this setting
  // must not rise from 0 while drawers exist.
  const int limit = g_renderer_caps.extra_streams;
  std::vector<float> weights;
  Direct3DVertexBuffer8* stream0 = base;
  std::size_t streamed_from = 0;
  if (static_cast<int>(active.size()) > limit) {
    // Blend on the CPU: targets from position `limit` on go into the
    // dynamic buffer; the first `limit` still go out as streams.
    Direct3DVertexBuffer8* buf = dynamic[next_dynamic];
    // Alternates between the two buffers, so a blend does not write into the one filled by the
    // previous blend.
    next_dynamic ^= 1;
    std::uint8_t* p = nullptr;
    if (!buf || FAILED(buf->Lock(0, vertex_count * stride, &p, 0)) || !p) return;
    // Starts again from the block's vertices; adding to the buffer's old contents would pile up
    // deltas from draw to draw. It also brings in the vertex fields after the position.
    std::memcpy(p, block.bytes + vertex_at, vertex_count * stride);
    // With a limit of 2 and 5 active targets, targets 0 and 1 stay as streams and 2, 3 and 4 are
    // added here.
    for (std::size_t i = static_cast<std::size_t>(limit); i < active.size(); ++i) {
      const Target& t = *active[i];
      float w = weight_of(t);
      for (std::uint32_t k = 0; k < t.count; ++k) {
        std::uint32_t v = t.count == vertex_count ? k : load_u16_le(block.bytes + t.index_at + 2 * k);
        float* pos = reinterpret_cast<float*>(p + static_cast<std::size_t>(v) * stride);
        for (int c = 0; c < 3; ++c) {
          float cur;
          std::memcpy(&cur, pos + c, 4);
          cur += w * f32(block.bytes + t.delta_at + 12 * k + 4 * c);
          std::memcpy(pos + c, &cur, 4);
        }
      }
    }
    buf->Unlock();
    stream0 = buf;
    // Drops the targets just blended, which would otherwise be applied a second time as streams.
    active.resize(static_cast<std::size_t>(limit));
  }
  (void)streamed_from;
  if (d) d->SetStreamSource(0, stream0, stride);
  int streams = 1;
  // Targets take streams 1 upward, and weights are pushed in the same order, so weight n belongs
  // to stream n + 1.
  for (const Target* t : active) {
    if (d) d->SetStreamSource(static_cast<std::uint32_t>(streams), t->buffer, 12);
    weights.push_back(weight_of(*t));
    ++streams;
  }
  set_morph_weights(static_cast<int>(weights.size()), weights.data());
  unbind_streams_above(streams);
}

// --- shared data ---------------------------------------------------------------

MeshShared* mesh_shared_acquire(const MeshData& block) {
  std::uint32_t key = model_key(block);
  auto it = g_meshes.shared.find(key);
  if (it == g_meshes.shared.end()) {
    MeshShared* s = mesh_shared_create(block);
    if (!s) return nullptr;
    // Enters with 0 references because the increment below counts the first user as well as later
    // ones.
    it = g_meshes.shared.emplace(key, SharedEntry{s, 0}).first;
  }
  ++it->second.references;
  return it->second.shared;
}

void mesh_shared_release(std::uint32_t key) {
  auto it = g_meshes.shared.find(key);
  if (it == g_meshes.shared.end()) return;
  if (--it->second.references > 0) return;
  mesh_shared_free(it->second.shared);
  delete it->second.shared;
  g_meshes.shared.erase(it);
}

int mesh_shared_users(std::uint32_t key) {
  auto it = g_meshes.shared.find(key);
  return it == g_meshes.shared.end() ? 0 : it->second.references;
}

// --- runtime meshes --------------------------------------------------------------

RuntimeMesh::~RuntimeMesh() { mesh_instance_destroy(block, this); }

namespace {

void clear_mesh(RuntimeMesh* m) {
  // Must run before the fields are reset: the release compares block.bytes and needs the drawers
  // and key to give everything back. On a new mesh shared is null and nothing is released.
  mesh_instance_destroy(m->block, m);
  m->block = MeshData{};
  m->flags = 0;
  m->shared = nullptr;
  m->bind_matrices = nullptr;
  m->node_matrices.clear();
  m->materials = nullptr;
  m->material_count = 0;
  m->index_buffer = nullptr;
  m->drawers.clear();
  m->entry_bytes.clear();
  m->shape_values.clear();
  m->pixel_refs.clear();
  m->palette_refs.clear();
  m->slot_count = 0;
  m->texture_set = 0;
  m->uv_matrices.clear();
  m->slot_bits.clear();
  m->part_bytes_a.clear();
  m->part_bytes_b.clear();
  m->part_count = 0;
  m->key = 0;
  m->dirty = 0;
}

}  // namespace

// The old contents go first, so a failed build leaves no earlier model behind. The early failures
// hold nothing, but a block whose shared flags lack bit 0 also returns 1 after the mesh is
// registered and holds a reference, so it still needs destroying.
int mesh_instance_build(const MeshData& block, RuntimeMesh* mesh) {
  clear_mesh(mesh);
  if (!is_mesh_data(block)) return 1;
  for (std::uint32_t at = kMeshNodes; at <= kMeshSubParts; at += 4)
    if (mesh_header_word(block, at) == 0) return 1;
  MeshShared* s = mesh_shared_acquire(block);
  if (!s) return 1;
  mesh->block = block;
  mesh->shared = s;
  mesh->key = model_key(block);
  // This and the next pointers are borrowed from the shared data and valid only while the mesh
  // holds its reference.
  mesh->bind_matrices = s->bind_matrices.data();
  mesh->materials = s->materials.data();
  mesh->material_count = s->material_count;
  mesh->index_buffer = s->index_buffer;
  std::uint16_t n = model_node_count(block);
  // A model without nodes still gets one matrix, set to identity, so the array is never empty.
  mesh->node_matrices.resize(n ? n : 1);
  for (std::size_t i = 0; i < mesh->node_matrices.size(); ++i) {
    if (n == 0) D3DXMatrixIdentity(&mesh->node_matrices[i]);
    else matrix_invert_rigid(&s->bind_matrices[i], &mesh->node_matrices[i]);
  }
  std::uint16_t slots = model_texture_count(block), channels = model_count_r(block), parts = model_count_q(block);
  mesh->slot_count = slots;
  mesh->pixel_refs.resize(slots);
  mesh->palette_refs.resize(slots);
  mesh->uv_matrices.resize(slots);
  std::uint32_t table = mesh_header_word(block, kMeshTextures);
  for (std::uint16_t i = 0; i < slots; ++i) {
    // Texture numbers are u16 values after a leading u16; slot 3 is read at table + 8. Pixels and
    // palette start from the same texture.
    mesh->pixel_refs[i].set(mesh_u16(block, table + 2 + 2 * i));
    mesh->palette_refs[i] = mesh->pixel_refs[i];
    D3DXMatrixIdentity(&mesh->uv_matrices[i]);
  }
  // One bit per slot, rounded up to whole bytes: 9 slots take 2 bytes. All slots start off.
  mesh->slot_bits.assign((slots + 7) / 8, 0);
  mesh->entry_bytes.assign(channels, 0);
  mesh->shape_values.assign(channels, 0.0f);
  // One more entry than there are parts, because part n is kept at index n + 1.
  mesh->part_count = static_cast<std::uint16_t>(parts + 1);
  mesh->part_bytes_a.assign(mesh->part_count, 0xff);
  mesh->part_bytes_b.assign(mesh->part_count, 0xff);
  mesh->drawers.resize(s->drawers.size());
  for (std::size_t i = 0; i < s->drawers.size(); ++i) mesh->drawers[i] = s->drawers[i] ? s->drawers[i]->clone() : nullptr;
  g_meshes.instances.insert(mesh);
  mesh->flags = s->flags & 1;
  mesh->dirty = 1;
  return mesh->flags ? 0 : 1;
}

// Does nothing if the block is not the one the mesh was built from or the data was already given
// back, so a repeated call cannot drop a second reference.
void mesh_instance_release(RuntimeMesh* mesh, const MeshData& block) {
  if (!mesh || mesh->block.bytes != block.bytes || !mesh->shared) return;
  // Comes before the reference is dropped because release() is also called on shared drawers,
  // which the last reference may take with it.
  for (MeshDrawer*& d : mesh->drawers) {
    if (d) d->release();
    d = nullptr;
  }
  mesh_shared_release(mesh->key);
  mesh->shared = nullptr;
  mesh->flags = 0;
  mesh->pixel_refs.clear();
  mesh->palette_refs.clear();
}

void mesh_instance_destroy(const MeshData& block, RuntimeMesh* mesh) {
  mesh_instance_release(mesh, block);
  g_meshes.instances.erase(mesh);
}

void mesh_release_all() {
  // Uses release, not destroy: destroy erases from this set and would invalidate the loop's
  // iterator. The meshes stay allocated but invisible until built again.
  for (RuntimeMesh* m : g_meshes.instances) mesh_instance_release(m, m->block);
  g_meshes.instances.clear();
}

int mesh_instance_count() { return static_cast<int>(g_meshes.instances.size()); }

void mesh_texture_enable(const MeshData& b, RuntimeMesh* mesh, std::uint16_t id, int on) {
  int s = slot_of(b, mesh, id);
  if (s < 0) return;
  // Slot 10 is byte 1, bit value 4.
  std::uint8_t bit = static_cast<std::uint8_t>(1u << (s & 7));
  if (on) mesh->slot_bits[s / 8] |= bit;
  else mesh->slot_bits[s / 8] &= static_cast<std::uint8_t>(~bit);
}

// Null for an unknown id. The pointer goes into the mesh's vector and lasts until the mesh is
// rebuilt or destroyed.
D3DXMATRIX* mesh_texture_matrix(const MeshData& b, RuntimeMesh* mesh, std::uint16_t id) {
  int s = slot_of(b, mesh, id);
  return s < 0 ? nullptr : &mesh->uv_matrices[s];
}

// Replaces both references, so a palette chosen earlier with mesh_set_palette_texture is lost;
// call that one afterwards to combine one texture's pixels with another's palette.
void mesh_set_texture(const MeshData& b, RuntimeMesh* mesh, std::uint16_t id, std::uint32_t texture) {
  int s = slot_of(b, mesh, id);
  if (s < 0) return;
  mesh->pixel_refs[s].set(texture);
  mesh->palette_refs[s] = mesh->pixel_refs[s];
}

void mesh_set_pixel_texture(const MeshData& b, RuntimeMesh* mesh, std::uint16_t id, std::uint32_t texture) {
  int s = slot_of(b, mesh, id);
  if (s >= 0) mesh->pixel_refs[s].set(texture);
}

void mesh_set_palette_texture(const MeshData& b, RuntimeMesh* mesh, std::uint16_t id, std::uint32_t texture) {
  int s = slot_of(b, mesh, id);
  if (s >= 0) mesh->palette_refs[s].set(texture);
}

void mesh_set_part_visible(RuntimeMesh* mesh, int n, std::uint8_t value) {
  // With 3 parts part_count is 4, so n from 0 to 2 writes entries 1 to 3; entry 0 is out of reach
  // here.
  if (n >= 0 && n + 1 < mesh->part_count) mesh->part_bytes_b[static_cast<std::size_t>(n) + 1] = value;
}

// Edits the block's bytes only. Vertex buffers already made from the block hold their own copy, so
// call this before its device data is created.
void mesh_replace_positions(std::uint8_t* bytes, std::uint32_t size, const std::int16_t (*from)[3],
                            const std::int16_t (*to)[3], int count) {
  MeshData b{bytes, size};
  if (!mesh_data_check(b, nullptr)) return;
  std::uint16_t e = model_vertex_block_count(b);
  for (std::uint32_t i = 0; i < e; ++i) {
    std::uint32_t vb = vertex_block_at(b, i);
    std::uint32_t n = load_u16_le(bytes + vb), stride = bytes[vb + 2];
    if (stride == 0) continue;
    for (std::uint32_t v = 0; v < n; ++v) {
      std::uint8_t* p = bytes + vb + 8 + v * stride;
      float pos[3];
      std::memcpy(pos, p, 12);
      // Positions are scaled by 16 and truncated before the compare, so 1.5 and 1.53 both match
      // 24; a target of 40 stores 2.5. The loop goes on after a match, so a later pair can replace
      // the new position again and the order of pairs matters.
      for (int k = 0; k < count; ++k) {
        bool same = true;
        for (int c = 0; c < 3; ++c)
          if (static_cast<std::int16_t>(static_cast<std::int32_t>(pos[c] * 16.0f)) != from[k][c]) same = false;
        if (same)
          for (int c = 0; c < 3; ++c) pos[c] = to[k][c] * 0.0625f;
      }
      std::memcpy(p, pos, 12);
    }
  }
}

D3DXMATRIX* mesh_node_matrices(RuntimeMesh* mesh) {
  // Set up front because the caller writes through the returned pointer, where a change cannot be
  // noticed.
  mesh->dirty = 1;
  return mesh->node_matrices.data();
}

// --- display-list walk -------------------------------------------------------------

std::uint32_t display_command_size(const std::uint8_t* p) {
  static constexpr std::uint8_t kSize[19] = {4, 4, 4, 4, 4, 28, 20, 12, 8, 8, 4, 4, 4, 4, 8, 4, 4, 4, 4};
  // Three leading bytes plus p[2] more, rounded up to a multiple of 4: a count of 1 gives 4, 2 to
  // 5 give 8, 6 gives 12.
  if (p[0] == 3) return p[2] == 0 ? 4u : ((p[2] + 2u) & ~3u) + 4u;
  return p[0] <= 18 ? kSize[p[0]] : 4u;
}

int display_list_scan(const MeshData& b, DisplayListCallback callback, void* user) {
  std::uint32_t at = mesh_header_word(b, kMeshDisplayList);
  for (;;) {
    // The 64-bit sum cannot wrap, and four readable bytes cover the opcode and the count byte that
    // sizes the command. Every size is at least 4, so the walk always advances.
    if (at == 0 || static_cast<std::uint64_t>(at) + 4 > b.size) return 1;
    const std::uint8_t* p = b.bytes + at;
    if (p[0] == 0) return 0;
    if (p[0] > 18) return 1;
    std::uint32_t size = display_command_size(p);
    if (static_cast<std::uint64_t>(at) + size > b.size) return 1;
    if (callback(p, user)) return 1;
    at += size;
  }
}

// --- attachments -------------------------------------------------------------------

void draw_attach_base(const MeshData& block, RuntimeMesh* mesh, const D3DXMATRIX& world) {
  g_meshes.attach_world = world;
  g_meshes.attach_nodes = mesh_node_matrices(mesh);
  g_meshes.attach_count = mesh->node_matrices.size();
  draw_model(block, mesh, world);
}

void draw_at_attach_node(const MeshData& block, RuntimeMesh* mesh, int node) {
  if (!g_meshes.attach_nodes || node < 0 || static_cast<std::size_t>(node) >= g_meshes.attach_count) return;
  D3DXMATRIX w;
  // Node matrix first, then world: the attached model is placed at the node and carried along by
  // the base model's world transform.
  D3DXMatrixMultiply(&w, &g_meshes.attach_nodes[node], &g_meshes.attach_world);
  draw_model(block, mesh, w);
}

// Clearing the pointer is enough to turn later draw_at_attach_node calls into no-ops.
void end_attach_draw() { g_meshes.attach_nodes = nullptr; }
