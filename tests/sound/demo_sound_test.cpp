// The generated sound banks install whole and every named sound of the
// sound-id table plays from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/audio.h"
#include "core/memory_area.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "sound/sound_driver.h"
#include "sound_fixture.h"
#include "writers/demo_sound.h"

namespace {

using soundtest::SoundTest;

class DemoSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    for (int e = 0; e < kSoundBankEntries; ++e) {
      std::vector<std::uint8_t> file = writers::demo_sound_bank_file(e, 0x4b56u);
      ASSERT_FALSE(file.empty()) << e;
      void* block = heap_malloc(file.size());
      ASSERT_NE(block, nullptr) << e;
      std::memcpy(block, file.data(), file.size());
      g_sound_banks.entries[e].data = arena_addr(block);
      g_sound_banks.entries[e].size = static_cast<std::uint32_t>(file.size());
    }
    install_sound_banks();
  }
};

TEST_F(DemoSoundTest, EveryNamedSoundIsInItsEffectBlock) {
  EXPECT_TRUE(g_sound_banks.banks[0].installed);
  EXPECT_TRUE(g_sound_banks.banks[1].installed);
  for (const SoundIdRow& row : sound_id_table()) {
    if (row.id == 0) continue;
    EffectLookup e = find_effect(g_sound_driver.table_map[sound_table(row.id)].block, sound_number(row.id));
    EXPECT_NE(e.kind, 0) << row.name;
    if (e.kind == 2) {
      EXPECT_TRUE(sequence_header_valid(e.data, e.length)) << row.name;
    }
  }
}

TEST_F(DemoSoundTest, DecideWhistleAndCrowdSound) {
  for (SoundId id : {0x84028400u, 0x8405001Eu, 0x86107865u}) {
    SD_call(id);
    tick(4);
    std::vector<float> out = soundtest::render(plat::kAudioRate / 10);
    EXPECT_GT(soundtest::energy(out), 1e-4) << std::hex << id;
    SD_call(0x82000002);  // end of play: everything stops
    tick(8);
  }
}

TEST_F(DemoSoundTest, TheWhistleIsAHighTrilledTone) {
  SD_call(0x8405001E);
  tick(3);
  std::vector<float> out = soundtest::render(plat::kAudioRate / 5);
  double hz = soundtest::measured_frequency(out);
  EXPECT_GT(hz, 2000.0);
  EXPECT_LT(hz, 4000.0);
}

}  // namespace

namespace {

// The left channel of a generated stream (16-bit stereo WAV) as floats.
std::vector<float> stream_left(int file) {
  std::vector<std::uint8_t> wav = writers::demo_stream_file(file, 0x4b56u);
  std::vector<float> out;
  for (std::size_t at = 12; at + 8 <= wav.size();) {
    std::uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | static_cast<std::uint32_t>(wav[at + 7]) << 24;
    if (std::memcmp(&wav[at], "data", 4) == 0) {
      for (std::size_t i = at + 8; i + 4 <= at + 8 + size && i + 4 <= wav.size(); i += 4)
        out.push_back(static_cast<std::int16_t>(wav[i] | wav[i + 1] << 8) / 32768.0f);
      break;
    }
    at += 8 + size;
  }
  return out;
}

// The strongest normalised autocorrelation over the lags of a voice's pitch
// (80..500 Hz at 22050 Hz), averaged over windows of the recording.
double voice_periodicity(const std::vector<float>& s) {
  const int window = 2048;
  double total = 0.0;
  int windows = 0;
  for (std::size_t start = 4096; start + window + 300 < s.size(); start += 8192) {
    double zero = 0.0;
    for (int i = 0; i < window; ++i) zero += s[start + i] * s[start + i];
    if (zero <= 0.0) continue;
    double best = 0.0;
    for (int lag = 44; lag <= 276; ++lag) {
      double acc = 0.0;
      for (int i = 0; i < window; ++i) acc += s[start + i] * s[start + i + lag];
      best = std::max(best, acc / zero);
    }
    total += best;
    ++windows;
  }
  return windows ? total / windows : 0.0;
}

}  // namespace

// A chant is sung: its recording has the periodicity of voices on a tune,
// where the stadium's ambience is a murmur without one pitch.
TEST(DemoSoundStreams, ChantsAreSungAndAmbienceIsAMurmur) {
  std::vector<float> chant = stream_left(82);
  std::vector<float> ambience = stream_left(44);
  ASSERT_GT(chant.size(), 22050u * 3);
  ASSERT_GT(ambience.size(), 22050u);
  double sung = voice_periodicity(chant);
  double murmur = voice_periodicity(ambience);
  EXPECT_GT(sung, 0.35) << murmur;
  EXPECT_GT(sung, murmur + 0.2);
}
