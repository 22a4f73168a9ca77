/*
 * Checks the unpacking of blocks that have a 32-byte header, either stored or zlib-compressed, and
 * the conversion of offsets inside a loaded block into arena addresses. Writer helpers build valid
 * blocks, which the tests then cut, corrupt or give false headers, comparing both the returned
 * pointer and the BlockError. Unpacked data and zlib's working memory come from the memory areas,
 * so live counts show whether a call gave back what it took. The fixup tests copy their blocks
 * into area 2 first, because only arena memory has addresses to write into the table.
 */
#include "core/packed_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "writers/packed_block_writer.h"

namespace {

// A linear congruential generator with a fixed seed, so each run sees the same bytes. The upper
// bits are used because the low bits of such a generator repeat quickly, and seven distinct values
// need under three bits each, which leaves zlib room to shrink them.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint32_t seed = 1) {
  std::vector<std::uint8_t> v(n);
  std::uint32_t x = seed;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>((x >> 16) % 7);  // compressible
  }
  return v;
}

// Assembles the word byte by byte, so neither the host's byte order nor the pointer's alignment
// matters.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

class PackedBlockTest : public ::testing::Test {
 protected:
  // Fresh areas for each test let one test exhaust an area, or leave blocks in it, without
  // affecting the next.
  void SetUp() override { init_memory_areas(); }
};

TEST_F(PackedBlockTest, StoredBlockCopiesExactlyItsBytes) {
  std::vector<std::uint8_t> data = {1, 2, 3, 4, 5};
  auto block = writers::write_packed_block(data, 0);
  ASSERT_EQ(block.size(), 32u + 5u);
  std::uint8_t dest[16];
  // The filler shows that unpacking writes 5 bytes and leaves the other 11 alone, even though the
  // buffer has room.
  std::memset(dest, 0xaa, sizeof dest);
  BlockError e;
  EXPECT_EQ(unpack_block_into(block.data(), block.size(), dest, sizeof dest, &e), dest);
  EXPECT_EQ(e, BlockError::None);
  EXPECT_EQ(std::memcmp(dest, data.data(), 5), 0);
  for (int i = 5; i < 16; ++i) EXPECT_EQ(dest[i], 0xaa) << i;

  // Any type other than 1 is stored.
  block[2] = 7;
  // Byte 2 of the header holds the type; with 7 there the payload must still be copied as it is.
  void* out = unpack_block_in_area(block.data(), block.size(), 3, &e);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(memory_area_of(out), 3);
  EXPECT_EQ(std::memcmp(out, data.data(), 5), 0);
}

TEST_F(PackedBlockTest, ZlibBlockInflatesToItsUnpackedSize) {
  auto data = pattern(50000);
  auto block = writers::write_packed_block(data, kPackedTypeZlib);
  EXPECT_LT(block.size(), data.size());
  EXPECT_EQ(packed_block_output_size(block.data(), block.size()), 50000u);

  // Area 2 is made current so that a block from unpack_block_alloc can be told apart from one in
  // the default area 1.
  switch_current_area(2);
  BlockError e;
  void* out = unpack_block_alloc(block.data(), block.size(), &e);
  ASSERT_NE(out, nullptr) << block_error_text(e);
  EXPECT_EQ(memory_area_of(out), 2);
  EXPECT_EQ(std::memcmp(out, data.data(), data.size()), 0);
  std::uint32_t live = area_live_blocks(2);

  // The output goes to area 13 while area 2 is current, so anything left behind in area 2 would be
  // working memory.
  void* in13 = unpack_block_in_area(block.data(), block.size(), 13, &e);
  EXPECT_EQ(memory_area_of(in13), 13);
  EXPECT_EQ(area_live_blocks(2), live) << "zlib's working memory is given back";

  // The first word is the room in dest on entry and the number of bytes written on return. It is
  // still 50000 for the last call because the output filled dest exactly.
  std::uint32_t lengths[2] = {50000, 0};
  std::vector<std::uint8_t> dest(50000);
  EXPECT_EQ(inflate_block(block.data() + 32, lengths, dest.data(), static_cast<std::uint32_t>(block.size() - 32), 0),
            0);
  EXPECT_EQ(lengths[0], 50000u);
  EXPECT_EQ(dest, data);
  std::uint32_t high[2] = {50000, 1};
  EXPECT_EQ(inflate_block(block.data() + 32, high, dest.data(), 10, 0), kZBufError);
  EXPECT_EQ(inflate_block(block.data() + 32, lengths, dest.data(), 10, 1), kZBufError);
}

