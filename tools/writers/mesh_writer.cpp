/*
 * Builds binary mesh data from a description, and the display list and vertex bytes that the
 * description needs. A caller packs vertices, records drawing commands in a DisplayListWriter,
 * puts both into a MeshDataSpec, and write_mesh_data turns that into one block with a header of
 * section offsets. Draw commands and their indices grow side by side in the writer, and a command
 * stores no start position, so the order of the commands is also the order of the index runs.
 * Vertex layout depends on the same draw flags in vertex_stride and pack_vertices, which must be
 * changed together.
 */
#include "writers/mesh_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace writers {

namespace {

// The magic, nine section offsets from byte 4 to 0x27, and the key at 0x44; the bytes between stay
// zero.
constexpr std::uint32_t kHeaderBytes = 0x48;

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  std::size_t at = out.size();
  out.resize(at + 2);
  plat::store_u16_le(out.data() + at, v);
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::size_t at = out.size();
  out.resize(at + 4);
  plat::store_u32_le(out.data() + at, v);
}

// Copies the bit pattern, so the float is stored exactly and in little-endian order.
void put_f32(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  put_u32(out, v);
}

void align4(std::vector<std::uint8_t>& out) {
  while (out.size() % 4) out.push_back(0);
}

void patch_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) { plat::store_u32_le(out.data() + at, v); }

// D3DCOLOR order in memory: B, G, R, A for the components x, y, z, w.
void put_colour_type(std::vector<std::uint8_t>& out, const std::uint8_t xyzw[4]) {
  out.push_back(xyzw[2]);
  out.push_back(xyzw[1]);
  out.push_back(xyzw[0]);
  out.push_back(xyzw[3]);
}

}  // namespace

