// Shared by the character fuzz targets: input bytes copied into a heap
// block of a memory area (the form load-queue data arrives in).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/memory_area.h"
#include "filesys/load_queue.h"
#include "graphics/renderer/texture_registry.h"

inline void* copy_into_area(int area, const std::vector<std::uint8_t>& bytes) {
  auto* p = static_cast<std::uint8_t*>(heap_malloc_in(area, bytes.empty() ? 1 : bytes.size()));
  if (!p) std::abort();
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

// The start of a target that reads through the load queue: the memory
// areas, the load queue working in `queue_area` (so that the blocks of the
// area under test count only what the readers keep) and the texture
// registry, released at exit.
inline void start_load_queue_fuzzing(int queue_area) {
  init_memory_areas();
  switch_current_area(queue_area);
  TexInit();
  init_load_queue(kArchiveFileSource);
  std::atexit([] { TexTerm(); });
}
