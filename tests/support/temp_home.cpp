/*
 * Makes a fresh folder tree for the running test and points the XDG variables at it.
 */
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace kvtest {

std::filesystem::path make_temp_home(const std::string& prefix) {
  namespace fs = std::filesystem;
  // Must be called inside a running test: current_test_info() is null elsewhere. The process id
  // keeps parallel runs apart.
  const fs::path root = fs::temp_directory_path() /
                        (prefix + "_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(root);
  fs::create_directories(root / "docs");
  fs::create_directories(root / "config" / "QUORIX");
  ::setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  return root;
}

}  // namespace kvtest
