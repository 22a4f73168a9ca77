// Wave files ("bx", without their file header) against a valid bank header.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/sound_banks.h"
#include "writers/sound_bank_writer.h"

namespace {
// Builds the bank header once, on the first call, and hands out the same bytes for every input.
// The leading kBankHeaderBytes are cut off.
const std::vector<std::uint8_t>& header() {
  static const std::vector<std::uint8_t> h = [] {
    writers::InstrumentBankDesc desc = writers::one_program_per_wave(3);
    std::vector<std::uint8_t> file = writers::write_instrument_header(desc);
    return std::vector<std::uint8_t>(file.begin() + kBankHeaderBytes, file.end());
  }();
  return h;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> waves(data, data + size);
  install_instrument_bank(1, header().data(), static_cast<std::uint32_t>(header().size()), waves.data(),
                          static_cast<std::uint32_t>(waves.size()));
  // The bank table is global but waves dies with this call, so the slot is emptied whether or not
  // the install succeeded.
  g_sound_banks.banks[1] = InstrumentBank{};
  return 0;
}
