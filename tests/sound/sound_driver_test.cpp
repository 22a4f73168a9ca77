// The driver rendered through the sampler offline.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "sound/sound_driver.h"
#include "sound_fixture.h"

namespace {

using soundtest::energy;
using soundtest::render;
using soundtest::SoundTest;
using writers::EffectChunkDesc;
using writers::QdtTrack;

constexpr SoundId kPause = 0x8C008004;   // kind 6, table 0, group 1, play 1 s, release 1 s
constexpr SoundId kKoe = 0x8C040017;     // kind 6, table 1, group 0
constexpr SoundId kRain = 0x86047828;    // kind 3 (held), table 1, slot 30
constexpr SoundId kWhistle = 0x8405001E; // kind 2, table 1, group 2, slot 0
constexpr int kTick = plat::kAudioRate * 16 / 1000;

EffectChunkDesc note_chunk(int number, int program, int note) {
  EffectChunkDesc c;
  c.number = static_cast<std::uint32_t>(number);
  c.program = program;
  c.note = note;
  c.velocity = 100;
  return c;
}

EffectChunkDesc sequence_chunk(int number, writers::Bytes data) {
  EffectChunkDesc c;
  c.sequence = true;
  c.number = static_cast<std::uint32_t>(number);
  c.data = std::move(data);
  return c;
}

class DriverTest : public SoundTest {
 protected:
  std::vector<float> run(int ticks) {
    std::vector<float> all;
    for (int i = 0; i < ticks; ++i) {
      tick();
      std::vector<float> part = render(kTick);
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }
  int voices_of(SoundId id) {
    int n = 0;
    for (const Voice& v : g_sound_driver.voices)
      if (v.id == id && v.timer_state != kVoiceFree) ++n;
    return n;
  }
};

TEST_F(DriverTest, ToneSoundsAtThePitchOfItsNote) {
  // Unity note 60 plays the 440 Hz wave as recorded; note 72 an octave up.
  const struct {
    int note;
    double hz;
  } cases[] = {{60, 440.0}, {72, 880.0}, {55, 440.0 * 0.7491535}};
  for (const auto& c : cases) {
    soundtest::install_banks({{note_chunk(4, 0, c.note)}}, {soundtest::sine_wave(2.0, true)}, {});
    SD_call(kPause);
    run(4);
    std::vector<float> out = render(plat::kAudioRate / 4);
    EXPECT_NEAR(soundtest::measured_frequency(out), c.hz, c.hz * 0.01) << c.note;
    TearDown();
    SetUp();
  }
}

TEST_F(DriverTest, TimedEffectKeysOffAfterItsPlayTimeAndFreesItsVoiceAfterRelease) {
  soundtest::install_banks({{note_chunk(4, 0, 60)}}, {soundtest::sine_wave(3.0, true)}, {});
  SD_call(kPause);  // a new press first stops the last one: two queued commands
  tick(2);          // the second tick A drains the request, its tick B keys it on
  ASSERT_EQ(voices_of(kPause), 1);
  run(59);
  EXPECT_EQ(g_sound_driver.voices[0].timer_state, kVoiceTimed);
  EXPECT_GT(energy(render(kTick)), 1e-4);  // still sounding before the note-off
  run(1);  // the 60th tick after key-on sends the note-off
  EXPECT_EQ(g_sound_driver.voices[0].timer_state, kVoiceReleasing);
  render(kTick * 4);
  EXPECT_EQ(plat::synth_sounding_channels(), 0);  // the sampler's release has ended
  run(60);
  EXPECT_EQ(voices_of(kPause), 1);  // the driver keeps it for its release time
  run(1);
  EXPECT_EQ(voices_of(kPause), 0);
}

TEST_F(DriverTest, VoiceAllocationSkipsThePercussionChannels) {
  soundtest::install_banks({{note_chunk(4, 0, 60)}}, {soundtest::sine_wave(0.5, false)}, {});
  for (int i = 0; i < 40; ++i) {
    SD_call(kPause);
    tick();
  }
  for (int v = 9; v < kDriverVoices; v += 16) EXPECT_EQ(g_sound_driver.voices[v].timer_state, kVoiceFree) << v;
}

TEST_F(DriverTest, LoopMarkersRepeatTheSequenceUntilItIsStopped) {
  QdtTrack looped;
  looped.delta(0).loop_start();
  looped.delta(0).channel(0).program(0).note(60, 100);
  looped.delta(100).note_off_last();
  looped.delta(60).loop_end();
  looped.delta(0).end();
  QdtTrack once;
  once.delta(0).channel(0).program(0).note(60, 100);
  once.delta(100).note_off_last();
  once.delta(0).end();
  soundtest::install_banks({{}, {sequence_chunk(40, writers::write_qdt1({looped})), sequence_chunk(30, writers::write_qdt1({once}))}},
                           {soundtest::sine_wave(1.0, true)}, {soundtest::sine_wave(1.0, true)});
  // Each note takes a fresh voice (the earlier ones are still releasing), so
  // the voices of a sound count its notes.
  SD_call(kRain);
  tick(60);  // 160 steps a loop: 10 ticks
  int looped_notes = voices_of(kRain);
  EXPECT_GE(looped_notes, 5);
  SD_stop(kRain);
  tick(30);
  EXPECT_EQ(voices_of(kRain), looped_notes);
  SD_call(kWhistle);
  tick(60);
  EXPECT_EQ(voices_of(kWhistle), 1);
}

TEST_F(DriverTest, PauseSilencesOtherGroupsWhileGroupOnePlays) {
  soundtest::install_banks({{note_chunk(4, 0, 72)}, {note_chunk(23, 0, 60)}}, {soundtest::sine_wave(3.0, true)},
                           {soundtest::sine_wave(3.0, true)});
  SD_call(kKoe);
  run(3);
  EXPECT_GT(energy(render(kTick)), 1e-4);
  SD_call(0x82000000);  // pause
  run(3);
  EXPECT_LT(energy(render(kTick)), 1e-6);
  SD_call(kKoe);  // group 0 during pause is dropped at submission
  SD_call(kPause);
  run(4);
  EXPECT_EQ(voices_of(kKoe), 1);
  std::vector<float> out = render(plat::kAudioRate / 8);
  EXPECT_GT(energy(out), 1e-4);
  EXPECT_NEAR(soundtest::measured_frequency(out), 880.0, 9.0);  // only the menu sound
  SD_call(0x82000001);  // resume
  run(3);
  EXPECT_GT(energy(render(kTick)), energy(out));
}

}  // namespace
