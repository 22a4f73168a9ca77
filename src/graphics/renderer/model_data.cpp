/*
 * Reads model blocks as raw little-endian bytes. The small queries test each read against the
 * block size, so one that falls outside gives 0 instead of touching memory. mesh_data_check walks
 * the header offsets first, then the tables they point to, and last the display list, each stage
 * using counts that earlier stages have bounded. Two functions write into a block in place, for
 * material colours and for the key, and so take mutable bytes with a size instead of a view. No
 * state is kept between calls.
 */
#include "graphics/renderer/model_data.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace {

// Both operands are 64-bit, so sums of 32-bit file offsets and sizes cannot wrap: 0xfffffffc plus
// 8 stays 0x100000004 and is rejected.
bool inside(const MeshData& b, std::uint64_t at, std::uint64_t bytes) { return at + bytes <= b.size; }

std::uint8_t u8_at(const MeshData& b, std::uint32_t at) { return inside(b, at, 1) ? b.bytes[at] : 0; }

std::uint32_t u32_at(const MeshData& b, std::uint64_t at) {
  return inside(b, at, 4) ? plat::load_u32_le(b.bytes + at) : 0;
}

// Count at the table a header word points to.
std::uint16_t count_at(const MeshData& b, std::uint32_t header) { return mesh_u16(b, mesh_header_word(b, header)); }

const std::uint8_t kNoNodeRecord[4] = {0xff, 0xff, 0, 0};

// Size of each display-list command by opcode (BONES is sized by its count).
constexpr std::uint8_t kCommandSize[19] = {4, 4, 4, 4, 4, 28, 20, 12, 8, 8, 4, 4, 4, 4, 8, 4, 4, 4, 4};

// fail returns false so that a check can store its reason and leave in one statement; error may be
// null when only the verdict is wanted.
struct Checker {
  const MeshData& b;
  std::string* error;
  bool fail(const std::string& why) {
    if (error) *error = why;
    return false;
  }
};

}  // namespace

std::uint32_t mesh_header_word(const MeshData& b, std::uint32_t at) { return u32_at(b, at); }

std::uint16_t mesh_u16(const MeshData& b, std::uint32_t at) {
  return inside(b, at, 2) ? plat::load_u16_le(b.bytes + at) : 0;
}

int is_mesh_data(const MeshData& b) { return b.bytes && b.size >= 4 && u32_at(b, 0) == kMeshDataMagic ? 1 : 0; }

std::uint16_t model_node_count(const MeshData& b) { return count_at(b, kMeshNodes); }
std::uint16_t model_count_r(const MeshData& b) { return count_at(b, kMeshShapeCount); }
std::uint16_t model_count_q(const MeshData& b) { return count_at(b, kMeshSubParts); }
std::uint16_t model_material_count(const MeshData& b) { return count_at(b, kMeshMaterials); }
std::uint16_t model_texture_count(const MeshData& b) { return count_at(b, kMeshTextures); }
std::uint16_t model_vertex_block_count(const MeshData& b) { return count_at(b, kMeshVertexBlocks); }
std::uint32_t model_key(const MeshData& b) { return u32_at(b, kMeshKey); }

// With 3 nodes the result is the table offset plus 4 + 24 * 3 = 76.
std::uint32_t model_after_nodes(const MeshData& b) {
  std::uint16_t n = model_node_count(b);
  if (n == 0) return 0;
  return mesh_header_word(b, kMeshNodes) + 4 + kNodeRecordBytes * n;
}

const std::uint8_t* model_no_node_record() { return kNoNodeRecord; }

// Returns the position of key in the id table, or the count t when it is absent or the table
// leaves the block, so compare the result with the count. Up to 5 ids are tried one by one in any
// order; longer tables are halved and must be in ascending order.
std::uint16_t model_texture_index(const MeshData& b, std::uint16_t key) {
  std::uint32_t table = mesh_header_word(b, kMeshTextures);
  std::uint16_t t = mesh_u16(b, table);
  if (!inside(b, table, 2 + 2ull * t)) return t;
  auto id = [&](std::uint32_t i) { return mesh_u16(b, table + 2 + 2 * i); };
  if (t <= 5) {
    for (std::uint16_t i = 0; i < t; ++i)
      if (id(i) == key) return i;
    return t;
  }
  // Finds the first id not below key. For ids 2 4 6 8 10 12 and key 8, mid goes 3, 1, 2 and lo
  // ends at 3.
  std::uint32_t lo = 0, hi = t;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    if (id(mid) < key) lo = mid + 1;
    else hi = mid;
  }
  return lo < t && id(lo) == key ? static_cast<std::uint16_t>(lo) : t;
}

