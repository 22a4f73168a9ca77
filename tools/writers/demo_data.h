// The demo data set: every archive the game opens, common and per language.
#pragma once

#include <string>

namespace writers {

// Writes the data folder (created when missing). Returns false and names the
// failing file in `error` when something cannot be written.
bool write_demo_data(const std::string& folder, std::string* error);

}  // namespace writers
