// Reads arbitrary bytes as "system.dat" over a record of defaults: a refused
// file leaves the record as it was; an accepted one, written again and read
// over the same defaults, gives the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "modes/game_data.h"
#include "modes/system_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> defaults(kSystemDataRecordSize, 0);
  defaults[sysrec::kSoundOptions + 2] = 15;
  defaults[sysrec::kGameOptions + 13] = 35;
  std::vector<std::uint8_t> record = defaults;
  if (!read_system_data(data, size, record.data())) {
    if (record != defaults) std::abort();
    return 0;
  }
  const std::vector<std::uint8_t> again = encode_system_data(record.data());
  std::vector<std::uint8_t> second = defaults;
  if (!read_system_data(again.data(), again.size(), second.data()) || second != record) std::abort();
  return 0;
}
