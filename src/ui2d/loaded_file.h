// The data of a completed load of the 2D layer's files: the host pointer
// of the block the load queue delivered, or null when the load failed.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "core/memory_area.h"

inline std::uint8_t* loaded_file_data(const LoadCompletionRecord* record, std::uint32_t* size) {
  *size = record->words[kCompletionSizeWord];
  return static_cast<std::uint8_t*>(arena_ptr(record->words[kCompletionDataWord], *size));
}
