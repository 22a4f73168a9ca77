/*
 * Checks the file cache that wxfic_open builds over a small folder tree: lookup by name, how deep
 * the scan goes, and what a too small work area does. The fixture writes its files before
 * file_system_setup points the file system at their folder, so a scan started by a test finds
 * them. Each test opens its own groups and ends with wxfic_finish, after which lookups fail.
 */
#include "filesys/middleware/file_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filesys/middleware/file_device.h"
#include "support/filesys_env.h"

namespace {

using kvtest::FilesysEnv;
using kvtest::pattern_bytes;

class FileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.write_file("ARCHIVE.AFS", pattern_bytes(3000, 1));
    env.write_file("b.bin", pattern_bytes(10, 2));
    env.write_file("deeper/LEAF.BIN", pattern_bytes(20, 3));
    FilesysEnv::reset_all();
    file_system_setup(env.folder().c_str());
  }
  void TearDown() override { FilesysEnv::reset_all(); }
  FilesysEnv env;
};

TEST_F(FileCacheTest, LookupIgnoresCaseAndStaysInsideTheFolder) {
  FileCacheGroup* g = wxfic_open(nullptr, 0, nullptr, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->state, kCacheReady);
  // ARCHIVE.AFS and b.bin count here; LEAF.BIN lies one level down.
  EXPECT_EQ(g->count, 2);
  std::int64_t size = 0;
  int fd = -1;
  EXPECT_TRUE(wxfic_lookup("archive.afs", &fd, &size));
  EXPECT_EQ(size, 3000);
  EXPECT_GE(fd, 0);
  // Subfolders are not cached with depth 0, and uncached sizes read -1.
  EXPECT_FALSE(wxfic_lookup("deeper\\leaf.bin", nullptr, nullptr));
  EXPECT_EQ(g_wxci.cache.size("deeper\\leaf.bin"), -1);
  // An open of a cached file takes the cached descriptor.
  void* h = wxCiOpen("Archive.Afs", nullptr, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(static_cast<WxCiHandle*>(h)->cached, 1);
  // The handle uses the cache's descriptor, so it is closed before wxfic_finish ends the cache.
  wxci_get_interface()->close(h);
  wxfic_finish();
  EXPECT_FALSE(wxfic_lookup("archive.afs", nullptr, nullptr));
}

TEST_F(FileCacheTest, DepthOneCachesSubfolderFilesUnderRelativeNames) {
  FileCacheGroup* g = wxfic_open(nullptr, 1, nullptr, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->count, 3);
  std::int64_t size = 0;
  EXPECT_TRUE(wxfic_lookup("DEEPER\\leaf.bin", nullptr, &size));
  EXPECT_EQ(size, 20);
  // A path outside the cached folder is not found even though a file of
  // that name is cached inside it.
  FileCacheGroup* sub = wxfic_open("deeper", 0, nullptr, 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_FALSE(wxfic_lookup("leaf.bin", nullptr, nullptr));
  wxfic_finish();
}

TEST_F(FileCacheTest, AWorkAreaOneByteShortLeavesTheLastFileOut) {
  int exact = wxfic_work_size(nullptr, 0);
  ASSERT_GT(exact, 0);
  std::vector<std::uint8_t> work(exact);
  // One byte less than both files need leaves room for one entry. The group is still returned, so
  // a caller must look at state to notice the loss.
  FileCacheGroup* g = wxfic_open(nullptr, 0, work.data(), exact - 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->state, kCacheBuiltWithErrors);
  EXPECT_EQ(g->count, 1);
  wxfic_finish();
}

}  // namespace
