// A generated installation for tests that run the shell: an installation
// folder with its data folder, and the registry values pointing at it.
#pragma once

#include <string>

namespace kvtest {

// Writes the installation below the test home (data folder included) and
// the registry values; returns the installation folder with a
// trailing "/".
std::string prepare_installation();

// Fills `folder` with the generated demo data set. The set is generated once:
// by the ctest fixture into $KV_TEST_DEMO_DATA when that names a finished
// folder, else once per test process; each call copies it, so a test may
// change its copy. False when the data cannot be written.
bool copy_demo_data(const std::string& folder);

}  // namespace kvtest
