// The 2D layer's file loads: one request for every kind of file it loads
// (fonts, catalogues, layouts, layout packs, text banks, texture packs), and
// the data of a completed load.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "core/memory_area.h"

inline std::uint8_t* loaded_file_data(const LoadCompletionRecord* record, std::uint32_t* size) {
  *size = record->words[kCompletionSizeWord];
  return static_cast<std::uint8_t*>(arena_ptr(record->words[kCompletionDataWord], *size));
}

// Area `i` of a caller's area list (0 raw, 1 data, 2 where a texture pack's
// textures go), or the current area when the caller gave none.
inline int load_2d_area(const int* areas, int i) { return areas ? areas[i] : heap_current_area(); }

// Asks the load queue for one of the 2D layer's files. The raw bytes go into
// the caller's raw area; a raw-only load keeps them as they are, otherwise
// the unpacked data goes into the data area.
inline int request_2d_file_load(FileId id, LoadCallback callback, const void* record, std::size_t size,
                                const int* areas, bool raw_only) {
  LoadOptions options;
  options.raw_area = static_cast<std::uint32_t>(load_2d_area(areas, 0));
  if (raw_only)
    options.flags = kLoadRaw;
  else
    options.data_area = static_cast<std::uint32_t>(load_2d_area(areas, 1));
  return request_file_load(id, callback, record, size, &options);
}
