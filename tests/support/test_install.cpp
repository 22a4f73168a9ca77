#include "support/test_install.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/system.h"
#include "writers/demo_data.h"

namespace kvtest {

namespace {

namespace fs = std::filesystem;

// The generated set this process copies from. Lifetime: the process; a set
// the process generated itself is removed when it ends.
struct GeneratedDemoData {
  std::string folder;
  bool owned = false;
  pid_t owner = 0;
  ~GeneratedDemoData() {
    // Death-test children share the folder with their parent.
    if (!owned || getpid() != owner) return;
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

const GeneratedDemoData& generated_demo_data() {
  static GeneratedDemoData data = [] {
    GeneratedDemoData d;
    // The ctest fixture writes the folder and then a "complete" file beside it.
    if (const char* shared = std::getenv("KV_TEST_DEMO_DATA");
        shared && *shared && fs::exists(fs::path(shared).parent_path() / "complete")) {
      d.folder = shared;
      return d;
    }
    d.folder = (fs::temp_directory_path() / ("kv_demo_data_" + std::to_string(::getpid()))).string();
    d.owned = true;
    d.owner = ::getpid();
    std::error_code ec;
    fs::remove_all(d.folder, ec);
    if (!writers::write_demo_data(d.folder, nullptr)) d.folder.clear();
    return d;
  }();
  return data;
}

}  // namespace

bool copy_demo_data(const std::string& folder) {
  const GeneratedDemoData& data = generated_demo_data();
  if (data.folder.empty()) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::copy(data.folder, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  return !ec;
}

std::string prepare_installation() {
  const char* home = std::getenv("HOME");
  std::string root = std::string(home ? home : "/tmp") + "/install/";
  plat::make_directory(home ? home : "/tmp");
  plat::make_directory(root);
  copy_demo_data(root + "dat");
  plat::registry_write("installdir", root);
  plat::registry_write("lang_e", "1");
  return root;
}

}  // namespace kvtest
