// Shared by the character fuzz targets: input bytes copied into a heap
// block of a memory area (the form load-queue data arrives in).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/memory_area.h"

inline void* copy_into_area(int area, const std::vector<std::uint8_t>& bytes) {
  auto* p = static_cast<std::uint8_t*>(heap_malloc_in(area, bytes.empty() ? 1 : bytes.size()));
  if (!p) std::abort();
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  return p;
}
