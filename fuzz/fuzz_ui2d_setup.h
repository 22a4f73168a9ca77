// Shared set-up of the 2D-layer fuzz targets: the memory areas, the texture
// registry and the 2D start-up registration, once per process; and the
// input copied into a block of the current memory area, as a load leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"
#include "ui2d/ui2d.h"

inline void start_ui2d_for_fuzzing() {
  static bool ready = [] {
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    init_node_systems();
    return true;
  }();
  (void)ready;
}

inline std::uint8_t* copy_input_to_area(const std::uint8_t* data, std::size_t size) {
  auto* block = static_cast<std::uint8_t*>(heap_malloc(size ? size : 1));
  if (!block) std::abort();
  if (size) std::memcpy(block, data, size);
  return block;
}
