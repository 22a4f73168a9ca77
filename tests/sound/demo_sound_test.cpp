// The generated sound banks install whole and every named sound of the
// sound-id table plays from them.
#include <gtest/gtest.h>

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
