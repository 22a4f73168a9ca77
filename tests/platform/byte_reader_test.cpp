/*
 * Checks that the reader decodes little-endian values by offset and refuses any read that leaves
 * its span. A refused read yields zero or nullptr and leaves the reader marked as failed, so each
 * failing case below starts with a fresh reader.
 */
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

const std::uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0xff, 0xfe, 0x00, 0x00, 0x80, 0x3f};

TEST(ByteReader, ReadsLittleEndianInsideTheSpan) {
  plat::ByteReader r(kBytes, sizeof kBytes);
  EXPECT_EQ(r.u8(0), 0x01);
  EXPECT_EQ(r.u16(0), 0x0201);
  EXPECT_EQ(r.u32(0), 0x04030201u);
  // Bytes ff fe form 0xfeff, which is 65279 - 65536 = -257 when signed.
  EXPECT_EQ(r.s16(4), -257);
  EXPECT_EQ(r.s8(4), -1);
  EXPECT_EQ(r.f32(6), 1.0f);
  EXPECT_TRUE(r.ok());
}

// Reads that touch the last byte succeed; one byte further fails with zero and
// the first error is kept, whatever the offset (no wrap-around at the top).
TEST(ByteReader, ReadsPastTheEndGiveZeroAndKeepTheFirstError) {
  plat::ByteReader r(kBytes, sizeof kBytes);
  EXPECT_EQ(r.u16(8), 0x3f80);
  EXPECT_TRUE(r.ok());
  struct Case {
    std::uint64_t offset;
    int width;
  };
  // Offset 9 with width 2 needs an eleventh byte of ten. The maximum minus 1, plus 4, wraps to 2,
  // which a plain end comparison would accept.
  for (const Case c : {Case{9, 2}, Case{7, 4}, Case{10, 1}, Case{std::numeric_limits<std::uint64_t>::max() - 1, 4},
                       Case{0xffffffffu, 4}}) {
    plat::ByteReader t(kBytes, sizeof kBytes);
    const std::uint32_t v = c.width == 1 ? t.u8(c.offset) : c.width == 2 ? t.u16(c.offset) : t.u32(c.offset);
    EXPECT_EQ(v, 0u) << c.offset;
    EXPECT_FALSE(t.ok()) << c.offset;
  }
  // Returns false, so a caller can report and return in one statement.
  EXPECT_FALSE(r.fail("first"));
  r.fail("second");
  EXPECT_STREQ(r.error(), "first");
}

TEST(ByteReader, RegionsAndSubReaders) {
  plat::ByteReader r(kBytes, sizeof kBytes);
  EXPECT_TRUE(r.fits(0, sizeof kBytes));
  // An empty region may start exactly at the end.
  EXPECT_TRUE(r.fits(sizeof kBytes, 0));
  EXPECT_FALSE(r.fits(1, sizeof kBytes));
  EXPECT_FALSE(r.fits(std::numeric_limits<std::uint64_t>::max(), 2));
  plat::ByteReader sub = r.sub(4, 4);
  EXPECT_EQ(sub.size(), 4u);
  EXPECT_EQ(sub.u16(0), 0xfeff);
  EXPECT_EQ(sub.u32(1), 0u);  // the sub-reader ends where its region ends
  EXPECT_FALSE(sub.ok());
  // The sub-reader's failure stays its own.
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.bytes(8, 2), kBytes + 8);
  EXPECT_EQ(r.bytes(8, 3), nullptr);
  EXPECT_FALSE(r.ok());
  // A null span counts as empty, whatever length is passed.
  plat::ByteReader none(static_cast<const std::uint8_t*>(nullptr), 100);
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.u8(0), 0);
}

}  // namespace
