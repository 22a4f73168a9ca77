// Writer for image catalogues: many small 8-bit images of one size in
// three rows, each row with its own palette, every image a zlib stream.
#pragma once

#include <cstdint>
#include <vector>

namespace writers {

struct CatalogImageSpec {
  std::uint16_t number = 0;
  std::vector<std::uint8_t> pixels;  // H rows of W palette indices
};

struct CatalogRowSpec {
  // Logical-order RGBA entries, alpha 0..255 (256 entries); written in the
  // images' stored form.
  std::vector<std::uint8_t> palette;
  std::vector<CatalogImageSpec> images;  // written sorted by number
};

struct CatalogSpec {
  std::uint8_t width = 0, height = 0, texture_width = 0, texture_height = 0;
  CatalogRowSpec rows[3];
};

std::vector<std::uint8_t> write_image_catalog(const CatalogSpec& spec);

}  // namespace writers
