// A fresh documents and config folder for one test, so that no other test's
// settings file or registry values interfere: <tmp>/<prefix>_<pid>_<test>/
// with docs/ and config/QUORIX/, named by XDG_DOCUMENTS_DIR and
// XDG_CONFIG_HOME.
#pragma once

#include <filesystem>
#include <string>

namespace kvtest {

// Makes the folders and points the environment at them.
std::filesystem::path make_temp_home(const std::string& prefix);

}  // namespace kvtest
