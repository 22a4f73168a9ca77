/*
 * Lays out an image catalogue in one growing buffer: a 12-byte header, a table of three 12-byte
 * rows, then for each row its palette, its image entries and the deflated images. Tables are
 * reserved as zeros and filled in once the positions are known. Offsets count from the start of
 * the catalogue.
 */
#include "writers/catalog_writer.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "ui2d/texture_utils.h"
#include "writers/font_writer.h"

namespace writers {

namespace {

// Plain palette to the stored form the images hold.
std::vector<std::uint8_t> stored_palette(const std::vector<std::uint8_t>& plain) {
  std::vector<std::uint8_t> p = plain;
  // 256 entries of 4 bytes; a shorter palette is filled up with zeros.
  p.resize(1024, 0);
  palette_to_stored(p.data(), 2);
  return p;
}

}  // namespace

std::vector<std::uint8_t> write_image_catalog(const CatalogSpec& spec) {
  std::vector<std::uint8_t> out(12, 0);
  out[4] = spec.width;
  out[5] = spec.height;
  out[6] = spec.texture_width;
  out[7] = spec.texture_height;
  const std::size_t row_table = out.size();
  plat::store_u32_le(&out[8], static_cast<std::uint32_t>(row_table));
  out.resize(out.size() + 36, 0);
  SmallDeflater deflater;
  for (int r = 0; r < 3; ++r) {
    const CatalogRowSpec& row = spec.rows[r];
    std::vector<const CatalogImageSpec*> images;
    for (const CatalogImageSpec& i : row.images) images.push_back(&i);
    // Sorts pointers, which leaves the caller's spec untouched.
    std::sort(images.begin(), images.end(), [](auto* a, auto* b) { return a->number < b->number; });
    std::uint8_t* rr = &out[row_table + 12 * static_cast<std::size_t>(r)];
    plat::store_u16_le(rr, static_cast<std::uint16_t>(images.size()));
    // An empty row keeps count 0 and zero offsets, and gets no palette.
    if (images.empty()) continue;
    const std::vector<std::uint8_t> pal = stored_palette(row.palette);
    const std::size_t pal_at = out.size();
    out.insert(out.end(), pal.begin(), pal.end());
    const std::size_t entries = out.size();
    out.resize(out.size() + 8 * images.size(), 0);
    // Taken again because growing out may have moved its storage.
    rr = &out[row_table + 12 * static_cast<std::size_t>(r)];
    plat::store_u32_le(rr + 4, static_cast<std::uint32_t>(pal_at));
    plat::store_u32_le(rr + 8, static_cast<std::uint32_t>(entries));
    for (std::size_t i = 0; i < images.size(); ++i) {
      const std::vector<std::uint8_t> stream = deflater.deflate(images[i]->pixels);
      const std::size_t at = out.size();
      out.insert(out.end(), stream.begin(), stream.end());
      std::uint8_t* e = &out[entries + 8 * i];
      plat::store_u16_le(e, images[i]->number);
      // The entry holds the stream size in 16 bits, so a deflated image must stay below 65536
      // bytes.
      plat::store_u16_le(e + 2, static_cast<std::uint16_t>(stream.size()));
      plat::store_u32_le(e + 4, static_cast<std::uint32_t>(at));
    }
  }
  return out;
}

}  // namespace writers
