// Relocatable blocks as the character loaders walk them: counts, tables and
// entries that point past the block are refused, never followed.
#include "graphics/characters/fixed_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "writers/packed_block_writer.h"

namespace {

class FixedBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    reset_graphics_startup();
    reset_motion_banks();
  }
  void TearDown() override {
    reset_graphics_startup();
    reset_motion_banks();
    TexTerm();
  }
  static std::uint8_t* in_area(const std::vector<std::uint8_t>& bytes) {
    auto* p = static_cast<std::uint8_t*>(heap_malloc_in(1, bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
  }
  // Three entries: two words of data, then one empty.
  static std::vector<std::uint8_t> three_entries() {
    writers::RelocatableBlockWriter w(3);
    const std::uint32_t words[2] = {7, 9};
    w.set_entry(0, w.add_data(&words[0], 4));
    w.set_entry(1, w.add_data(&words[1], 4));
    return w.finish();
  }
};

TEST_F(FixedBlockTest, EntriesAreReadOnlyInsideTheBlock) {
  const std::vector<std::uint8_t> good = three_entries();
  const auto size = static_cast<std::uint32_t>(good.size());
  std::uint8_t* b = in_area(good);
  ASSERT_TRUE(fix_up_character_block(b, size));
  EXPECT_EQ(fixed_entry_count(b, size), 3u);
  const ArenaAddr base = arena_addr(b);
  const ArenaAddr e0 = fixed_entry(b, size, 0), e1 = fixed_entry(b, size, 1);
  ASSERT_NE(e0, 0u);
  EXPECT_EQ(arena_read_u32(e0), 7u);
  EXPECT_EQ(arena_read_u32(e1), 9u);
  EXPECT_EQ(fixed_entry(b, size, 2), 0u);  // empty
  EXPECT_EQ(fixed_entry(b, size, 3), 0u);  // past the count
  // An entry holds the bytes up to the block end, not one more.
  const std::uint32_t to_end = base + size - e1;
  EXPECT_EQ(fixed_entry_holding(b, size, 1, to_end), e1);
  EXPECT_EQ(fixed_entry_holding(b, size, 1, to_end + 1), 0u);
  // Seen as a shorter block, the table runs past it: only what fits counts.
  const std::uint32_t table = arena_read_u32(base + 4) - base;
  EXPECT_EQ(fixed_entry_count(b, table + 4), 1u);
  EXPECT_EQ(fixed_entry_count(b, 4), 0u);
  EXPECT_EQ(fixed_entry_count(nullptr, 0), 0u);
}

TEST_F(FixedBlockTest, BrokenTablesAreRefusedUnchanged) {
  struct Case {
    const char* what;
    std::uint32_t at, value;  // a word rewritten in the good block
    std::uint32_t size_cut;   // bytes cut off its end
    BlockError error;
  };
  const std::vector<std::uint8_t> good = three_entries();
  const std::uint32_t table = plat::load_u32_le(good.data() + 4);
  const Case cases[] = {
      {"table inside the header", 4, 4, 0, BlockError::None},
      {"count past the block", 0, 1000, 0, BlockError::BadTable},
      {"table past the block", 4, 0x10000, 0, BlockError::BadTable},
      {"entry past the block", table + 4, 0x10000, 0, BlockError::BadTable},
      {"block cut inside its table", 0, 3, static_cast<std::uint32_t>(good.size()) - table - 4, BlockError::BadTable},
      {"header only half there", 0, 3, static_cast<std::uint32_t>(good.size()) - 6, BlockError::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bad = good;
    plat::store_u32_le(bad.data() + c.at, c.value);
    bad.resize(bad.size() - c.size_cut);
    std::uint8_t* b = in_area(bad);
    BlockError error = BlockError::Truncated;
    EXPECT_FALSE(fix_up_character_block(b, static_cast<std::uint32_t>(bad.size()), &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(std::memcmp(b, bad.data(), bad.size()), 0);
  }
}

TEST_F(FixedBlockTest, LoadersRefuseBlocksWhoseCountsOrPicturesRunPastTheirEnd) {
  // A picture entry whose header would run past the block: no image.
  writers::RelocatableBlockWriter w(1);
  const std::uint8_t tail[8] = {};
  w.set_entry(0, w.add_data(tail, sizeof tail));
  const std::vector<std::uint8_t> short_picture = w.finish();
  const auto size = static_cast<std::uint32_t>(short_picture.size());
  std::uint8_t* sheet = in_area(short_picture);
  ASSERT_TRUE(fix_up_character_block(sheet, size));
  EXPECT_EQ(kit_block_image(sheet, size, 0), nullptr);
  EXPECT_EQ(kit_block_image(sheet, size, 1), nullptr);
  EXPECT_EQ(kit_block_image(sheet, size, -1), nullptr);

  // A kept texture list with the same short picture, and one whose count
  // runs past it: both refused, nothing bound.
  startup_table_loaded(kFirstKeptTextureList, in_area(short_picture), size);
  EXPECT_EQ(g_graphics_startup.refused, 1);
  std::vector<std::uint8_t> counted = short_picture;
  plat::store_u32_le(counted.data(), 5000);
  startup_table_loaded(kFirstKeptTextureList + 1, in_area(counted), size);
  EXPECT_EQ(g_graphics_startup.refused, 2);

  // A motion bank whose outer count runs past it.
  std::vector<std::uint8_t> bank = writers::write_packed_block(counted, 0);
  EXPECT_FALSE(motion_bank_register(0, in_area(bank), static_cast<std::uint32_t>(bank.size())));
  EXPECT_EQ(motion_bank_loaded(0), 0);
}

}  // namespace
