/*
 * Checks how start-up data files turn into entries of global tables. Each test generates a packed
 * file, unpacks it into memory area 1 through loaded(), and passes block and size to
 * startup_table_loaded or body_shape_loaded. The results are then read back from the model table,
 * the light lists and the refusal counter, for well-formed files and for ones that must be turned
 * down.
 */
#include "graphics/characters/graphics_startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/characters/light_sets.h"
#include "graphics/renderer/model_data.h"
#include "graphics/renderer/texture_registry.h"
#include "core/packed_block.h"
#include "writers/humanoid_writer.h"
#include "writers/packed_block_writer.h"

namespace {

class GraphicsStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    // The tables and the refusal counter are globals, so they are cleared before each test; the
    // exact counts of 0 and 1 expected below rely on it.
    reset_graphics_startup();
    reset_light_sets();
  }
  void TearDown() override {
    reset_graphics_startup();
    reset_light_sets();
    TexTerm();
  }
  // A generated file as the load queue hands it over: unpacked into area 1.
  static std::pair<void*, std::uint32_t> loaded(const std::vector<std::uint8_t>& file) {
    std::uint32_t size = packed_block_output_size(file.data(), file.size());
    // The packed bytes are only a temporary copy: unpacking gives a separate block, which goes to
    // the caller, and the copy is freed.
    void* raw = heap_malloc_in(1, file.size());
    std::memcpy(raw, file.data(), file.size());
    void* data = unpack_block_in_area(raw, file.size(), 1);
    heap_free(raw);
    return {data, size};
  }
};

TEST_F(GraphicsStartupTest, GeneratedModelListsFillTheStartupModelTable) {
  writers::DemoContext c;
  auto a = loaded(writers::write_startup_models_a(c));
  startup_table_loaded(0x10010, a.first, a.second);
  auto s = loaded(writers::write_startup_shadow_models(c));
  startup_table_loaded(0x1111a, s.first, s.second);
  EXPECT_EQ(g_graphics_startup.refused, 0);
  for (int i : {0, 1, 2, 3, 4}) {
    MeshData m = startup_model(i);
    // An assert, not an expect: it ends the test before the checks below are given a model with no
    // bytes.
    ASSERT_NE(m.bytes, nullptr) << i;
    EXPECT_TRUE(is_mesh_data(m)) << i;
    EXPECT_TRUE(in_arena(m.bytes, m.size));
  }
  EXPECT_EQ(model_node_count(startup_model(0)), 19);
  EXPECT_EQ(startup_model(5).bytes, nullptr);
  // The index one past the last entry must also give an empty model.
  EXPECT_EQ(startup_model(kStartupModelEntries).bytes, nullptr);
  // The table copies live in the start-up area.
  EXPECT_EQ(memory_area_of(startup_model(0).bytes), kStartupArea);
}

TEST_F(GraphicsStartupTest, TooManyEntriesForTheTableAreRefused) {
  writers::RelocatableBlockWriter w(20);
  std::uint32_t word = 1;
  for (int i = 0; i < 20; ++i) w.set_entry(i, w.add_data(&word, 4));
  std::vector<std::uint8_t> block = w.finish();
  auto d = loaded(writers::write_packed_block(block, 0));
  // Counted after loaded() has done its own allocating, so a difference at the end could only come
  // from the refused call.
  std::uint32_t live = area_live_blocks(kStartupArea);
  startup_table_loaded(0x10921, d.first, d.second);  // from entry 17: 37 > 32
  EXPECT_EQ(g_graphics_startup.refused, 1);
  // The first entry would still have fitted, so this shows that a list too long is not stored in
  // part.
  EXPECT_EQ(startup_model(17).bytes, nullptr);
  EXPECT_EQ(area_live_blocks(kStartupArea), live);
}

TEST_F(GraphicsStartupTest, BodyShapeFileGivesTheLightSetupLists) {
  auto b = loaded(writers::write_body_shape_file({}));
  body_shape_loaded(b.first, b.second);
  EXPECT_EQ(g_graphics_startup.refused, 0);
  ASSERT_NE(g_graphics_startup.body_shape_table, 0u);
  EXPECT_EQ(g_lights.list_counts[0], 1);
  EXPECT_EQ(g_lights.list_counts[1], 2);
  EXPECT_NE(startup_anim(1), 0u);
  apply_listed_light_setup(1, 1);
  EXPECT_EQ(g_lights.current.type, 3u);
  EXPECT_EQ(g_lights.sets[0].shadow_count, 4);
  // A body-shape file whose list records point past the block is refused.
  std::vector<std::uint8_t> bad = writers::write_body_shape_file({});
  auto c = loaded(bad);
  auto* bytes = static_cast<std::uint8_t*>(c.first);
  // Offsets are stored low byte first, and the low two bytes are enough for a file this small. The
  // word at byte 4 leads to the table, whose second word leads to the lists.
  std::uint32_t table = bytes[4] | bytes[5] << 8;
  std::uint32_t lists = bytes[table + 4] | bytes[table + 5] << 8;
  bytes[lists + 12] = 0xff;  // list 0's record offset
  bytes[lists + 13] = 0xff;
  // The good file left one entry in list 0. Clearing it makes the final count of 0 show that the
  // refused file added nothing.
  reset_light_sets();
  body_shape_loaded(c.first, c.second);
  EXPECT_EQ(g_graphics_startup.refused, 1);
  EXPECT_EQ(g_lights.list_counts[0], 0);
}

}  // namespace
