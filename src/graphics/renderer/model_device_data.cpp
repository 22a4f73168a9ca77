/*
 * Builds the shared device data of one model from its block. mesh_shared_create runs the check
 * first, because the builders after it read offsets directly, then fills in bind matrices, one
 * index buffer, drawers and materials, and sets flag bit 0 last. The index buffer is either a copy
 * of the stored indices or a triangle list, which two scans of the display list produce through a
 * shared Walk. mesh_shared_free undoes the device and drawer allocations.
 */
#include "graphics/renderer/model_device_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/data/mesh.h"
#include "graphics/device/graphics_device.h"
#include "platform/byte_order.h"

using namespace plat;

namespace {

// Reason of the last refusal (tests read it). Reset: by the next accepted block.
std::string g_last_refusal;

// Goes through an integer and memcpy, so p needs no alignment and the byte order is handled by
// load_u32_le.
float f32(const std::uint8_t* p) {
  std::uint32_t v = load_u32_le(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// State handed to both scans through the user pointer: count_walk touches only total, convert_walk
// only source and out.
struct Walk {
  const MeshData* block;
  std::uint32_t source;  // index number in the stored data
  std::vector<std::uint16_t>* out;
  std::uint32_t total;
};

// The + 2 skips the 16-bit count in front of the indices.
std::uint16_t stored_index(const MeshData& b, std::uint32_t i) {
  return mesh_u16(b, mesh_header_word(b, kMeshIndices) + 2 + 2 * i);
}

// Relies on the triangle count stored in STRIP, which mesh_data_check has matched against the
// strip itself.
int count_walk(const std::uint8_t* cmd, void* user) {
  Walk* w = static_cast<Walk*>(user);
  if (cmd[0] == 7) w->total += 3u * load_u16_le(cmd + 8);
  if (cmd[0] == 8 || cmd[0] == 9) w->total += 3u * load_u16_le(cmd + 2);
  return 0;
}

// Appends triangles to out and moves source past the stored indices of each draw, so commands must
// arrive in list order.
int convert_walk(const std::uint8_t* cmd, void* user) {
  Walk* w = static_cast<Walk*>(user);
  const MeshData& b = *w->block;
  std::uint16_t v = load_u16_le(cmd + 2);
  if (cmd[0] == 7) {
    for (std::uint32_t i = 0; i + 2 < v; ++i) {
      std::uint16_t x = stored_index(b, w->source + i), y = stored_index(b, w->source + i + 1),
                    z = stored_index(b, w->source + i + 2);
      // Dropping a triangle does not shift the parity of i, so later ones keep their winding. The
      // strip 0 1 2 3 gives 0 1 2 and 1 3 2.
      if (x == y || x == z || y == z) continue;
      w->out->push_back(x);
      w->out->push_back((i & 1) ? z : y);
      w->out->push_back((i & 1) ? y : z);
    }
    w->source += v;
  } else if (cmd[0] == 8) {
    for (std::uint32_t i = 0; i < 3u * v; ++i) w->out->push_back(stored_index(b, w->source + i));
    w->source += 3u * v;
  } else if (cmd[0] == 9) {
    std::uint16_t first = stored_index(b, w->source);
    for (std::uint32_t i = 0; i < v; ++i) {
      w->out->push_back(first);
      w->out->push_back(stored_index(b, w->source + i + 1));
      w->out->push_back(stored_index(b, w->source + i + 2));
    }
    // A fan of 2 triangles stored as 5 6 7 8 writes six indices, 5 6 7 and 5 7 8, but consumes
    // only four.
    w->source += v + 2u;
  }
  return 0;
}

// Returns a buffer the caller must release, or null on failure. The managed pool lets it survive a
// device reset, unlike the default-pool ring buffers.
Direct3DIndexBuffer8* make_index_buffer(const std::uint16_t* data, std::uint32_t count, std::uint32_t usage) {
  Direct3DDevice8* d = get_d3d_device();
  if (!d) return nullptr;
  Direct3DIndexBuffer8* ib = nullptr;
  if (FAILED(d->CreateIndexBuffer(2 * count, usage, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib)) || !ib) return nullptr;
  std::uint8_t* p = nullptr;
  if (FAILED(ib->Lock(0, 2 * count, &p, 0)) || !p) {
    ib->Release();
    return nullptr;
  }
  std::memcpy(p, data, 2 * count);
  ib->Unlock();
  return ib;
}

}  // namespace

std::vector<std::uint16_t> list_form_indices(const MeshData& block) {
  std::vector<std::uint16_t> out;
  Walk w{&block, 0, &out, 0};
  display_list_scan(block, count_walk, &w);
  out.reserve(w.total);
  display_list_scan(block, convert_walk, &w);
  return out;
}

// Needs a checked block, as the node records are read without bounds tests. A model without nodes
// gets a single identity matrix.
int build_bind_matrices(MeshShared* s) {
  const MeshData& b = s->block;
  std::uint16_t n = model_node_count(b);
  s->bind_matrices.assign(n ? n : 1, D3DXMATRIX{});
  if (n == 0) {
    D3DXMatrixIdentity(&s->bind_matrices[0]);
    return 0;
  }
  const std::uint8_t* rec = b.bytes + mesh_header_word(b, kMeshNodes) + 4;
  for (std::uint16_t i = 0; i < n; ++i, rec += kNodeRecordBytes) {
    D3DXMATRIX rx, ry, rz, t;
    D3DXMatrixRotationX(&rx, f32(rec));
    D3DXMatrixRotationY(&ry, f32(rec + 4));
    D3DXMatrixRotationZ(&rz, f32(rec + 8));
    // With D3DX row vectors this turns about X first, then Y, then Z. The translation is written
    // into row 3 afterwards, so the rotations do not affect it.
    D3DXMatrixMultiply(&t, &rx, &ry);
    D3DXMatrixMultiply(&s->bind_matrices[i], &t, &rz);
    s->bind_matrices[i].m[3][0] = f32(rec + 12);
    s->bind_matrices[i].m[3][1] = f32(rec + 16);
    s->bind_matrices[i].m[3][2] = f32(rec + 20);
    s->bind_matrices[i].m[3][3] = 1.0f;
  }
  return 0;
}

int convert_materials(MeshShared* s) {
  const MeshData& b = s->block;
  s->materials.assign(s->material_count, ModelMaterial{});
  const std::uint8_t* rec = b.bytes + mesh_header_word(b, kMeshMaterials) + 4;
  const float k = 1.0f / 255.0f;
  for (std::uint16_t i = 0; i < s->material_count; ++i, rec += kMaterialRecordBytes) {
    ModelMaterial& m = s->materials[i];
    m.kind = rec[0];
    // A stored 1 becomes 0, and a stored 0 wraps to 255.
    m.environment_amount = static_cast<std::uint8_t>(rec[2] - 1);
    m.stored_power = m.specular_map_scale = 0.0f;
    float power = 0.0f;
    // Kinds 2 and 3 both become 2 and are the ones that carry a power.
    if (m.kind == 2 || m.kind == 3) {
      m.kind = 2;
      power = f32(rec + 16);
      m.stored_power = m.specular_map_scale = power;
    }
    for (int c = 0; c < 4; ++c) {
      m.ambient_factors[c] = rec[4 + c] * k;
      m.diffuse[c] = rec[8 + c] * k;
    }
    for (int c = 0; c < 3; ++c) m.specular[c] = rec[12 + c] * k;
    // Only this copy is limited: a power of 200 gives 128 here while stored_power keeps 200.
    m.specular[3] = m.kind == 2 ? std::clamp(power, -128.0f, 128.0f) : 0.0f;
  }
  return 0;
}

// Returns 0 on success and 1 on failure; a block without indices counts as failure.
int make_strip_index_buffer(MeshShared* s) {
  const MeshData& b = s->block;
  std::uint32_t at = mesh_header_word(b, kMeshIndices);
  std::uint16_t k = mesh_u16(b, at);
  if (k == 0) return 1;
  std::vector<std::uint16_t> idx(k);
  for (std::uint32_t i = 0; i < k; ++i) idx[i] = mesh_u16(b, at + 2 + 2 * i);
  s->index_buffer = make_index_buffer(idx.data(), k, D3DUSAGE_WRITEONLY);
  return s->index_buffer ? 0 : 1;
}

int make_list_index_buffer(MeshShared* s) {
  const MeshData& b = s->block;
  if (mesh_u16(b, mesh_header_word(b, kMeshIndices)) == 0) return 1;
  std::vector<std::uint16_t> idx = list_form_indices(b);
  // Indices that form no triangles are a success without a buffer, so index_buffer may stay null
  // here.
  if (idx.empty()) return 0;
  s->index_buffer = make_index_buffer(idx.data(), static_cast<std::uint32_t>(idx.size()), D3DUSAGE_SOFTWAREPROCESSING);
  return s->index_buffer ? 0 : 1;
}

int make_mesh_drawers(MeshShared* s) {
  const MeshData& b = s->block;
  std::uint32_t table = mesh_header_word(b, kMeshVertexBlocks);
  s->drawers.assign(s->drawer_count, nullptr);
  for (std::uint32_t i = 0; i < s->drawer_count; ++i) {
    std::uint32_t vb = table + load_u32_le(b.bytes + table + 4 + 4 * i);
    // The entry stays null instead of being dropped, so that drawers keep the numbering of the
    // vertex blocks.
    if (b.bytes[vb + 2] == 0) continue;
    std::uint32_t shape = load_u32_le(b.bytes + vb + 4);
    // A shape table with zero targets is treated like none, giving a rigid drawer.
    if (shape == 0 || load_u32_le(b.bytes + vb + shape) == 0)
      s->drawers[i] = new RigidMeshDrawer(b, i);
    else
      s->drawers[i] = new MorphMeshDrawer(b, i, model_count_r(b));
  }
  return 0;
}

const std::string& mesh_last_refusal() { return g_last_refusal; }

MeshShared* mesh_shared_create(const MeshData& block) {
  if (!mesh_data_check(block, &g_last_refusal)) {
    std::fprintf(stderr, "model block %08x refused: %s\n", model_key(block), g_last_refusal.c_str());
    return nullptr;
  }
  g_last_refusal.clear();
  MeshShared* s = new MeshShared;
  // Copies the pointer and size, not the bytes, so the block's memory must outlive the uses of
  // s->block.
  s->block = block;
  s->material_count = model_material_count(block);
  s->drawer_count = model_vertex_block_count(block);
  s->slot_count = model_texture_count(block);
  build_bind_matrices(s);
  int failed = g_renderer_caps.hardware_vertex_shaders ? make_strip_index_buffer(s) : make_list_index_buffer(s);
  // The result is then not null but has bit 0 clear and no drawers or materials, so callers must
  // test the flag as well.
  if (failed) return s;
  make_mesh_drawers(s);
  convert_materials(s);
  s->flags |= 1;
  return s;
}

void mesh_shared_free(MeshShared* s) {
  if (!s) return;
  if (s->index_buffer) s->index_buffer->Release();
  // Null entries are fine, since deleting a null pointer does nothing.
  for (MeshDrawer* d : s->drawers) delete d;
  *s = MeshShared{};
}
