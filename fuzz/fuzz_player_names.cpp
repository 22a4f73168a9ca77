// Feeds arbitrary bytes to the player-name file's completion as a loaded
// file, then looks names up for every listed id and some that are not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "modes/squads.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    return true;
  }();
  (void)ready;
  if (size == 0 || size > 1 << 20) return 0;
  reset_squads();
  auto* block = static_cast<std::uint8_t*>(heap_malloc_in(1, size));
  if (!block) std::abort();
  std::memcpy(block, data, size);
  LoadCompletionRecord record;
  record.words[kCompletionDataWord] = arena_addr(block);
  record.words[kCompletionSizeWord] = static_cast<std::uint32_t>(size);
  player_name_file_loaded(&record);
  char out[kPlayerNameBufferSize];
  for (std::size_t i = 12; i + 1 < size && i < 12 + 64; i += 2) {
    std::uint16_t id = plat::load_u16_le(data + i);
    for (int kind : {0, 2, 3}) {
      player_name_file_entry(id, kind);
      player_name_file_shirt_name(id, kind);
      player_name(id, kind, out);
      player_shirt_name(id, kind, out);
    }
  }
  reset_squads();
  return 0;
}
