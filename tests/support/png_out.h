// A screenshot written as a PNG (for looking at what a test drew).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// `pixels` are 0xRRGGBB, row by row from the top.
bool write_png(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height);

}  // namespace testsupport