// A model without nodes still gets room for one 64-byte matrix, and the texture bits are rounded
// up to whole bytes. With n = 2, t = 3, p = 1 and q = r = 0 the sum is 128 + 96 + 1 + 192 + 4 + 66
// = 487.
std::uint32_t model_runtime_size(const MeshData& b) {
  if (!is_mesh_data(b)) return 96;
  std::uint32_t n = model_node_count(b), t = model_texture_count(b), p = model_vertex_block_count(b);
  std::uint32_t q = model_count_q(b), r = model_count_r(b);
  return 64 * n + 96 + (n == 0 ? 64 : 0) + (t + 7) / 8 + 64 * t + 4 * p + 2 * q + 5 * r + 66;
}

std::uint32_t mesh_shared_size(const MeshData& b) {
  std::uint32_t n = model_node_count(b), m = model_material_count(b), p = model_vertex_block_count(b);
  return 64 * n + 96 + (n == 0 ? 64 : 0) + 96 * m + 4 * p + 64;
}

// Stops at the first failure and writes *error only then, so a caller's old text survives a
// successful check.
bool mesh_data_check(const MeshData& b, std::string* error) {
  Checker c{b, error};
  if (!b.bytes || b.size < kMeshHeaderBytes) return c.fail("block shorter than its header");
  if (u32_at(b, 0) != kMeshDataMagic) return c.fail("not model data");
  // All nine header offsets must be non-zero with two readable bytes, because the code below reads
  // a 16-bit count from most of them.
  for (std::uint32_t at = kMeshNodes; at <= kMeshSubParts; at += 4) {
    std::uint32_t o = u32_at(b, at);
    if (o == 0) return c.fail("header offset " + std::to_string(at) + " is zero");
    if (!inside(b, o, 2)) return c.fail("header offset " + std::to_string(at) + " outside the block");
  }
  const std::uint32_t nodes = u32_at(b, kMeshNodes), materials = u32_at(b, kMeshMaterials);
  const std::uint32_t textures = u32_at(b, kMeshTextures), blocks = u32_at(b, kMeshVertexBlocks);
  const std::uint32_t index_data = u32_at(b, kMeshIndices), list = u32_at(b, kMeshDisplayList);
  const std::uint32_t bounds = u32_at(b, kMeshBounds);
  const std::uint16_t n = mesh_u16(b, nodes), m = mesh_u16(b, materials), slots = mesh_u16(b, textures);
  const std::uint16_t e = mesh_u16(b, blocks), d = model_count_q(b);
  if (!inside(b, nodes, 4ull + kNodeRecordBytes * n)) return c.fail("node table outside the block");
  if (!inside(b, materials, 4ull + kMaterialRecordBytes * m)) return c.fail("material table outside the block");
  if (!inside(b, textures, 2ull + 2ull * slots)) return c.fail("texture table outside the block");
  if (!inside(b, blocks, 4ull + 4ull * e)) return c.fail("vertex block table outside the block");

  // Vertex blocks and their shape tables.
  std::uint16_t vertex_count[65536 / 8];  // only e entries are used
  std::uint8_t stride[65536 / 8];
  // The entries of stride are one byte wide, so its sizeof is also the entry count of both arrays,
  // 8192. The test must come before the loop that fills them.
  if (e > sizeof(stride)) return c.fail("too many vertex blocks");
  for (std::uint32_t i = 0; i < e; ++i) {
    // Vertex block offsets are relative to the vertex block table, not to the start of the model
    // block.
    std::uint64_t vb = static_cast<std::uint64_t>(blocks) + u32_at(b, blocks + 4 + 4 * i);
    if (!inside(b, vb, 8)) return c.fail("vertex block outside the block");
    vertex_count[i] = mesh_u16(b, static_cast<std::uint32_t>(vb));
    stride[i] = u8_at(b, static_cast<std::uint32_t>(vb + 2));
    // Stride 0 marks a block without vertex data, which make_mesh_drawers leaves without a drawer;
    // any other stride must hold three position floats.
    if (stride[i] != 0 && stride[i] < 12) return c.fail("vertex stride below a position");
    if (!inside(b, vb + 8, static_cast<std::uint64_t>(vertex_count[i]) * stride[i]))
      return c.fail("vertex data outside the block");
    std::uint32_t shape = u32_at(b, vb + 4);
    if (shape == 0 || stride[i] == 0) continue;
    // The shape table offset counts from its vertex block, and the index and delta offsets inside
    // it count from the shape table.
    std::uint64_t st = vb + shape;
    if (!inside(b, st, 4)) return c.fail("shape table outside the block");
    std::uint32_t targets = u32_at(b, st);
    if (!inside(b, st + 4, 12ull * targets)) return c.fail("shape targets outside the block");
    for (std::uint32_t t = 0; t < targets; ++t) {
      std::uint64_t r = st + 4 + 12ull * t;
      std::uint16_t count = mesh_u16(b, static_cast<std::uint32_t>(r + 2));
      std::uint64_t idx = st + u32_at(b, r + 4), deltas = st + u32_at(b, r + 8);
      if (!inside(b, deltas, 12ull * count)) return c.fail("shape deltas outside the block");
      if (count > vertex_count[i]) return c.fail("shape target larger than its block");
      // A target that covers all vertices needs no index list, so its index offset is not tested.
      if (count == vertex_count[i]) continue;
      if (!inside(b, idx, 2ull * count)) return c.fail("shape index list outside the block");
      for (std::uint32_t k = 0; k < count; ++k)
        if (mesh_u16(b, static_cast<std::uint32_t>(idx + 2 * k)) >= vertex_count[i])
          return c.fail("shape index beyond its block");
    }
  }

  const std::uint16_t k = mesh_u16(b, index_data);
  if (!inside(b, index_data, 2ull + 2ull * k)) return c.fail("index data outside the block");
  auto index = [&](std::uint32_t i) { return mesh_u16(b, index_data + 2 + 2 * i); };

  // Bounds kinds other than 0, 1 and 3 pass without a size test. For kind 3 a count that lies
  // outside reads as 0, and the 8-byte minimum then fails.
  std::uint8_t kind = u8_at(b, bounds);
  if (kind == 0 && !inside(b, bounds, 28)) return c.fail("bounding box outside the block");
  if (kind == 1 && !inside(b, bounds, 20)) return c.fail("bounding sphere outside the block");
  if (kind == 3 && !inside(b, bounds, 8ull + 16ull * mesh_u16(b, bounds + 4)))
    return c.fail("bounding points outside the block");

  // The display list.
  std::uint32_t at = list, strip_cursor = 0;
  // Holds the vertex block named by the latest CALLBACK; -1 means none yet, which makes a draw
  // command fail.
  int bound_block = -1;
  for (;;) {
    if (!inside(b, at, 4)) return c.fail("display list runs past the block");
    std::uint8_t op = b.bytes[at];
    // This test also keeps op within the 19 entries of kCommandSize.
    if (op > kMaxDisplayOpcode) break;
    std::uint32_t size = kCommandSize[op];
    std::uint16_t value = mesh_u16(b, at + 2);
    if (op == 3) {
      std::uint8_t count = b.bytes[at + 2];
      // Three bytes precede the node list and the whole is rounded up to a multiple of 4: 5 bones
      // give (7 & ~3) + 4 = 8 bytes, 6 bones give 12.
      size = count == 0 ? 4 : ((count + 2u) & ~3u) + 4;
      if (count > kMaxPaletteBones) return c.fail("BONES beyond the 19-bone palette");
      if (!inside(b, at, size)) return c.fail("BONES runs past the block");
      for (std::uint32_t i = 0; i < count; ++i)
        if (b.bytes[at + 3 + i] >= n) return c.fail("BONES names a node beyond the node count");
    }
    if (!inside(b, at, size)) return c.fail("display command runs past the block");
    if (op == 0) break;
    if (op == 1 && value >= m) return c.fail("MATERIAL index out of range");
    if (op == 2 && value >= slots) return c.fail("TEXTURE slot out of range");
    // PART accepts d itself, while the material, slot and block indices must stay below their
    // counts.
    if (op == 10 && value > d) return c.fail("PART index out of range");
    if (op == 4) {
      if (value >= e) return c.fail("CALLBACK index out of range");
      bound_block = value;
    }
    if (op >= 7 && op <= 9) {
      std::uint8_t flags = b.bytes[at + 1];
      std::uint16_t low = mesh_u16(b, at + 4), span = mesh_u16(b, at + 6);
      std::uint32_t first = strip_cursor, count;
      if (op == 7) {
        count = value;
        if (count < 2) return c.fail("STRIP with fewer than 2 indices");
      } else if (op == 8) {
        count = 3u * value;
      } else {
        count = value + 2u;
      }
      // The cursor counts stored indices, so the draws together may not consume more than k.
      if (strip_cursor + count > k) return c.fail("draw command beyond the index data");
      if (bound_block < 0) return c.fail("draw command before any vertex block is bound");
      std::uint32_t verts = vertex_count[bound_block];
      if (static_cast<std::uint32_t>(low) + span > verts) return c.fail("draw range beyond the vertex block");
      // The vertex layout the flags describe must fit the block's stride.
      std::uint32_t need = 12 + (((flags >> 5) & 7) ? 4 : 0) + ((flags & 1) ? 12 : 0) + ((flags & 0x10) ? 12 : 0) +
                           ((flags & 2) ? 4 : 0) + 8 * ((flags >> 2) & 3);
      // Flags 0x05 need 12 + 12 + 8 = 32 bytes, or 36 when the low four bits of the vertex block's
      // byte 3 exceed 1.
      std::uint32_t vb = blocks + u32_at(b, blocks + 4 + 4 * static_cast<std::uint32_t>(bound_block));
      if ((u8_at(b, vb + 3) & 15) > 1) need += 4;
      if (need > stride[bound_block]) return c.fail("draw flags wider than the vertex stride");
      if (((flags >> 5) & 7) > 4) return c.fail("more than 4 bones per vertex");
      std::uint32_t degenerate_free = 0;
      for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t v = index(first + i);
        if (v < low || v >= static_cast<std::uint32_t>(low) + span) return c.fail("index outside the draw range");
      }
      // Only triangles with three different indices count. The strip 0 1 2 2 3 has three windows
      // but just one such triangle, so it must store 1; count_walk takes its total from that
      // stored number.
      if (op == 7) {
        for (std::uint32_t i = 0; i + 2 < count; ++i) {
          std::uint16_t x = index(first + i), y = index(first + i + 1), z = index(first + i + 2);
          if (x != y && x != z && y != z) ++degenerate_free;
        }
        if (degenerate_free != mesh_u16(b, at + 8)) return c.fail("STRIP triangle count does not match its strip");
      }
      strip_cursor += count;
    }
    // Each command is at least 4 bytes long, so a list without an end reaches the block's limit
    // and fails instead of looping.
    at += size;
  }
  if (strip_cursor > k) return c.fail("draw commands beyond the index data");
  return true;
}