// Sections are appended in order and their starts noted in o; the header words are filled in at
// the end, when they are known. Section offsets count from the start of the block, while offsets
// inside the vertex section are relative to their own parent. Counts are mostly 16-bit, so lists
// must stay within 65535 entries.
std::vector<std::uint8_t> write_mesh_data(const MeshDataSpec& spec, MeshDataOffsets* offsets_out) {
  std::vector<std::uint8_t> out(kHeaderBytes, 0);
  MeshDataOffsets o{};
  plat::store_u32_le(out.data(), kMeshMagic);
  plat::store_u32_le(out.data() + 0x44, spec.key);

  o.nodes = static_cast<std::uint32_t>(out.size());
  put_u16(out, static_cast<std::uint16_t>(spec.nodes.size()));
  put_u16(out, 0);
  for (const MeshNodeSpec& n : spec.nodes) {
    for (float f : n.rotation) put_f32(out, f);
    for (float f : n.translation) put_f32(out, f);
  }
  // The parent table is left out altogether when no parents are given. Given a short one, the
  // remaining nodes get -1, stored as 0xffff, so there is one entry per node.
  if (!spec.parents.empty()) {
    for (std::size_t i = 0; i < spec.nodes.size(); ++i)
      put_u16(out, static_cast<std::uint16_t>(i < spec.parents.size() ? spec.parents[i] : -1));
    while (out.size() % 4) out.push_back(0);
  }

  o.materials = static_cast<std::uint32_t>(out.size());
  put_u16(out, static_cast<std::uint16_t>(spec.materials.size()));
  put_u16(out, 0);
  for (const MeshMaterialSpec& m : spec.materials) {
    out.push_back(m.kind);
    out.push_back(0);
    out.push_back(m.environment_plus_one);
    out.push_back(0);
    for (std::uint8_t b : m.ambient) out.push_back(b);
    for (std::uint8_t b : m.diffuse) out.push_back(b);
    for (std::uint8_t b : m.specular) out.push_back(b);
    out.push_back(0);
    put_f32(out, m.specular_power);
    put_u32(out, 0);
  }

  o.textures = static_cast<std::uint32_t>(out.size());
  put_u16(out, static_cast<std::uint16_t>(spec.texture_ids.size()));
  // The ids follow the count directly, without the padding word other sections have; two ids make
  // 6 bytes, and align4 adds 2.
  for (std::uint16_t id : spec.texture_ids) put_u16(out, id);
  align4(out);

  o.vertex_blocks = static_cast<std::uint32_t>(out.size());
  put_u16(out, static_cast<std::uint16_t>(spec.vertex_blocks.size()));
  put_u16(out, 0);
  // The table is written as zeros and each entry is patched when its block starts, because a
  // block's position depends on the size of those before it.
  std::size_t table_entries = out.size();
  for (std::size_t i = 0; i < spec.vertex_blocks.size(); ++i) put_u32(out, 0);
  for (std::size_t i = 0; i < spec.vertex_blocks.size(); ++i) {
    const MeshVertexBlockSpec& b = spec.vertex_blocks[i];
    align4(out);
    std::size_t start = out.size();
    patch_u32(out, table_entries + 4 * i, static_cast<std::uint32_t>(start - o.vertex_blocks));
    put_u16(out, b.vertex_count);
    out.push_back(b.stride);
    out.push_back(b.bones_per_vertex);
    // Placeholder for the offset of the shape targets, counted from the block start; it stays 0
    // for a block without targets.
    put_u32(out, 0);
    out.insert(out.end(), b.vertices.begin(), b.vertices.end());
    if (!b.targets.empty()) {
      align4(out);
      std::size_t table = out.size();
      patch_u32(out, start + 4, static_cast<std::uint32_t>(table - start));
      put_u32(out, static_cast<std::uint32_t>(b.targets.size()));
      // All 12-byte records are reserved before the target data. With two targets they fill bytes
      // 4 to 27 of the table, and the first data starts at 28.
      std::size_t records = out.size();
      out.resize(out.size() + 12 * b.targets.size(), 0);
      for (std::size_t t = 0; t < b.targets.size(); ++t) {
        const MeshShapeTargetSpec& s = b.targets[t];
        // Three floats make one delta, so 12 floats count as 4 deltas.
        std::uint16_t m = static_cast<std::uint16_t>(s.deltas.size() / 3);
        std::uint8_t* r = out.data() + records + 12 * t;
        plat::store_u16_le(r, s.channel);
        plat::store_u16_le(r + 2, m);
        // An index offset of 0 marks a target without an index list. It cannot be a real position,
        // since the table starts with the target count.
        std::uint32_t index_at = 0;
        if (!s.indices.empty()) {
          index_at = static_cast<std::uint32_t>(out.size() - table);
          for (std::uint16_t v : s.indices) put_u16(out, v);
          align4(out);
        }
        std::uint32_t delta_at = static_cast<std::uint32_t>(out.size() - table);
        for (float f : s.deltas) put_f32(out, f);
        // Appending may have moved the storage, so the record's address is worked out afresh
        // before the offsets are stored.
        r = out.data() + records + 12 * t;
        plat::store_u32_le(r + 4, index_at);
        plat::store_u32_le(r + 8, delta_at);
      }
    }
  }
  align4(out);

  o.indices = static_cast<std::uint32_t>(out.size());
  put_u16(out, static_cast<std::uint16_t>(spec.indices.size()));
  for (std::uint16_t v : spec.indices) put_u16(out, v);
  align4(out);

  o.display_list = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), spec.display_list.begin(), spec.display_list.end());
  align4(out);

  o.shape_count = static_cast<std::uint32_t>(out.size());
  put_u16(out, spec.shape_channels);
  put_u16(out, 0);

  o.bounds = static_cast<std::uint32_t>(out.size());
  const MeshBoundsSpec& bv = spec.bounds;
  out.push_back(bv.kind);
  out.push_back(0);
  out.push_back(0);
  out.push_back(0);
  // A kind other than 0, 1 or 3 leaves just the four kind bytes.
  if (bv.kind == 0) {
    for (float f : bv.box) put_f32(out, f);
  } else if (bv.kind == 1) {
    for (int i = 0; i < 3; ++i) put_f32(out, bv.sphere[i]);
    put_f32(out, bv.sphere[3]);
  } else if (bv.kind == 3) {
    put_u16(out, static_cast<std::uint16_t>(bv.points.size()));
    put_u16(out, 0);
    for (const auto& p : bv.points)
      for (float f : p) put_f32(out, f);
  }

  o.sub_parts = static_cast<std::uint32_t>(out.size());
  put_u16(out, spec.sub_parts);
  put_u16(out, 0);

  // The order of this array is the order of the header words, so it must match the reader and not
  // be sorted by position.
  const std::uint32_t words[9] = {o.nodes,        o.materials,   o.textures, o.vertex_blocks, o.indices,
                                  o.display_list, o.shape_count, o.bounds,   o.sub_parts};
  for (int i = 0; i < 9; ++i) plat::store_u32_le(out.data() + 4 + 4 * i, words[i]);
  if (offsets_out) *offsets_out = o;
  return out;
}

