// The generated stadium's five parts for the stadium tests, and a picture
// saved as PNG when KV_SCREENSHOTS names a folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/stadium_data.h"
#include "writers/demo_stadium.h"

namespace kvtest {

struct StadiumParts {
  std::array<std::vector<std::uint8_t>, kStadiumFileParts> bytes;
  ByteSpan parts[kStadiumFileParts];
  void load(bool night) {
    writers::StadiumLook look;
    look.night = night;
    bytes = writers::write_stadium_parts(look);
    for (int i = 0; i < kStadiumFileParts; ++i)
      parts[i] = {bytes[static_cast<std::size_t>(i)].data(), static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(i)].size())};
  }
};

void save_screenshot(const std::vector<std::uint32_t>& pixels, const std::string& name, int width = 640,
                     int height = 480);

}  // namespace kvtest
