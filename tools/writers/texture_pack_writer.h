// Writer for texture packs: images (each a packed ImageBuffer carrying its
// own texture number) with optional names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/image_writer.h"

namespace writers {

struct PackImageSpec {
  ImageSpec image;
  std::string name;  // empty: none
};

// The pack file's bytes (unpacked); names are written when any image has one.
std::vector<std::uint8_t> write_texture_pack(const std::vector<PackImageSpec>& images);

}  // namespace writers