// Requires only the magic, not a passed mesh_data_check, so it tests the material table's extent
// itself before writing.
int mesh_remap_colours(std::uint8_t* bytes, std::uint32_t size, const std::int16_t (*from)[3],
                       const std::int16_t (*to)[3], int count) {
  const MeshData b{bytes, size};
  if (!bytes || !from || !to || count <= 0 || !is_mesh_data(b)) return 0;
  const std::uint32_t table = mesh_header_word(b, kMeshMaterials);
  const std::uint32_t n = model_material_count(b);
  // Dividing the remaining bytes avoids multiplying the count: 100 bytes left hold 100 / 24 = 4
  // records.
  if (!table || table + 4 > size || n > (size - table - 4) / kMaterialRecordBytes) return 0;
  int changed = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint8_t* diffuse = bytes + table + 4 + kMaterialRecordBytes * i + 8;
    for (int k = 0; k < count; ++k) {
      // Source values outside 0..255 can never match a stored byte. The fourth diffuse byte is
      // neither compared nor changed.
      if (diffuse[0] != from[k][0] || diffuse[1] != from[k][1] || diffuse[2] != from[k][2]) continue;
      for (int c = 0; c < 3; ++c) diffuse[c] = static_cast<std::uint8_t>(std::clamp<int>(to[k][c], 0, 255));
      ++changed;
      // The first matching pair wins. Without the break, a swap such as A to B and B to A would
      // turn the new colour back within the same material.
      break;
    }
  }
  return changed;
}

// The key is the last word of the header, at 0x44 of 0x48 bytes, so the header size test covers
// the write; the magic is not looked at.
bool mesh_set_key(std::uint8_t* bytes, std::uint32_t size, std::uint32_t key) {
  if (!bytes || size < kMeshHeaderBytes) return false;
  plat::store_u32_le(bytes + kMeshKey, key);
  return true;
}
