/*
 * Checks the device that serves a block of arena memory as a file, with the block's address and
 * size written in hexadecimal in the file name. The tests use the same cvFs calls as for disk
 * files, but no server pass is needed.
 */
#include "filesys/middleware/memory_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "support/filesys_env.h"
#include "core/memory_area.h"

namespace {

using kvtest::FilesysEnv;
using kvtest::pattern_bytes;

class MemoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    env.start(false);
  }
  FilesysEnv env;
};

std::string memory_name(ArenaAddr address, std::uint32_t size) {
  char name[32];
  // Address 0x800 with size 0x1000 gives "MFS:00000800.00001000", 17 characters after the prefix.
  std::snprintf(name, sizeof name, "MFS:%08X.%08X", address, size);
  return name;
}

TEST_F(MemoryFileTest, ReadsABlockOfTheArenaLikeAFile) {
  std::vector<std::uint8_t> bytes = pattern_bytes(5000, 9);
  void* block = heap_malloc_in(1, bytes.size());
  ASSERT_NE(block, nullptr);
  std::memcpy(block, bytes.data(), bytes.size());
  std::string name = memory_name(arena_addr(block), 5000);
  EXPECT_EQ(cvFsGetFileSize(name.c_str()), 5000);
  CvFsHandle* h = cvFsOpen(name.c_str(), nullptr, 0);
  ASSERT_NE(h, nullptr);
  std::vector<std::uint8_t> buffer(3 * kSectorBytes, 0xEE);
  EXPECT_EQ(cvFsReqRd(h, 3, buffer.data()), 3);
  // Idle directly after the request: the copy is done within cvFsReqRd.
  EXPECT_EQ(cvFsGetStat(h), kDevIdle);
  bytes.resize(buffer.size(), 0);
  EXPECT_EQ(buffer, bytes);
  EXPECT_EQ(cvFsTell(h), 3);
  // Whole sectors are counted, 3 * 2048, not the 5000 bytes of the block.
  EXPECT_EQ(h->ifc->bytes_transferred(h->device_handle), 6144);
  EXPECT_EQ(cvFsReqRd(h, 1, buffer.data()), 0);
  EXPECT_EQ(cvFsGetStat(h), kDevIdle);
  cvFsClose(h);
  heap_free(block);
}

TEST_F(MemoryFileTest, ABlockOutsideTheArenaReadsAsAnError) {
  // The end of this block, 0xFFFFF000 + 0x2000, wraps to 0x1000 in 32 bits. Opening still
  // succeeds; the read reports the error.
  CvFsHandle* h = cvFsOpen(memory_name(0xFFFFF000u, 0x2000).c_str(), nullptr, 0);
  ASSERT_NE(h, nullptr);
  std::vector<std::uint8_t> buffer(4 * kSectorBytes);
  EXPECT_EQ(cvFsReqRd(h, 4, buffer.data()), 0);
  EXPECT_EQ(cvFsGetStat(h), kDevError);
  cvFsClose(h);
}

TEST_F(MemoryFileTest, AShortNameIsReportedAndStillDecoded) {
  std::uint32_t address = 0, size = 0;
  // Seven address digits make the name 16 characters long.
  mfci_get_adr_size("0A00000.00001000", &address, &size);
  EXPECT_TRUE(env.saw_error("E01100308:length of '0A00000.00001000' is not 17 bytes."));
  EXPECT_EQ(address, 0x0A00000u);
  EXPECT_EQ(size, 0x1000u);
}

}  // namespace
