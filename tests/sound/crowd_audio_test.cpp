// A scripted goal through the whole sound path: the crowd director and the
// cues request sounds from the generated banks, the driver plays them and
// the output mixer renders them, frame by frame. The recording must hold the
// kick-off whistle, the crowd's bed and, at the goal, the roar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "core/memory_area.h"
#include "core/random.h"
#include "sound/crowd_director.h"
#include "sound/crowd_view.h"
#include "sound/match_sound.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "sound/sound_commands.h"
#include "sound_fixture.h"
#include "writers/demo_sound.h"

namespace {

using soundtest::SoundTest;

constexpr int kFrameSamples = plat::kAudioRate / 60;

class CrowdAudioTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    for (int e = 0; e < kSoundBankEntries; ++e) {
      std::vector<std::uint8_t> file = writers::demo_sound_bank_file(e, 0x4b56u);
      void* block = heap_malloc(file.size());
      ASSERT_NE(block, nullptr);
      std::memcpy(block, file.data(), file.size());
      g_sound_banks.entries[e].data = arena_addr(block);
      g_sound_banks.entries[e].size = static_cast<std::uint32_t>(file.size());
    }
    install_sound_banks();
    reset_crowd_view();
    reset_match_sound();
    g_crowd_director = CrowdDirectorState{};
    random_seed_both(7);
    CrowdMatchView& v = crowd_view();
    v.top_mode = 8;
    v.crowd_levels[0] = v.crowd_levels[1] = 2;
    v.stadium_number = 99;  // no stadium streams: the banks only
    for (int i = 1; i <= 22; ++i) {
      v.players[i].team = i <= 11 ? 0 : 1;
      v.players[i].side = i <= 11 ? 0 : 1;
    }
  }
  void TearDown() override {
    reset_crowd_view();
    g_crowd_director = CrowdDirectorState{};
    SoundTest::TearDown();
  }
  // One match frame: the crowd's tick, one sound tick, 1/60 s of output.
  std::vector<float> frame() {
    sound_event_frame();
    ++crowd_view().now;
    tick(1);
    return soundtest::render(kFrameSamples);
  }
  std::vector<float> frames(int n) {
    std::vector<float> all;
    for (int i = 0; i < n; ++i) {
      std::vector<float> one = frame();
      all.insert(all.end(), one.begin(), one.end());
    }
    return all;
  }
};

TEST_F(CrowdAudioTest, ScriptedGoalHoldsWhistleBedAndRoar) {
  CrowdMatchView& v = crowd_view();
  install_match_sound_cues();
  v.s0 = 4;
  v.s1 = 0;
  // The kick-off: the whistle sounds over the first fifth of a second.
  play_referee_cue(0);
  std::vector<float> whistle = frames(12);
  double hz = soundtest::measured_frequency(whistle);
  EXPECT_GT(hz, 2000.0);
  EXPECT_LT(hz, 4000.0);
  // Play on: the bed (NORM_01) holds the stands' murmur.
  v.s1 = 1;
  v.clock_running = 1;
  frames(60);
  double bed = soundtest::energy(frames(60));
  EXPECT_GT(bed, 1e-5);
  // The goal: the crowd roars, well above its bed.
  v.s1 = 7;
  v.toucher = 5;
  v.restart_taker = 5;
  frames(6);
  double roar = soundtest::energy(frames(60));
  EXPECT_GT(roar, bed * 2.0);
}

// The crowd's bed under play, for each crowd sound set (the level class the
// two crowd levels give): long after its start, past the length of one pass
// of the murmur, the stands are still heard.
struct CrowdBedCase {
  const char* set;
  int home, away;
};

class CrowdBedTest : public CrowdAudioTest, public ::testing::WithParamInterface<CrowdBedCase> {};

TEST_P(CrowdBedTest, TheMurmurHoldsThroughPlay) {
  CrowdMatchView& v = crowd_view();
  v.crowd_levels[0] = GetParam().home;
  v.crowd_levels[1] = GetParam().away;
  install_match_sound_cues();
  v.s0 = 4;
  v.s1 = 1;
  v.clock_running = 1;
  double quietest = 1.0;
  // Ten seconds of play with no event, heard a second at a time.
  for (int second = 0; second < 10; ++second) {
    const double e = soundtest::energy(frames(60));
    if (second >= 1) quietest = std::min(quietest, e);
  }
  EXPECT_GT(quietest, 1e-5) << "the " << GetParam().set << " crowd falls silent";
}

std::string bed_case_name(const ::testing::TestParamInfo<CrowdBedCase>& info) { return info.param.set; }
INSTANTIATE_TEST_SUITE_P(CrowdSets, CrowdBedTest,
                         ::testing::Values(CrowdBedCase{"CZ", 0, 0}, CrowdBedCase{"CS", 0, 1},
                                           CrowdBedCase{"CM", 1, 2}, CrowdBedCase{"CL", 2, 2}),
                         bed_case_name);

}  // namespace