TEST_F(PackedBlockTest, BadBlocksAreRefused) {
  auto data = pattern(4000);
  auto good = writers::write_packed_block(data, kPackedTypeZlib);
  std::vector<std::uint8_t> stream(good.begin() + 32, good.end());
  auto stored = writers::write_packed_block(data, 0);

  std::vector<std::uint8_t> corrupt = good;
  // The payload starts at byte 32, so bytes 40 to 59 lie inside the compressed data. The block
  // header and the two-byte zlib header stay intact, and the error has to come from inflating.
  for (std::size_t i = 40; i < 60; ++i) corrupt[i] ^= 0x5a;

  struct Case {
    const char* name;
    std::vector<std::uint8_t> block;
    BlockError expected;
  };
  // A count of 0xffffffff plus the 32-byte header wraps to 31 in 32 bits and would seem to fit.
  // The stream yields 4000 bytes: with 3999 declared the room runs out before the stream ends,
  // which is BadStream, while with 4001 it ends properly one byte short, which is SizeMismatch.
  const Case cases[] = {
      {"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 31), BlockError::Truncated},
      {"stored count past the end", std::vector<std::uint8_t>(good.begin(), good.end() - 1), BlockError::Truncated},
      {"stored block cut short", std::vector<std::uint8_t>(stored.begin(), stored.end() - 3), BlockError::Truncated},
      {"huge stored count", writers::write_raw_packed_block(0, 0xffffffffu, 0, {1, 2, 3}), BlockError::Truncated},
      {"stream cut short",
       writers::write_raw_packed_block(1, static_cast<std::uint32_t>(stream.size() / 2), 4000,
                                       std::vector<std::uint8_t>(stream.begin(), stream.begin() + stream.size() / 2)),
       BlockError::BadStream},
      {"corrupt stream", corrupt, BlockError::BadStream},
      {"unpacked size too small",
       writers::write_raw_packed_block(1, static_cast<std::uint32_t>(stream.size()), 3999, stream),
       BlockError::BadStream},
      {"unpacked size too large",
       writers::write_raw_packed_block(1, static_cast<std::uint32_t>(stream.size()), 4001, stream),
       BlockError::SizeMismatch},
      {"not a zlib stream", writers::write_raw_packed_block(1, 4, 100, {1, 2, 3, 4}), BlockError::BadStream},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, so one that allocates its output before failing must free it
    // again.
    std::uint32_t live = area_live_blocks(4);
    BlockError e = BlockError::None;
    EXPECT_EQ(unpack_block_in_area(c.block.data(), c.block.size(), 4, &e), nullptr);
    EXPECT_EQ(e, c.expected) << block_error_text(e);
    EXPECT_EQ(area_live_blocks(4), live) << "a block allocated for a refused unpack is freed";
  }

  BlockError e;
  std::uint8_t small[100];
  EXPECT_EQ(unpack_block_into(good.data(), good.size(), small, sizeof small, &e), nullptr);
  EXPECT_EQ(e, BlockError::TooSmall);
  // A null block of length 0 is shorter than the header and is refused on its length.
  EXPECT_EQ(unpack_block_alloc(nullptr, 0, &e), nullptr);
  EXPECT_EQ(e, BlockError::Truncated);

  // No room in the area (and none in the current one).
  switch_current_area(3);
  // The output needs 10 bytes more than area 3 can ever hold, and as area 3 is also current there
  // is no other area to fall back to.
  auto big = writers::write_packed_block(pattern(area_capacity(3) + 10), kPackedTypeZlib);
  EXPECT_EQ(unpack_block_in_area(big.data(), big.size(), 3, &e), nullptr);
  EXPECT_EQ(e, BlockError::NoMemory);

  // No room for zlib's working memory either.
  while (heap_malloc_in(3, 256) != nullptr) {
  }
  // The destination is host memory with enough room, so the only thing that can run short is
  // zlib's working memory in the full area 3.
  std::vector<std::uint8_t> dest(4000);
  EXPECT_EQ(unpack_block_into(good.data(), good.size(), dest.data(), dest.size(), &e), nullptr);
  EXPECT_EQ(e, BlockError::NoMemory);
}

// Builds a relocatable block inside the arena.
std::uint8_t* arena_copy(const std::vector<std::uint8_t>& bytes) {
  // The copy is never freed here; the next SetUp clears the area.
  auto* p = static_cast<std::uint8_t*>(heap_malloc_in(2, bytes.size()));
  std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

TEST_F(PackedBlockTest, FixupTurnsOffsetsIntoArenaAddresses) {
  writers::RelocatableBlockWriter w(3);
  const char text[] = "name";
  std::uint32_t a = w.add_data(text, sizeof text);
  std::uint32_t b = w.add_data(text, sizeof text, 16);
  w.set_entry(0, a);
  // Entry 1 is left unset on purpose, to test that a zero is not turned into the block's own
  // address.
  w.set_entry(2, b);
  auto bytes = w.finish();
  std::uint8_t* block = arena_copy(bytes);
  ArenaAddr base = arena_addr(block);
  BlockError e;
  EXPECT_EQ(fixup_relative_pointers(block, bytes.size(), &e), block);
  EXPECT_EQ(e, BlockError::None);
  // Word 0 is the entry count and word 4 the table's offset, here 8. Offsets count from the start
  // of the block, so in a block at 0x1000 an entry of 20 becomes 0x1014.
  ArenaAddr table = le32(block + 4);
  EXPECT_EQ(table, base + 8);
  EXPECT_EQ(le32(block + 8), base + a);
  EXPECT_EQ(le32(block + 12), 0u) << "zero entries stay zero";
  EXPECT_EQ(le32(block + 16), base + b);
  EXPECT_STREQ(static_cast<const char*>(arena_ptr(le32(block + 16), 5)), "name");
}

TEST_F(PackedBlockTest, FixupWithNoEntriesConvertsOnlyTheTableWord) {
  // A negative count means no entries. Read as unsigned, -5 would be 4294967291 entries and the
  // block would be refused.
  for (std::int32_t count : {0, -5}) {
    std::vector<std::uint8_t> bytes(24, 0xee);
    std::uint32_t c = static_cast<std::uint32_t>(count);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(c >> (8 * i));
    bytes[4] = 12;
    bytes[5] = bytes[6] = bytes[7] = 0;
    std::uint8_t* block = arena_copy(bytes);
    EXPECT_EQ(fixup_relative_pointers(block, bytes.size()), block);
    EXPECT_EQ(le32(block + 4), arena_addr(block) + 12);
    for (int i = 8; i < 24; ++i) EXPECT_EQ(block[i], 0xee) << "table untouched";
  }
}

TEST_F(PackedBlockTest, FixupRefusesTablesAndEntriesOutsideTheBlock) {
  // Builds a 32-byte block with the count at 0, the table offset at 4 and a single entry at 8; the
  // rest is zero.
  auto make = [](std::uint32_t count, std::uint32_t table, std::uint32_t entry) {
    std::vector<std::uint8_t> bytes(32, 0);
    auto put = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, count);
    put(4, table);
    put(8, entry);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    BlockError expected;
  };
  // Seven entries from offset 8 end at 36, past the 32 bytes, where six would just fit. 0x7fffffff
  // entries of 4 bytes plus 8 wrap to 4 in 32 bits and would seem to fit. A bad table offset is
  // refused even with no entries, and an entry equal to the block size already lies outside.
  const Case cases[] = {
      {"table past the end", make(1, 32, 0), BlockError::BadTable},
      {"table runs past the end", make(7, 8, 0), BlockError::BadTable},
      {"huge count", make(0x7fffffff, 8, 0), BlockError::BadTable},
      {"huge table offset", make(0, 0xfffffff0u, 0), BlockError::BadTable},
      {"entry past the end", make(1, 8, 32), BlockError::BadTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t* block = arena_copy(c.bytes);
    BlockError e;
    EXPECT_EQ(fixup_relative_pointers(block, c.bytes.size(), &e), nullptr);
    EXPECT_EQ(e, c.expected);
    // Requires every check to come before the first write, so that a refused block is not left
    // half converted.
    EXPECT_EQ(std::memcmp(block, c.bytes.data(), c.bytes.size()), 0) << "left unchanged";
  }
  // Offset 28 is the last whole word of the 32 bytes, so the contents are valid and only the
  // vector's host memory is the reason for refusal.
  auto fine = make(1, 8, 28);
  BlockError e;
  EXPECT_EQ(fixup_relative_pointers(fine.data(), fine.size(), &e), nullptr);
  EXPECT_EQ(e, BlockError::NotInArena) << "addresses exist only inside the arena";
  std::uint8_t* tiny = arena_copy(fine);
  // Seven bytes do not cover the two header words, which need eight.
  EXPECT_EQ(fixup_relative_pointers(tiny, 7, &e), nullptr);
  EXPECT_EQ(e, BlockError::Truncated);
}

}  // namespace
