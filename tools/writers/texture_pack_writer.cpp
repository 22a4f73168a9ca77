/*
 * Lays out a header, an image offset table, an optional name offset table, then each packed image
 * followed by its name. Offsets count from the pack start and are filled in as data is appended.
 */
#include "writers/texture_pack_writer.h"

#include "platform/byte_order.h"
#include "writers/packed_block_writer.h"

namespace writers {

std::vector<std::uint8_t> write_texture_pack(const std::vector<PackImageSpec>& images) {
  const std::size_t n = images.size();
  bool named = false;
  for (const PackImageSpec& i : images) named = named || !i.name.empty();
  std::vector<std::uint8_t> out(12, 0);
  out[0] = static_cast<std::uint8_t>(n);
  const std::size_t image_table = out.size();
  out.resize(out.size() + 4 * n, 0);
  // Stays 0 in the header when no image has a name.
  std::size_t name_table = 0;
  if (named) {
    name_table = out.size();
    out.resize(out.size() + 4 * n, 0);
  }
  plat::store_u32_le(&out[4], static_cast<std::uint32_t>(name_table));
  plat::store_u32_le(&out[8], static_cast<std::uint32_t>(image_table));
  // Padding starts each block on 16 bytes: two images with names end the tables at 28, so the
  // first block goes to 32.
  for (std::size_t i = 0; i < n; ++i) {
    while (out.size() % 16) out.push_back(0);
    const std::vector<std::uint8_t> block = write_packed_block(write_image(images[i].image), 1);
    plat::store_u32_le(&out[image_table + 4 * i], static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), block.begin(), block.end());
    // An unnamed image in a named pack keeps offset 0.
    if (named && !images[i].name.empty()) {
      plat::store_u32_le(&out[name_table + 4 * i], static_cast<std::uint32_t>(out.size()));
      out.insert(out.end(), images[i].name.begin(), images[i].name.end());
      out.push_back(0);
    }
  }
  return out;
}

}  // namespace writers
