/*
 * Checks file access by sector through the cvFs calls: opening by name, seeking, reading and the
 * errors for names and handles that are refused. A read only starts in cvFsReqRd, which returns
 * the number of sectors taken on; the data is complete once server passes have moved the handle
 * out of kDevReading. The tests therefore go through finish_read before they look at a buffer.
 */
#include "filesys/middleware/file_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filesys/middleware/file_cache.h"
#include "filesys/middleware/memory_file.h"
#include "support/filesys_env.h"

namespace {

using kvtest::FilesysEnv;
using kvtest::pattern_bytes;

// Runs the device's server step until the handle's read is over.
int finish_read(CvFsHandle* h) {
  // The limit of four passes makes a stuck read come back as kDevReading and fail the caller's
  // check instead of hanging the run.
  for (int i = 0; i < 4 && cvFsGetStat(h) == kDevReading; ++i) cvfs_exec_servers();
  return cvFsGetStat(h);
}

class FileDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.write_file("PLAIN.BIN", pattern_bytes(5000, 1));
    env.write_file("sub/Inner.dat", pattern_bytes(100, 2));
    env.start(false);
  }
  FilesysEnv env;
};

TEST_F(FileDeviceTest, PartialLastSectorIsZeroFilledAndThePositionMoves) {
  CvFsHandle* h = cvFsOpen("plain.bin", nullptr, 0);
  ASSERT_NE(h, nullptr);
  // Positions count sectors of 2048 bytes, and a partial one counts as whole: 5000 bytes reach
  // into the third sector, so the end is 3.
  EXPECT_EQ(cvFsSeek(h, 0, 2), 3);
  cvFsSeek(h, 0, 0);
  // The 0xEE fill proves that the read itself writes the zeros: the last 6144 - 5000 = 1144 bytes
  // must change as well.
  std::vector<std::uint8_t> buffer(3 * kSectorBytes, 0xEE);
  EXPECT_EQ(cvFsReqRd(h, 3, buffer.data()), 3);
  EXPECT_EQ(finish_read(h), kDevIdle);
  std::vector<std::uint8_t> expected = pattern_bytes(5000, 1);
  expected.resize(3 * kSectorBytes, 0);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(cvFsTell(h), 3);
  // At the end nothing more is read.
  EXPECT_EQ(cvFsReqRd(h, 1, buffer.data()), 0);
  EXPECT_EQ(cvFsGetStat(h), kDevIdle);
  cvFsClose(h);
}

TEST_F(FileDeviceTest, OnlyOneHandleOfTheDeviceReadsAtATime) {
  CvFsHandle* a = cvFsOpen("PLAIN.BIN", nullptr, 0);
  CvFsHandle* b = cvFsOpen("PLAIN.BIN", nullptr, 0);
  std::vector<std::uint8_t> buffer(kSectorBytes);
  EXPECT_EQ(cvFsReqRd(a, 1, buffer.data()), 1);
  // While the read of a is pending, b is refused with 0 sectors rather than queued, so the caller
  // has to ask again later.
  EXPECT_EQ(cvFsReqRd(b, 1, buffer.data()), 0);
  EXPECT_EQ(finish_read(a), kDevIdle);
  EXPECT_EQ(cvFsReqRd(b, 1, buffer.data()), 1);
  EXPECT_EQ(finish_read(b), kDevIdle);
  cvFsClose(a);
  cvFsClose(b);
}

TEST_F(FileDeviceTest, NamesUseBackslashesAndMatchWithoutRegardToCase) {
  CvFsHandle* h = cvFsOpen("SUB\\INNER.DAT", nullptr, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(cvFsGetFileSize(".\\sub\\inner.dat"), 100);
  std::vector<std::uint8_t> buffer(kSectorBytes);
  cvFsReqRd(h, 1, buffer.data());
  EXPECT_EQ(finish_read(h), kDevIdle);
  // The read fills a whole sector; only the first 100 bytes belong to the file.
  buffer.resize(100);
  EXPECT_EQ(buffer, pattern_bytes(100, 2));
  cvFsClose(h);
}

TEST_F(FileDeviceTest, PathsCannotLeaveTheDataFolder) {
  // The target really exists beside the data folder, so the escape.bin names that climb out cannot
  // fail merely because the file is missing.
  env.write_file("../escape.bin", pattern_bytes(10, 3));
  for (const char* name : {"..\\escape.bin", "sub\\..\\..\\escape.bin", "\\etc\\passwd", "C:\\escape.bin",
                           "/etc/passwd"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, or the message of the previous one would satisfy saw_error.
    env.clear_errors();
    EXPECT_EQ(cvFsOpen(name, nullptr, 0), nullptr);
    EXPECT_TRUE(env.saw_error("cvFsOpen #6:open failed"));
  }
  // A name that already carries the root must stay inside it as well.
  env.clear_errors();
  EXPECT_EQ(cvFsGetFileSize((env.folder() + "PLAIN.BIN").c_str()), 5000);
  EXPECT_EQ(cvFsGetFileSize((env.folder() + "../escape.bin").c_str()), 0);
  EXPECT_TRUE(env.saw_error("E0040201:can not open"));
}

TEST_F(FileDeviceTest, DevicePrefixesPickTheDevice) {
  // A lower-case device name opens on the memory-file device.
  CvFsHandle* mf = cvFsOpen("mfs:00000800.00001000", nullptr, 0);
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(mf->ifc, mfci_get_interface());
  cvFsClose(mf);
  // An unregistered prefix goes, prefix and all, to the default device.
  env.clear_errors();
  EXPECT_EQ(cvFsOpen("XYZ:plain.bin", nullptr, 0), nullptr);
  EXPECT_TRUE(env.saw_error("E0092911:can not open"));
  EXPECT_EQ(cvFsGetStat(nullptr), kDevError);
}

TEST_F(FileDeviceTest, MissingFilesAndFullHandleTablesFail) {
  env.clear_errors();
  EXPECT_EQ(cvFsOpen("nothing.bin", nullptr, 0), nullptr);
  EXPECT_TRUE(env.saw_error("E0092911:can not open"));
  std::vector<CvFsHandle*> open;
  for (int i = 0; i < kSwitchHandles; ++i) open.push_back(cvFsOpen("PLAIN.BIN", nullptr, 0));
  EXPECT_NE(open.back(), nullptr);
  EXPECT_EQ(cvFsOpen("PLAIN.BIN", nullptr, 0), nullptr);
  EXPECT_TRUE(env.saw_error("cvFsOpen #3:failed handle alloced"));
  for (CvFsHandle* h : open) cvFsClose(h);
}

TEST_F(FileDeviceTest, UnmountWaitsForHandlesAndReportsTheTimeout) {
  CvFsHandle* h = cvFsOpen("PLAIN.BIN", nullptr, 0);
  ASSERT_NE(h, nullptr);
  // The handle is still open, so the wait inside the unmount can only end by its timeout.
  file_system_unmount();
  EXPECT_TRUE(env.saw_error("E02082801:Timeout. (Waiting for close handle)"));
  cvFsClose(h);
}

}  // namespace
