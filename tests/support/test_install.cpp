#include "support/test_install.h"

#include <cstdlib>

#include "platform/system.h"
#include "writers/demo_data.h"

namespace kvtest {

std::string prepare_installation() {
  const char* home = std::getenv("HOME");
  std::string root = std::string(home ? home : "/tmp") + "/install/";
  plat::make_directory(home ? home : "/tmp");
  plat::make_directory(root);
  writers::write_demo_data(root + "dat", nullptr);
  plat::registry_write("installdir", root);
  plat::registry_write("lang_e", "1");
  return root;
}

}  // namespace kvtest
