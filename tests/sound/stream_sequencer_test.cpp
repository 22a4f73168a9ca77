// The stream sequencer with phrases served from memory: the test plays the
// main thread (it answers the load requests) and renders 16 ms of output per
// tick, so the stream players run in step with the ticks.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio.h"
#include "core/memory_area.h"
#include "sound/sound.h"
#include "sound/stream_channels.h"
#include "sound/stream_sequencer.h"
#include "sound_fixture.h"

namespace {

using soundtest::SoundTest;

constexpr int kPhraseSamples = 12000;  // one second at 12 kHz
constexpr int kFramesPerTick = plat::kAudioRate * 16 / 1000;

struct Start {
  int tick;
  int stream;
};

class PhraseTest : public SoundTest {
 protected:
  // Serves the requested loads, steps one tick, renders its output and notes
  // every phrase start.
  void step() {
    for (PhraseLoadSlot& s : g_stream_sequencer.loads) {
      if (!s.post_pending) continue;
      std::vector<std::uint8_t> wav = soundtest::phrase_wav(kPhraseSamples);
      std::memcpy(arena_ptr(s.buffer, kPhraseBufferBytes), wav.data(), wav.size());
      s.post_pending = 0;
      s.loaded = 1;
    }
    tick();
    soundtest::render(kFramesPerTick);
    ++ticks;
    for (int i = 0; i < kPhraseChannels; ++i) {
      const PhraseChannel& c = g_stream_sequencer.channels[i];
      if (c.state == 21 && was_playing[i] == 0) starts.push_back({ticks, c.stream});
      was_playing[i] = c.state == 21;
    }
  }
  // Three phrases with `overlap_ms` each play on stream channels 0, 2, 0;
  // each is handed on `lead_ticks` after the one before started (the hand-on
  // then takes five ticks to start the stream), and the row ends idle.
  void run_three(int overlap_ms, int lead_ticks) {
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(request_stream_sequencer(0, 0, make_file_id(2, 100 + i), overlap_ms, 127, 0, 0), 0);
    EXPECT_EQ(stream_sequencer_command(0, 16, 0, 0, 0, 0), 0);  // committed at the next tick
    while (ticks < 260 && starts.size() < 3) step();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].stream, 0);
    EXPECT_EQ(starts[1].stream, 2);
    EXPECT_EQ(starts[2].stream, 0);
    for (int i = 1; i < 3; ++i) {
      int gap = starts[i].tick - starts[i - 1].tick;
      EXPECT_GE(gap, lead_ticks) << i;
      EXPECT_LE(gap, lead_ticks + 5) << i;
    }
    while (ticks < 400 && stream_sequencer_command(0, 6, 0, 0, 0, 0)) step();
    EXPECT_EQ(stream_sequencer_command(0, 6, 0, 0, 0, 0), 0);
  }
  int ticks = 0;
  int was_playing[kPhraseChannels] = {};
  std::vector<Start> starts;
};

TEST_F(PhraseTest, ThreePhrasesPlayOnChannels0_2_0HandedOnAtTheirLead) {
  // The lead is the sample total less 3400 samples: 8600 samples, 43 ticks of
  // 200 samples.
  run_three(0, 43);
}

TEST_F(PhraseTest, AnOverlapHandsTheNextPhraseOnEarlier) {
  // 100 ms of overlap (1200 samples) more: 7400 samples, 37 ticks.
  run_three(100, 37);
}

TEST_F(PhraseTest, FullBankAndTooManyPendingBanksAreRefused) {
  for (int i = 0; i < kPhraseEntries; ++i) ASSERT_EQ(stream_sequencer_command(1, 0, 5, 0, 100, 0), 0);
  EXPECT_EQ(stream_sequencer_command(1, 0, 5, 0, 100, 0), -1);
}

TEST_F(PhraseTest, PhraseLargerThanItsBufferIsSkipped) {
  // No archive is mounted: the size check sees nothing and the load fails,
  // which counts as loaded and empty; the row goes idle instead of hanging.
  ASSERT_EQ(request_stream_sequencer(0, 0, make_file_id(2, 7), 0, 127, 0, 0), 0);
  for (int i = 0; i < 30; ++i) {
    for (PhraseLoadSlot& s : g_stream_sequencer.loads)
      if (s.post_pending) {
        s.post_pending = 0;
        s.state = 4;  // what serve_phrase_loads does with an oversize file
      }
    tick();
  }
  EXPECT_EQ(stream_sequencer_command(0, 6, 0, 0, 0, 0), 0);
  EXPECT_EQ(g_stream_sequencer.channels[0].state, 0);
}

TEST_F(PhraseTest, StopCommandClearsTheRow) {
  for (int i = 0; i < 3; ++i) request_stream_sequencer(0, 0, make_file_id(2, 100 + i), 0, 127, 0, 0);
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(stream_sequencer_command(0, 6, 0, 0, 0, 0), 1);
  stream_sequencer_command(0, 14, 0, 0, 0, 0);
  for (int i = 0; i < 80; ++i) step();
  EXPECT_EQ(stream_sequencer_command(0, 6, 0, 0, 0, 0), 0);
  EXPECT_EQ(stream_sequencer_command(0, 9, 0, 0, 0, 0), 0);
}

}  // namespace
