// The note-trigger file as loaded into the sound pool, applied to the driver.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/memory_area.h"
#include "sound/sound.h"
#include "sound/sound_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    // Allocated once and kept for the whole process; later inputs overwrite the same pool.
    void* pool = heap_malloc(kNoteTriggerBytes + 64);
    g_game_sound.setup_buffer = arena_addr(pool);
    return pool != nullptr;
  }();
  if (!ready) return 0;
  std::size_t n = std::min<std::size_t>(size, kNoteTriggerBytes);
  std::uint8_t* buffer = static_cast<std::uint8_t*>(arena_ptr(g_game_sound.setup_buffer, kNoteTriggerBytes));
  // Clearing the whole buffer first keeps a short input from being followed by bytes of the
  // previous one. With n = 10, bytes 10 up to kNoteTriggerBytes are zero.
  std::memset(buffer, 0, kNoteTriggerBytes);
  std::memcpy(buffer, data, n);
  g_game_sound.setup_size = static_cast<std::uint32_t>(size);
  g_game_sound.record_count = kNoteTriggerRecords;
  init_sound_driver();
  apply_sound_setup_file();
  return 0;
}
