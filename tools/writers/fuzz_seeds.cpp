#include "writers/fuzz_seeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "graphics/data/image_buffer.h"
#include "writers/image_writer.h"
#include "writers/packed_block_writer.h"

namespace writers {

std::vector<std::uint8_t> write_stray_palette_head_block() {
  ImageSpec spec;
  spec.type = kImageType8Bit;
  spec.width = spec.height = 16;
  spec.with_palette = false;
  std::vector<std::uint8_t> image = write_image(spec);
  auto* header = reinterpret_cast<ImageBuffer*>(image.data());
  image_put_u8(header, image_field::kExtFormat, 10);
  image_put_u16(header, image_field::kPaletteOffset, 520);
  RelocatableBlockWriter w(2);
  w.set_entry(1, w.add_data(image.data(), image.size(), 16));
  return w.finish();
}

std::vector<FuzzSeedSet> fuzz_seed_sets() { return {}; }

bool write_fuzz_seeds(const std::string& folder, std::string* error) {
  namespace fs = std::filesystem;
  for (const FuzzSeedSet& set : fuzz_seed_sets()) {
    const fs::path dir = fs::path(folder) / set.target;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      if (error) *error = dir.string();
      return false;
    }
    for (std::size_t i = 0; i < set.inputs.size(); ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "seed-%03zu", i);
      std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(set.inputs[i].data()), static_cast<std::streamsize>(set.inputs[i].size()));
      if (!out) {
        if (error) *error = (dir / name).string();
        return false;
      }
    }
    std::ofstream len(fs::path(folder) / (set.target + ".max_len"), std::ios::trunc);
    len << set.max_len << "\n";
    if (!len) {
      if (error) *error = set.target + ".max_len";
      return false;
    }
  }
  return true;
}

}  // namespace writers
