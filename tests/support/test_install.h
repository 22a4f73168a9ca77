// A generated installation for tests that run the shell: an installation
// folder with its data folder, and the registry values pointing at it.
#pragma once

#include <string>

namespace kvtest {

// Writes the installation below the test home (data folder included) and
// the registry values; returns the installation folder with a
// trailing "/".
std::string prepare_installation();

}  // namespace kvtest
