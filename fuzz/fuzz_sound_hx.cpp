// Instrument-bank headers ("hx", without their file header) against a valid
// wave file: parsing, the tone tables and the tone lookups.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/sound_banks.h"
#include "writers/sound_bank_writer.h"

namespace {
const std::vector<std::uint8_t>& waves() {
  static const std::vector<std::uint8_t> w = [] {
    std::vector<writers::WaveDesc> descs(4);
    for (writers::WaveDesc& s : descs) s.samples.assign(64, 100);
    std::vector<std::uint8_t> file = writers::write_wave_file(descs);
    return std::vector<std::uint8_t>(file.begin() + kBankHeaderBytes, file.end());
  }();
  return w;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> header(data, data + size);
  if (install_instrument_bank(0, header.data(), static_cast<std::uint32_t>(header.size()), waves().data(),
                              static_cast<std::uint32_t>(waves().size())))
    for (int wave = 0; wave < 4; ++wave) find_tone(0, wave, 0, 0, 0);
  g_sound_banks.banks[0] = InstrumentBank{};
  return 0;
}
