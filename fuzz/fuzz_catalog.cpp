// Feeds arbitrary bytes to the image-catalogue check and, for catalogues it
// accepts, looks up and decodes images of every row, then releases them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/renderer/texture_registry.h"
#include "fuzz_ui2d_setup.h"
#include "core/memory_area.h"
#include "ui2d/image_catalog.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_ui2d_for_fuzzing();
  if (size > area_capacity(1) / 8) return 0;
  std::uint8_t* block = copy_input_to_area(data, size);
  if (!image_catalog_loaded_data(1, block, size)) {
    heap_free(block);
    return 0;
  }
  for (int r = 0; r < 3; ++r)
    for (int b : {0, 1, 5, 11}) {
      catalog_image_entry(1, b, r);
      if (CatalogImage* i = create_catalog_image(1, b, r)) release_catalog_image(i);
    }
  free_image_catalog(1);
  if (registered_texture_count() != 0) std::abort();
  return 0;
}
