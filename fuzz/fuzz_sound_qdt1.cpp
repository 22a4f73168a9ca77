// "QDT1" sequences run through the driver's interpreter for a few seconds of
// ticks, in both timing modes (the first byte chooses).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/sound_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::vector<std::uint8_t> seq(data + 1, data + size);
  init_sound_driver();
  g_sound_driver.timing_mode = data[0] & 1;
  SequenceSlot& slot = g_sound_driver.slots[3];
  slot.id = 0x84047C03;
  slot.data = seq.data();
  slot.length = static_cast<std::uint32_t>(seq.size());
  slot.start_request = 1;
  for (int tick = 0; tick < 200; ++tick) sequencer_tick();
  init_sound_driver();
  return 0;
}
