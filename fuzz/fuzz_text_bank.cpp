// Feeds arbitrary bytes to the text-bank loader (file check, table
// unpacking, table check, sharing) and reads every text of what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/memory_area.h"
#include "ui2d/text_banks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    switch_current_area(1);
    return true;
  }();
  (void)ready;
  if (size > area_capacity(1) / 8) return 0;
  const std::uint32_t live = area_live_blocks(1);
  TextBank* bank = text_bank_loaded(0x30001, data, size, 1);
  if (bank) {
    for (std::int32_t i = 0; i < bank->table_count; ++i) {
      const std::uint32_t id = static_cast<std::uint32_t>(bank->tables[i]->id) << 16;
      for (std::uint32_t e = 0; e < 4; ++e)
        if (const char* t = get_text(id | e)) (void)std::strlen(t);
    }
    unload_text_bank(0x30001);
  }
  if (area_live_blocks(1) != live) std::abort();  // nothing leaked
  return 0;
}