// Each command starts with this 4-byte word, and longer ones append whole multiples of 4 bytes,
// which keeps the list aligned.
void DisplayListWriter::word(std::uint8_t op, std::uint8_t b1, std::uint16_t value) {
  bytes_.push_back(op);
  bytes_.push_back(b1);
  put_u16(bytes_, value);
}

void DisplayListWriter::material(std::uint16_t index) { word(kOpMaterial, 0, index); }
void DisplayListWriter::texture(std::uint16_t slot) { word(kOpTexture, 0, slot); }

void DisplayListWriter::bones(const std::vector<std::uint8_t>& nodes) {
  // Rounds the 3 leading bytes plus the nodes up to 4: one node fits in 4 bytes, while two to five
  // nodes take 8.
  std::size_t size = nodes.empty() ? 4 : (3 + nodes.size() + 3) / 4 * 4;
  std::size_t at = bytes_.size();
  bytes_.resize(at + size, 0);
  bytes_[at] = kOpBones;
  bytes_[at + 2] = static_cast<std::uint8_t>(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) bytes_[at + 3 + i] = nodes[i];
}

void DisplayListWriter::callback(std::uint16_t index, std::uint8_t flags) { word(kOpCallback, flags, index); }

void DisplayListWriter::cull_box(const float min[3], const float max[3]) {
  word(kOpCullBox, 0, 0);
  for (int i = 0; i < 3; ++i) put_f32(bytes_, min[i]);
  for (int i = 0; i < 3; ++i) put_f32(bytes_, max[i]);
}

void DisplayListWriter::skip20() {
  std::size_t at = bytes_.size();
  bytes_.resize(at + 20, 0);
  bytes_[at] = kOpSkip20;
}

// Counts the triangles of a strip that have three different corners, leaving out the repeats used
// to join strips. In 0 1 2 2 3 3 4 5 only 0 1 2 and 3 4 5 count, so the result is 2 out of 6
// windows.
std::uint16_t strip_list_triangles(const std::vector<std::uint16_t>& s) {
  std::uint16_t t = 0;
  for (std::size_t i = 0; i + 2 < s.size(); ++i)
    if (s[i] != s[i + 1] && s[i] != s[i + 2] && s[i + 1] != s[i + 2]) ++t;
  return t;
}

// The word holds the number of indices, repeats included, and the triangle count follows
// separately. low and count are stored as passed, without a check against the indices. The
// trailing zero makes the command 12 bytes.
void DisplayListWriter::strip(std::uint8_t flags, const std::vector<std::uint16_t>& indices, std::uint16_t low,
                              std::uint16_t count) {
  word(kOpStrip, flags, static_cast<std::uint16_t>(indices.size()));
  put_u16(bytes_, low);
  put_u16(bytes_, count);
  put_u16(bytes_, strip_list_triangles(indices));
  put_u16(bytes_, 0);
  indices_.insert(indices_.end(), indices.begin(), indices.end());
}

// The word counts triangles here, not indices as in strip, so 12 indices are stored as 4.
void DisplayListWriter::list(std::uint8_t flags, const std::vector<std::uint16_t>& indices, std::uint16_t low,
                             std::uint16_t count) {
  word(kOpList, flags, static_cast<std::uint16_t>(indices.size() / 3));
  put_u16(bytes_, low);
  put_u16(bytes_, count);
  indices_.insert(indices_.end(), indices.begin(), indices.end());
}

void DisplayListWriter::fan(std::uint8_t flags, const std::vector<std::uint16_t>& indices, std::uint16_t low,
                            std::uint16_t count) {
  // A fan of n indices has n - 2 triangles; the test keeps shorter lists from wrapping the
  // unsigned size.
  word(kOpFan, flags, static_cast<std::uint16_t>(indices.size() >= 2 ? indices.size() - 2 : 0));
  put_u16(bytes_, low);
  put_u16(bytes_, count);
  indices_.insert(indices_.end(), indices.begin(), indices.end());
}

