// Feeds arbitrary bytes to the font check and, for fonts it accepts, to the
// glyph search, the substitute, the glyph inflation and the glyph cache.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/renderer/texture_registry.h"
#include "fuzz_ui2d_setup.h"
#include "core/memory_area.h"
#include "ui2d/fonts.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/ui2d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_ui2d_for_fuzzing();
  if (size > area_capacity(1) / 4) return 0;
  std::uint8_t* block = copy_input_to_area(data, size);
  if (!font_loaded_data(11, block, size)) {
    heap_free(block);
    return 0;
  }
  static const std::uint32_t kCodes[] = {'A', 'z', ' ', 0xC3A9, 0xEE8080, 0};
  std::vector<std::uint8_t> rows;
  for (std::uint32_t code : kCodes) {
    FontGlyph g = glyph_or_substitute(font_slot(11), code);
    inflate_glyph(g, rows);
    if (GlyphCell* c = get_glyph_cell(11, code, 2, nullptr)) release_glyph_cell(c);
  }
  if (glyph_page_count() != 0) std::abort();
  drop_font(11);
  return 0;
}
