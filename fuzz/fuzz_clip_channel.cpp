// Feeds arbitrary bytes to the work cells as a shape-channel clip: bound to
// a cell of the clip's own channel count, then stepped past its end with and
// without loop. The bytes are read in place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/characters/work_cells.h"
#include "core/memory_area.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    return true;
  }();
  (void)ready;
  const ChannelClip clip{data, static_cast<std::uint32_t>(size)};
  const int count = size > 5 ? data[5] : 1;
  WorkCell* cell = pool_alloc_cell(count);
  if (!cell) std::abort();
  cell_bind_clip(cell, clip);
  const int length = cell_clip_length(cell);
  const int steps = length < 300 ? length + 2 : 300;
  for (int i = 0; i < steps; ++i) cell_step(cell, i & 1);
  cell_set_frame(cell, -5);
  cell_step(cell, 0);
  pool_free_cell(cell);
  return 0;
}
