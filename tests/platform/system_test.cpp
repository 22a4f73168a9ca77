/*
 * Checks the registry file, the millisecond clock and the drive types of plat. The registry is a
 * text file of name = value lines whose place follows XDG_CONFIG_HOME; the fixture deletes the
 * file at that place before and after a test, so its tests start from an empty registry. The
 * access test moves XDG_CONFIG_HOME to a folder of its own and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Removing a file that isn't there just fails, and the result is ignored, so the first run needs
  // no special case.
  void SetUp() override { std::remove(plat::registry_file_path().c_str()); }
  void TearDown() override { std::remove(plat::registry_file_path().c_str()); }
};

TEST_F(RegistryTest, MissingFileOrValueReadsAsMissing) {
  EXPECT_FALSE(plat::registry_read("installdir").has_value());
  ASSERT_TRUE(plat::registry_write("lang_e", "1"));
  EXPECT_FALSE(plat::registry_read("installdir").has_value());
  EXPECT_EQ(plat::registry_read("lang_e").value_or(""), "1");
}

TEST_F(RegistryTest, WritesReplaceAValueAndKeepTheOthers) {
  ASSERT_TRUE(plat::registry_write("installdir", "/games/a/"));
  ASSERT_TRUE(plat::registry_write("lang_f", "0"));
  ASSERT_TRUE(plat::registry_write("installdir", "/games/b c/"));
  EXPECT_EQ(plat::registry_read("installdir").value_or(""), "/games/b c/");
  EXPECT_EQ(plat::registry_read("lang_f").value_or(""), "0");
}

TEST_F(RegistryTest, DwordValuesParseDecimalAndHexOnly) {
  struct Case {
    const char* text;
    bool present;
    std::uint32_t value;
  };
  // 4294967295 is the largest value 32 bits hold; one more must be refused and not wrap round to
  // 0. Text after the digits, as in "12abc", makes the whole value missing.
  const Case cases[] = {{"1", true, 1},        {"0", true, 0},     {"0x10", true, 16},
                        {"4294967295", true, 0xFFFFFFFFu},         {"4294967296", false, 0},
                        {"", false, 0},        {"yes", false, 0},  {"12abc", false, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::registry_write("lang_g", c.text));
    auto v = plat::registry_read_dword("lang_g");
    EXPECT_EQ(v.has_value(), c.present) << c.text;
    if (v) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
}

TEST_F(RegistryTest, LinesWithoutAnEqualsSignAreIgnored) {
  std::string path = plat::registry_file_path();
  plat::registry_write("lang_i", "1");
  {
    // The inner block closes the stream, so the added lines are on disk before the registry is
    // read again.
    std::ofstream out(path, std::ios::app);
    // Blanks around the name and the value are dropped: "  installdir = /x/  " reads as "/x/".
    out << "garbage line\n  installdir = /x/  \n";
  }
  EXPECT_EQ(plat::registry_read("installdir").value_or(""), "/x/");
  EXPECT_EQ(plat::registry_read("lang_i").value_or(""), "1");
}

// A registry file the user may not read is not an empty registry: the write
// is refused and reported, and the values in it stay.
TEST(RegistryAccess, AnUnreadableFileIsLeftAloneAndTheWriteFails) {
  namespace fs = std::filesystem;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_config = saved ? saved : "";
  // mkdtemp writes the final name over the X's, so this must be an array that can be changed.
  char folder_template[] = "/tmp/kv-registry-XXXXXX";
  ASSERT_NE(mkdtemp(folder_template), nullptr);
  const fs::path folder = folder_template;
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  ASSERT_TRUE(plat::registry_write("installdir", "/games/a/"));
  ASSERT_TRUE(plat::registry_write("lang_e", "1"));
  const std::string path = plat::registry_file_path();
  const auto contents = [&] {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The bytes are taken while the file can still be read; the mode is changed next.
  const std::string before = contents();
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);  // writable, not readable
  bool written = true;
  if (::geteuid() != 0) {
    written = plat::registry_write("lang_f", "1");
  } else {
    // Root reads any file: the write is tried as an ordinary user who owns
    // the folder and the file.
    constexpr uid_t kNobody = 65534;
    // The child must own the folders as well, so that the file's missing read permission is what
    // stops it and not the way there.
    for (const fs::path& p : {folder, folder / "QUORIX", fs::path(path)}) ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
    // The identity is given up for good, so this happens in a child process and the test itself
    // stays root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first, since after setresuid the process may no longer change it. _exit
      // leaves without running the test program's own exit handlers. Exit code 0 means the write
      // was refused, 1 that it succeeded and 2 that the identity could not be changed.
      if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0) ::_exit(2);
      ::_exit(plat::registry_write("lang_f", "1") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "could not become an ordinary user";
    written = WEXITSTATUS(status) != 0;
  }
  EXPECT_FALSE(written);
  // Read permission comes back before the contents are compared, as contents() would otherwise
  // find nothing.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(plat::registry_read("installdir").value_or(""), "/games/a/");
  EXPECT_EQ(plat::registry_read("lang_e").value_or(""), "1");
  if (saved) ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(folder);
}

TEST(Clock, OverrideDrivesTheMillisecondClock) {
  std::uint64_t now = 5'000'000'000ull;
  // The lambda holds a reference to now, so the override must be removed before the test ends.
  plat::set_clock_override([&] { return now; });
  EXPECT_EQ(plat::time_get_time(), 5000u);
  now += 16'700'000;
  // The clock counts whole milliseconds: 5,016,700,000 ns is 5016.7 ms and reads as 5016.
  EXPECT_EQ(plat::time_get_time(), 5016u);
  plat::set_clock_override(nullptr);
  EXPECT_GT(plat::now_ns(), 0u);
}

TEST(DriveType, OrdinaryFoldersAreFixedAndMissingOnesUnknown) {
  EXPECT_EQ(plat::drive_type("/"), plat::DriveType::Fixed);
  EXPECT_EQ(plat::drive_type("/no/such/folder"), plat::DriveType::Unknown);
}

}  // namespace
