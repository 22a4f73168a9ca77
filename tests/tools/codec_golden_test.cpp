// Golden vectors for the encodings the writers share with the game: fixed
// inputs and the exact bytes the writers must make of them, and the game's
// decoders reading them back. A change on either side shows here first.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/packed_block.h"
#include "graphics/data/anim_data.h"
#include "writers/clip_writer.h"
#include "writers/packed_block_writer.h"

namespace {

struct Vector {
  float value;
  std::uint16_t bits;
};

TEST(CodecGolden, HalfFloats) {
  // Sign, 5-bit exponent (bias 15), 10-bit mantissa; rounded to nearest.
  const Vector cases[] = {{1.0f, 0x3c00}, {0.5f, 0x3800}, {-2.0f, 0xc000}, {1.5f, 0x3e00},
                          {0.0f, 0x0000}, {65504.0f, 0x7bff}, {1.0009765625f, 0x3c01}};
  for (const Vector& c : cases) {
    EXPECT_EQ(writers::encode_half(c.value), c.bits) << c.value;
    EXPECT_EQ(decode_half(c.bits), c.value) << c.value;
  }
}

TEST(CodecGolden, UnsignedTimes) {
  // 5-bit exponent (bias 15), 11-bit mantissa, no sign; negatives are 0.
  const Vector cases[] = {{1.0f, 0x7800}, {2.0f, 0x8000}, {0.5f, 0x7000}, {1.5f, 0x7c00}, {0.0f, 0x0000}};
  for (const Vector& c : cases) {
    EXPECT_EQ(writers::encode_uf16(c.value), c.bits) << c.value;
    EXPECT_EQ(decode_uf16(c.bits), c.value) << c.value;
  }
  EXPECT_EQ(writers::encode_uf16(-1.0f), 0x0000);
}

TEST(CodecGolden, QuaternionComponents) {
  // Signed 16-bit fractions of 32767, rounded; clamped to +-1.
  const Vector cases[] = {{1.0f, 0x7fff}, {-1.0f, 0x8001}, {0.5f, 0x4000}, {0.0f, 0x0000}};
  for (const Vector& c : cases) EXPECT_EQ(writers::encode_quat16(c.value), c.bits) << c.value;
  EXPECT_EQ(writers::encode_quat16(1.5f), 0x7fff);
  EXPECT_FLOAT_EQ(decode_quat16(0x7fff), 1.0f);
  EXPECT_FLOAT_EQ(decode_quat16(0x8001), -1.0f);
}

TEST(CodecGolden, PackedBlocks) {
  init_memory_areas();  // zlib's working memory comes from a memory area
  const std::vector<std::uint8_t> data = {'K', 'i', 'c', 'k', 0, 1, 2, 3, 0xff};
  // A stored (type 0) block: the 32-byte header, then the bytes as they are.
  const std::vector<std::uint8_t> stored = writers::write_packed_block(data, 0);
  std::vector<std::uint8_t> expected(kPackedBlockHeaderSize, 0);
  expected[4] = 9;  // stored byte count
  expected[8] = 9;  // unpacked size
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(stored, expected);
  // Both kinds unpack in the game to the same bytes.
  for (std::uint8_t type : {std::uint8_t{0}, kPackedTypeZlib}) {
    const std::vector<std::uint8_t> block = writers::write_packed_block(data, type);
    EXPECT_EQ(block[2], type);
    std::vector<std::uint8_t> out(data.size());
    BlockError error{};
    ASSERT_NE(unpack_block_into(block.data(), block.size(), out.data(), out.size(), &error), nullptr) << int(type);
    EXPECT_EQ(out, data) << int(type);
  }
}

}  // namespace
