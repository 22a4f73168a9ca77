// The generated data folder is a pure function of the generator's fixed
// seed: generated twice, it holds the same files with the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/test_install.h"
#include "writers/demo_data.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::vector<char>> folder_bytes(const fs::path& root) {
  std::map<std::string, std::vector<char>> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] =
        std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

TEST(DemoData, TheSameSeedWritesTheSameBytes) {
  const fs::path base = fs::temp_directory_path() / ("kv_same_bytes_" + std::to_string(::getpid()));
  fs::remove_all(base);
  // One set as the tests share it (generated once), one written here anew.
  ASSERT_TRUE(kvtest::copy_demo_data((base / "first").string()));
  std::string error;
  ASSERT_TRUE(writers::write_demo_data((base / "second").string(), &error)) << error;
  const auto first = folder_bytes(base / "first");
  const auto second = folder_bytes(base / "second");
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) {
    auto other = second.find(name);
    ASSERT_NE(other, second.end()) << name << " is written only once";
    EXPECT_TRUE(bytes == other->second) << name << " differs between two runs";
  }
  fs::remove_all(base);
}

}  // namespace
