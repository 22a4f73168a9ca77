// Effect blocks ("tx", without their 128-byte file header): the check, then
// every lookup the driver makes and the sequences it would start.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/sound_banks.h"
#include "sound/sound_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> block(data, data + size);
  if (!effect_block_valid(block.data(), static_cast<std::uint32_t>(block.size()))) return 0;
  g_sound_banks.blocks[1] = EffectBlock{block.data(), static_cast<std::uint32_t>(block.size())};
  for (int number = 0; number < 1024; number += 7) {
    EffectLookup e = find_effect(1, number);
    if (e.kind == 2) sequence_header_valid(e.data, e.length);
  }
  g_sound_banks.blocks[1] = EffectBlock{};
  return 0;
}
