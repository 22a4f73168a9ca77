// Model data blocks: header queries, the one-time check of malformed
// blocks, node bind matrices, material conversion and the list index form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/data/mesh.h"
#include "graphics/renderer/model_data.h"
#include "graphics/renderer/model_device_data.h"
#include "platform/byte_order.h"
#include "writers/mesh_writer.h"

namespace {

using namespace writers;

// The same flags set the stride, the vertex packing and the draw commands, so the three agree
// unless a case changes one on purpose.
constexpr std::uint8_t kFlags = kDrawColour | draw_bones(1);

// The view only points into the vector. The vector must outlive it, and a resize calls for a new
// view.
MeshData view(const std::vector<std::uint8_t>& b) { return MeshData{b.data(), static_cast<std::uint32_t>(b.size())}; }

// A small valid model: 3 nodes, 2 materials, 3 texture ids, one vertex
// block of 8 vertices, and the display list the caller writes.
MeshDataSpec base_spec(const std::function<void(DisplayListWriter&)>& list) {
  MeshDataSpec spec;
  spec.nodes.resize(3);
  spec.materials.resize(2);
  spec.texture_ids = {10, 20, 30};
  MeshVertexBlockSpec vb;
  // The stride must come from the same arguments as pack_vertices() below, or the vertices would
  // not lie where the block says.
  vb.stride = vertex_stride(kFlags, false);
  vb.bones_per_vertex = 1;
  vb.vertex_count = 8;
  vb.vertices = pack_vertices(kFlags, false, std::vector<MeshVertex>(8));
  spec.vertex_blocks.push_back(vb);
  spec.sub_parts = 2;
  DisplayListWriter dl;
  // The list has to be written before the indices and bytes are taken, because the draw commands
  // add to both.
  list(dl);
  spec.indices = dl.indices();
  spec.display_list = dl.bytes();
  return spec;
}

// Uses the highest values the small model allows: node 2 of 0 to 2, material 1 of 0 to 1, texture
// 2 of 0 to 2, and a fan over all 8 vertices. The callback stands before the draws because a draw
// with no vertex block chosen is refused.
void good_list(DisplayListWriter& dl) {
  dl.bones({0, 2});
  dl.callback(0);
  dl.material(1);
  dl.texture(2);
  dl.part(2);
  dl.strip(kFlags, {0, 1, 2, 3}, 0, 4);
  dl.list(kFlags, {4, 5, 6}, 4, 3);
  dl.fan(kFlags, {0, 1, 2, 3, 4}, 0, 8);
  dl.end();
}

TEST(ModelData, HeaderQueries) {
  std::vector<std::uint8_t> b = write_mesh_data(base_spec(good_list));
  MeshData m = view(b);
  EXPECT_EQ(is_mesh_data(m), 1);
  EXPECT_EQ(is_mesh_data(MeshData{}), 0);
  EXPECT_EQ(model_node_count(m), 3);
  EXPECT_EQ(model_count_q(m), 2);
  EXPECT_EQ(model_count_r(m), 0);
  // An empty view gives just the fixed 96. For the full block n = 3, t = 3, p = 1, q = 2 and r =
  // 0, so the sum is 192 + 96 + 1 + 192 + 4 + 4 + 66 = 555.
  EXPECT_EQ(model_runtime_size(MeshData{}), 96u);
  // 64n + 96 + ceil(t / 8) + 64t + 4p + 2q + 5r + 66
  EXPECT_EQ(model_runtime_size(m), 64u * 3 + 96 + 1 + 64 * 3 + 4 + 4 + 66);
  EXPECT_EQ(mesh_shared_size(m), 64u * 3 + 96 + 96 * 2 + 4 + 64);
  // The node table is a 4-byte head followed by 24 bytes per node, here 76 bytes in total.
  EXPECT_EQ(model_after_nodes(m), mesh_header_word(m, kMeshNodes) + 4 + 24 * 3);

  MeshDataSpec none = base_spec([](DisplayListWriter& dl) { dl.end(); });
  // Without nodes the 64n term is replaced by a single 64, not by 0, and there is no position
  // after the nodes to return.
  none.nodes.clear();
  std::vector<std::uint8_t> nb = write_mesh_data(none);
  EXPECT_EQ(model_runtime_size(view(nb)), 96u + 64 + 1 + 64 * 3 + 4 + 4 + 66) << "no nodes adds 64";
  EXPECT_EQ(model_after_nodes(view(nb)), 0u);
  EXPECT_EQ(model_no_node_record()[0], 0xff);
}

TEST(ModelData, TextureIndexSearchesInOrderThenByHalving) {
  // The first list is unsorted, so its entries can only be found by looking in order. The second
  // is ascending, as a search by halving needs.
  for (std::vector<std::uint16_t> ids : {std::vector<std::uint16_t>{5, 3, 9, 1, 7},
                                         std::vector<std::uint16_t>{1, 3, 5, 7, 9, 11}}) {
    MeshDataSpec spec = base_spec([](DisplayListWriter& dl) { dl.end(); });
    spec.texture_ids = ids;
    std::vector<std::uint8_t> b = write_mesh_data(spec);
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(model_texture_index(view(b), ids[i]), i);
    // A missing id gives the number of ids, one past the last valid index. 100 lies above all
    // entries, while 4 falls between two of them.
    EXPECT_EQ(model_texture_index(view(b), 100), ids.size());
    EXPECT_EQ(model_texture_index(view(b), 4), ids.size());
  }
}

TEST(ModelData, BonesCommandsAreSizedByTheirCount) {
  // The sizes fit three bytes plus one per bone, rounded up to a multiple of four: 5 bones give 8,
  // and 6 give 9, hence 12.
  for (auto [n, size] : {std::pair{1, 4u}, {2, 8u}, {5, 8u}, {6, 12u}, {0, 4u}}) {
    DisplayListWriter dl;
    dl.bones(std::vector<std::uint8_t>(static_cast<std::size_t>(n), 0));
    EXPECT_EQ(dl.bytes().size(), size) << n;
    EXPECT_EQ(display_command_size(dl.bytes().data()), size) << n;
  }
}

// Each case damages a valid block; the check must refuse it (and say why).
TEST(ModelData, MalformedBlocksAreRefused) {
  using Edit = std::function<void(std::vector<std::uint8_t>&)>;
  using List = std::function<void(DisplayListWriter&)>;
  // Reads the display list's offset from the header, so that an edit can reach single command
  // bytes. The extra 4 in some edits steps over the leading CALLBACK command.
  auto list_at = [](const std::vector<std::uint8_t>& b) { return plat::load_u32_le(b.data() + kMeshDisplayList); };
  struct Case {
    const char* name;
    List list;
    // Null when the list alone is already malformed; otherwise it damages the finished block.
    Edit edit;
  };
  const Case cases[] = {
      {"truncated header", good_list, [](auto& b) { b.resize(0x40); }},
      {"wrong magic", good_list, [](auto& b) { b[0] ^= 1; }},
      {"zero offset", good_list, [](auto& b) { plat::store_u32_le(b.data() + kMeshBounds, 0); }},
      {"offset past the end", good_list, [](auto& b) { plat::store_u32_le(b.data() + kMeshIndices, 0xfffffff0u); }},
      {"node count past the end", good_list,
       [](auto& b) { plat::store_u16_le(b.data() + plat::load_u32_le(b.data() + kMeshNodes), 0xffff); }},
      {"vertex count past the end", good_list,
       [](auto& b) {
         // The word at t + 4 is the first block's offset, counted from the table and not from the
         // start of the data. The block opens with its 16-bit vertex count.
         std::uint32_t t = plat::load_u32_le(b.data() + kMeshVertexBlocks);
         plat::store_u16_le(b.data() + t + plat::load_u32_le(b.data() + t + 4), 0xffff);
       }},
      {"index count past the end", good_list,
       [](auto& b) { plat::store_u16_le(b.data() + plat::load_u32_le(b.data() + kMeshIndices), 0xfff0); }},
      {"list without END", [](DisplayListWriter& dl) { dl.nop(); },
       [&](auto& b) { b.resize(list_at(b) + 4); }},
      {"BONES beyond the 19-bone palette",
       [](DisplayListWriter& dl) {
         dl.bones(std::vector<std::uint8_t>(20, 0));
         dl.end();
       },
       nullptr},
      {"BONES node beyond the node count",
       [](DisplayListWriter& dl) {
         // The model has nodes 0 to 2, so 3 is the first invalid number.
         dl.bones({3});
         dl.end();
       },
       nullptr},
      {"MATERIAL index", [](DisplayListWriter& dl) { dl.material(2), dl.end(); }, nullptr},
      {"TEXTURE slot", [](DisplayListWriter& dl) { dl.texture(3), dl.end(); }, nullptr},
      {"PART index", [](DisplayListWriter& dl) { dl.part(3), dl.end(); }, nullptr},
      {"CALLBACK index", [](DisplayListWriter& dl) { dl.callback(1), dl.end(); }, nullptr},
      {"draw before a vertex block",
       [](DisplayListWriter& dl) {
         dl.strip(kFlags, {0, 1, 2}, 0, 3);
         dl.end();
       },
       nullptr},
      {"index outside the draw range",
       [](DisplayListWriter& dl) {
         dl.callback(0);
         // Vertex 5 exists in the block of 8, but the draw declares only vertices 0 to 2.
         dl.strip(kFlags, {0, 1, 5}, 0, 3);
         dl.end();
       },
       nullptr},
      {"draw range beyond the block",
       [](DisplayListWriter& dl) {
         dl.callback(0);
         // Three vertices from 6 on would need vertex 8, while the block ends at 7.
         dl.strip(kFlags, {0, 1, 2}, 6, 3);
         dl.end();
       },
       nullptr},
      {"count beyond the index data",
       [](DisplayListWriter& dl) {
         dl.callback(0);
         dl.list(kFlags, {0, 1, 2}, 0, 3);
         dl.end();
       },
       [&](auto& b) { b[list_at(b) + 4 + 2] = 2; }},
      {"strip triangle count not its strip",
       [](DisplayListWriter& dl) {
         // The repeated 2 makes two of the three index windows degenerate, which leaves one real
         // triangle. The edit stores 3, the number of all windows.
         dl.callback(0);
         dl.strip(kFlags, {0, 1, 2, 2, 3}, 0, 4);
         dl.end();
       },
       [&](auto& b) { b[list_at(b) + 4 + 8] = 3; }},
      {"flags wider than the stride",
       [](DisplayListWriter& dl) {
         dl.callback(0);
         // Normals make the vertex longer than the stride the block was written with.
         dl.strip(kFlags | kDrawNormals, {0, 1, 2}, 0, 3);
         dl.end();
       },
       nullptr},
      {"STRIP with one index",
       [](DisplayListWriter& dl) {
         dl.callback(0);
         dl.strip(kFlags, {0}, 0, 1);
         dl.end();
       },
       nullptr},
  };
  std::vector<std::uint8_t> good = write_mesh_data(base_spec(good_list));
  std::string why;
  // The undamaged block must pass first; otherwise the refusals below would prove nothing about
  // the damage.
  ASSERT_TRUE(mesh_data_check(view(good), &why)) << why;
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b = write_mesh_data(base_spec(c.list));
    if (c.edit) c.edit(b);
    // Cleared for each case, so an old message cannot stand in for a missing one.
    why.clear();
    EXPECT_FALSE(mesh_data_check(view(b), &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST(ModelData, OpcodeAbove18EndsTheListAtOnce) {
  std::vector<std::uint8_t> b = write_mesh_data(base_spec([](DisplayListWriter& dl) {
    dl.raw({19, 0, 0, 0});
    dl.material(200);  // never reached
  }));
  EXPECT_TRUE(mesh_data_check(view(b), nullptr));
  int seen = 0;
  // The visitor counts its calls and returns 0. The scan itself returns 1 with no call made, so
  // the unknown opcode is not handed to the visitor either. material(200) would fail the check if
  // it were reached, as there are two materials.
  EXPECT_EQ(display_list_scan(view(b), [](const std::uint8_t*, void* n) { return ++*static_cast<int*>(n), 0; }, &seen),
            1);
  EXPECT_EQ(seen, 0);
}

TEST(ModelDeviceData, BindMatricesFromNodeRecords) {
  MeshDataSpec spec = base_spec([](DisplayListWriter& dl) { dl.end(); });
  // About a quarter turn around z. The value is some 4e-6 short of exact, which the tolerance of
  // 1e-5 below allows for.
  spec.nodes[1].rotation[2] = 1.5708f;
  spec.nodes[1].translation[0] = 1;
  spec.nodes[1].translation[1] = 2;
  spec.nodes[1].translation[2] = 3;
  std::vector<std::uint8_t> b = write_mesh_data(spec);
  MeshShared s;
  s.block = view(b);
  ASSERT_EQ(build_bind_matrices(&s), 0);
  // Matrices act on row vectors: the x axis turns to (0, 1, 0), the y axis to (-1, 0, 0), and the
  // translation stands in the last row.
  const float want[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(s.bind_matrices[1].m[r][c], want[r][c], 1e-5) << r << "," << c;

  spec.nodes.clear();
  std::vector<std::uint8_t> nb = write_mesh_data(spec);
  MeshShared none;
  none.block = view(nb);
  build_bind_matrices(&none);
  // A model without nodes still gets one matrix, the identity, so index 0 is valid.
  ASSERT_EQ(none.bind_matrices.size(), 1u);
  EXPECT_TRUE(plat::D3DXMatrixIsIdentity(&none.bind_matrices[0]));
}

TEST(ModelDeviceData, MaterialsConvertFromStoredRecords) {
  MeshDataSpec spec = base_spec([](DisplayListWriter& dl) { dl.end(); });
  spec.materials.resize(3);
  spec.materials[0] = MeshMaterialSpec{3, 1, {255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255}, 200.0f};
  spec.materials[1] = MeshMaterialSpec{1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, 50.0f};
  spec.materials[2] = MeshMaterialSpec{2, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, -300.0f};
  std::vector<std::uint8_t> b = write_mesh_data(spec);
  MeshShared s;
  s.block = view(b);
  s.material_count = 3;
  convert_materials(&s);
  const ModelMaterial& a = s.materials[0];
  EXPECT_EQ(a.kind, 2);
  // The stored power 200 is limited to 128 here, while stored_power and specular_map_scale keep
  // the full 200. The limit works both ways: -300 in the third record becomes -128.
  EXPECT_FLOAT_EQ(a.specular[3], 128.0f);
  EXPECT_FLOAT_EQ(a.stored_power, 200.0f);
  EXPECT_FLOAT_EQ(a.specular_map_scale, 200.0f);
  EXPECT_EQ(a.environment_amount, 0);
  EXPECT_FLOAT_EQ(a.ambient_factors[0], 1.0f);
  // Colour bytes are divided by 255, so 128 becomes about 0.502.
  EXPECT_FLOAT_EQ(a.diffuse[3], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(a.specular[2], 1.0f);
  const ModelMaterial& k1 = s.materials[1];
  EXPECT_EQ(k1.kind, 1);
  // The amount is the stored byte less one, kept in a byte: 1 gives 0, 4 gives 3, and 0 wraps to
  // 255.
  EXPECT_EQ(k1.environment_amount, 255) << "a stored 0 wraps";
  EXPECT_FLOAT_EQ(k1.specular[3], 0.0f);
  // For this kind the stored power of 50 is not taken over.
  EXPECT_FLOAT_EQ(k1.stored_power, 0.0f);
  EXPECT_EQ(s.materials[2].environment_amount, 3);
  EXPECT_FLOAT_EQ(s.materials[2].specular[3], -128.0f);
}

TEST(ModelDeviceData, ListFormOfStripsListsAndFans) {
  std::vector<std::uint8_t> b = write_mesh_data(base_spec([](DisplayListWriter& dl) {
    dl.callback(0);
    dl.strip(kFlags, {0, 1, 2, 2, 3, 4}, 0, 5);  // s = 6, t = 2
    dl.strip(kFlags, {6, 7}, 6, 2);              // s = 2: consumed, nothing written
    dl.list(kFlags, {5, 6, 7}, 5, 3);
    dl.fan(kFlags, {0, 1, 2, 3}, 0, 4);          // t = 2
    dl.end();
  }));
  ASSERT_TRUE(mesh_data_check(view(b), nullptr));
  // In the first strip the windows 1 2 2 and 2 2 3 are degenerate and drop out. The window 2 3 4
  // has an odd position, so two indices are swapped to 2 4 3 to keep the winding. The fan becomes
  // 0 1 2 and 0 2 3.
  const std::vector<std::uint16_t> want = {0, 1, 2, 2, 4, 3, 5, 6, 7, 0, 1, 2, 0, 2, 3};
  EXPECT_EQ(list_form_indices(view(b)), want);
}

TEST(ModelData, ReplacedPositionsMatchInSixteenths) {
  MeshDataSpec spec = base_spec([](DisplayListWriter& dl) { dl.end(); });
  std::vector<MeshVertex> v(3);
  // In sixteenths these are 16, 16.8 and 17.6. The fraction is cut, so the first two match 16 and
  // the third, at 17, does not; rounding would have lost the second one.
  const float xs[3] = {1.0f, 1.05f, 1.1f};
  for (int i = 0; i < 3; ++i) {
    v[i].position[0] = xs[i];
    v[i].position[1] = -2.0f;
  }
  // The count must be lowered along with the vertices, since the base model declares 8.
  spec.vertex_blocks[0].vertex_count = 3;
  spec.vertex_blocks[0].vertices = pack_vertices(kFlags, false, v);
  std::vector<std::uint8_t> b = write_mesh_data(spec);
  // Both triples are in sixteenths: (1, -2, 0) is replaced by (2, 0, 1).
  const std::int16_t from[1][3] = {{16, -32, 0}}, to[1][3] = {{32, 0, 16}};
  mesh_replace_positions(b.data(), static_cast<std::uint32_t>(b.size()), from, to, 1);
  std::uint32_t t = plat::load_u32_le(b.data() + kMeshVertexBlocks);
  // The vertices start 8 bytes into the block, behind its head.
  std::uint32_t vb = t + plat::load_u32_le(b.data() + t + 4) + 8;
  auto x_of = [&](int i) {
    float f;
    std::memcpy(&f, b.data() + vb + i * vertex_stride(kFlags, false), 4);
    return f;
  };
  EXPECT_FLOAT_EQ(x_of(0), 2.0f);
  EXPECT_FLOAT_EQ(x_of(1), 2.0f);
  // A position that does not match keeps its exact float and is not snapped to sixteenths.
  EXPECT_FLOAT_EQ(x_of(2), 1.1f);
}

}  // namespace
