// A generated installation for tests that run the shell: an installation
// folder with its data folder, and the registry values pointing at it.
#pragma once

#include <string>

namespace kvtest {

// Creates (once per process) the installation below the test home and
// writes the registry values; returns the installation folder with a
// trailing "/".
std::string prepare_installation();

}  // namespace kvtest
