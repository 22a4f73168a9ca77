// Reads arbitrary bytes as "setups.dat" into the memory slots: a refused
// file leaves the slots as they were; an accepted one leaves every slot
// empty or a whole line-up order, and written again and read back gives
// the same slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "modes/memory_slot_file.h"
#include "modes/team_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset_memory_slots();
  const std::vector<std::uint8_t> before = encode_memory_slots();
  if (!read_memory_slots(data, size)) {
    if (encode_memory_slots() != before) std::abort();
    return 0;
  }
  for (int side = 0; side < 2; ++side)
    for (int slot = 0; slot < kMemorySlotsPerSide; ++slot) {
      const std::uint8_t* r = memory_slot(side, slot);
      if ((r[0] | (r[1] << 8)) == kNoTeam) continue;
      bool seen[32] = {};
      for (int p = 0; p < 32; ++p) {
        const std::uint8_t s = r[teamrec::kSquadOrder + static_cast<std::size_t>(p)];
        if (s >= 32 || seen[s]) std::abort();
        seen[s] = true;
      }
    }
  const std::vector<std::uint8_t> again = encode_memory_slots();
  reset_memory_slots();
  if (!read_memory_slots(again.data(), again.size()) || encode_memory_slots() != again) std::abort();
  return 0;
}
