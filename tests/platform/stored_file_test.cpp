/*
 * Checks that plat::write_stored_file replaces a file whole or leaves it as it was, and that a
 * registry write reports such a failure. Tests work in a folder of their own and compare the
 * returned error, the bytes on disk and the names left in the folder. fail_next_stored_write arms
 * a failure for the next write; that is shared state, so TearDown disarms it.
 */
#include "platform/stored_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/system.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class StoredFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs out of each other's folders; remove_all
    // clears what an earlier run with the same id may have left.
    folder_ = fs::temp_directory_path() /
              ("kv_stored_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = folder_ / "save.dat";
  }
  void TearDown() override {
    // A test that stops early could leave a failure armed, which the next test's first write would
    // then take.
    plat::fail_next_stored_write(plat::StoredWriteError::None);
    fs::remove_all(folder_);
  }
  plat::StoredWriteError write(const std::string& text) {
    return plat::write_stored_file(path_.string(), text.data(), text.size());
  }
  // Only the stored file itself is left in the folder.
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path folder_, path_;
};

TEST_F(StoredFileTest, ASuccessfulWriteReplacesTheFileWhole) {
  ASSERT_EQ(write("a longer first version of the file"), plat::StoredWriteError::None);
  // The second text is shorter on purpose: written over the first in place, it would leave
  // "shortger first version of the file".
  ASSERT_EQ(write("short"), plat::StoredWriteError::None);
  EXPECT_EQ(read_all(path_), "short");
  EXPECT_EQ(folder_names(), std::vector<std::string>{"save.dat"});
}

TEST_F(StoredFileTest, EveryFailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const plat::StoredWriteError kinds[] = {plat::StoredWriteError::CannotCreate, plat::StoredWriteError::ShortWrite,
                                          plat::StoredWriteError::NoSpace, plat::StoredWriteError::FlushFailed,
                                          plat::StoredWriteError::RenameFailed};
  for (plat::StoredWriteError kind : kinds) {
    SCOPED_TRACE(plat::stored_write_error_text(kind));
    ASSERT_EQ(write("the old contents"), plat::StoredWriteError::None);
    plat::fail_next_stored_write(kind);
    // The new text differs from the old in both length and content, so even a partly written file
    // would be noticed.
    EXPECT_EQ(write(std::string(4096, 'x')), kind);
    EXPECT_EQ(read_all(path_), "the old contents");
    EXPECT_EQ(folder_names(), std::vector<std::string>{"save.dat"});
    // The failure was for one write only.
    EXPECT_EQ(write("next"), plat::StoredWriteError::None);
    EXPECT_EQ(read_all(path_), "next");
  }
}

TEST_F(StoredFileTest, AMissingFolderIsReportedAndCreatesNothing) {
  fs::path missing = folder_ / "no" / "such" / "save.dat";
  EXPECT_EQ(plat::write_stored_file(missing.string(), "x", 1), plat::StoredWriteError::CannotCreate);
  // The outermost missing folder is checked, which shows that no parent folder was made on the
  // way.
  EXPECT_FALSE(fs::exists(folder_ / "no"));
}

TEST_F(StoredFileTest, AFailedRegistryWriteKeepsTheValuesAndReportsIt) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because the setenv call below may invalidate the pointer that getenv
  // returned.
  std::string saved_config = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  ASSERT_TRUE(plat::registry_write("installdir", "/games/a/"));
  std::string before = read_all(plat::registry_file_path());
  // The registry file now lies in the test folder, and its next write takes the armed failure.
  // Both the bytes on disk and the value read back must still be the old ones.
  plat::fail_next_stored_write(plat::StoredWriteError::RenameFailed);
  EXPECT_FALSE(plat::registry_write("installdir", "/games/b/"));
  EXPECT_EQ(read_all(plat::registry_file_path()), before);
  EXPECT_EQ(plat::registry_read("installdir").value_or(""), "/games/a/");
  ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
}

}  // namespace
