// A sound system on the offline output with the ticks stepped by the test:
// memory areas, driver and game-side records fresh, every command that
// reaches the driver recorded, and fixture banks installed on request.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "writers/sound_bank_writer.h"

namespace soundtest {

struct RecordedCommand {
  std::uint32_t code, a, b, c;
};

// The commands the driver received (through the command hook), in order.
std::vector<RecordedCommand>& recorded();
int count_code(std::uint32_t code);

// Fixture waves: a 440 Hz sine (22050 Hz) of `seconds`, looping or not.
writers::WaveDesc sine_wave(double seconds, bool loop, double hz = 440.0);
// Installs effect blocks by table (empty vector: none) and the two banks.
void install_banks(const std::vector<std::vector<writers::EffectChunkDesc>>& blocks_by_table,
                   const std::vector<writers::WaveDesc>& bank0, const std::vector<writers::WaveDesc>& bank1);
// Stereo frames rendered by the offline output.
std::vector<float> render(int frames);
// Energy (mean square) of the left channel.
double energy(const std::vector<float>& stereo);
// Frequency of the left channel from its zero crossings.
double measured_frequency(const std::vector<float>& stereo);
// One 12 kHz mono phrase of `samples` samples (a quiet tone).
std::vector<std::uint8_t> phrase_wav(int samples);

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Tick A then tick B, `n` times.
  void tick(int n = 1);
};

}  // namespace soundtest