void DisplayListWriter::part(std::uint16_t index) { word(kOpPart, 0, index); }
void DisplayListWriter::texture2(std::uint16_t slot) { word(kOpTexture2, 0, slot); }
void DisplayListWriter::texture2_off() { word(kOpTexture2Off, 0, 0); }
void DisplayListWriter::filter(std::uint8_t mode) { word(kOpFilter, 0, mode); }

void DisplayListWriter::lod_bias(float bias) {
  word(kOpLodBias, 0, 0);
  put_f32(bytes_, bias);
}

void DisplayListWriter::nop() { word(kOpNop, 0, 0); }
// The cast to a byte first means -1 is stored as 0x00ff, with the upper byte zero.
void DisplayListWriter::cull(std::int8_t value) { word(kOpCull, 0, static_cast<std::uint8_t>(value)); }
void DisplayListWriter::end() { word(kOpEnd, 0, 0); }
// Nothing is checked or padded, so the caller has to supply whole, aligned commands.
void DisplayListWriter::raw(const std::vector<std::uint8_t>& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

// Position is always there; the flags add the rest. Weights, bones, normals and one texture
// coordinate set give 12 + 4 + 4 + 12 + 8 = 40 bytes. Bits 5 to 7 add one 4-byte bone field
// whatever their non-zero value, and bits 2 and 3 count the coordinate sets. The largest sum is
// 72, so it fits the byte.
std::uint8_t vertex_stride(std::uint8_t flags, bool weights_stream) {
  int s = 12;
  if (weights_stream) s += 4;
  if ((flags >> 5) & 7) s += 4;
  if (flags & kDrawNormals) s += 12;
  if (flags & kDrawTangent) s += 12;
  if (flags & kDrawColour) s += 4;
  s += 8 * ((flags >> 2) & 3);
  return static_cast<std::uint8_t>(s);
}

// The field order is fixed: position, weights, bones, normal, tangent, colour, coordinates.
// Weights and bones use the same B, G, R, A byte order as colours.
std::vector<std::uint8_t> pack_vertices(std::uint8_t flags, bool weights_stream, const std::vector<MeshVertex>& vs) {
  std::vector<std::uint8_t> out;
  for (const MeshVertex& v : vs) {
    for (float f : v.position) put_f32(out, f);
    if (weights_stream) put_colour_type(out, v.weights);
    if ((flags >> 5) & 7) put_colour_type(out, v.bones);
    if (flags & kDrawNormals)
      for (float f : v.normal) put_f32(out, f);
    if (flags & kDrawTangent)
      for (float f : v.tangent) put_f32(out, f);
    if (flags & kDrawColour) put_colour_type(out, v.colour);
    for (int s = 0; s < ((flags >> 2) & 3); ++s) {
      put_f32(out, v.uv[s][0]);
      put_f32(out, v.uv[s][1]);
    }
  }
  return out;
}

// Appends a vertex block but replaces the indices, display list and bounds of the spec, so a
// second call keeps both blocks and only the later drawing data. The list is copied as it stands;
// finish it, end command included, before calling.
void set_skinned_block(MeshDataSpec* spec, std::uint8_t flags, const std::vector<MeshVertex>& vertices,
                       const DisplayListWriter& list, const float box[6]) {
  MeshVertexBlockSpec block;
  block.bones_per_vertex = 2;
  block.stride = vertex_stride(flags, true);
  block.vertex_count = static_cast<std::uint16_t>(vertices.size());
  block.vertices = pack_vertices(flags, true, vertices);
  spec->vertex_blocks.push_back(block);
  spec->indices = list.indices();
  spec->display_list = list.bytes();
  spec->bounds.kind = 0;
  std::copy(box, box + 6, spec->bounds.box);
}

// Expects segments + 1 vertices per ring, the last one repeating the seam so that texture
// coordinates can differ there. With 8 segments, ring 1 and segment 2 give i = 11 and j = 20,
// hence triangles 11 20 12 and 12 20 21. Three such rings yield 96 indices; fewer than two rings
// yield none.
std::vector<std::uint16_t> ring_grid_triangles(int rings, int segments) {
  std::vector<std::uint16_t> tris;
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const auto i = static_cast<std::uint16_t>(r * (segments + 1) + s);
      const auto j = static_cast<std::uint16_t>(i + segments + 1);
      tris.insert(tris.end(), {i, j, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 1), j,
                               static_cast<std::uint16_t>(j + 1)});
    }
  return tris;
}

}  // namespace writers
