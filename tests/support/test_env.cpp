// Every test process gets folders of its own for HOME, the configuration
// (registry file), the runtime folder (instance lock) and the documents
// (settings file), so tests that write them can run in parallel. Linked into
// each test binary directly; removed again when the process ends.
//
// The match's outputs reach the game's presentation and sound, as the shell
// wires them at start-up; a test that wants them as values installs a
// kvtest::OutputRecorder, and one that wants none clears them.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/match_outputs.h"

namespace {

struct TestEnvironment {
  std::string root;
  pid_t owner = 0;

  TestEnvironment() {
    install_game_match_outputs();
    const char* base = std::getenv("HOME");
    std::string pattern = std::string(base ? base : "/tmp") + "/proc-XXXXXX";
    std::filesystem::create_directories(base ? base : "/tmp");
    if (!mkdtemp(pattern.data())) return;
    root = pattern;
    owner = getpid();
    std::filesystem::create_directories(root + "/.config");
    std::filesystem::create_directories(root + "/run");
    std::filesystem::create_directories(root + "/Documents");
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root + "/Documents").c_str(), 1);
  }

  ~TestEnvironment() {
    // Death-test children share the folder with their parent.
    if (root.empty() || getpid() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

TestEnvironment g_test_environment;

}  // namespace
