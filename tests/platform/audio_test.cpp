// The stream players and the sampler on the offline output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_stream.h"
#include "writers/sound_bank_writer.h"

namespace {

// Runs the stream players and the level meter on an offline output, where a test pulls the sound
// itself by calling render instead of waiting for a device. The tests start a stream in a numbered
// slot, render some frames, then check its status, its sample count or the peak of what came out.
// Slots and meter are global state shared between tests, so the streams are reset both before and
// after each one.
class AudioStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::audio_set_offline(true);
    plat::audio_open();
    plat::audio_stream_reset();
  }
  void TearDown() override { plat::audio_stream_reset(); }
  // The output is interleaved stereo, two floats a frame, so 2400 frames give 4800 values.
  std::vector<float> render(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    plat::audio_render(out.data(), frames);
    return out;
  }
  // Builds a WAV whose channels all carry the same sine. It advances 0.05 radians a frame, so a
  // wave takes about 126 frames at any rate, and its amplitude of 12000 is about 0.37 of full
  // scale.
  static std::vector<std::uint8_t> tone(int rate, int channels, int frames) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) pcm[i * channels + c] = static_cast<std::int16_t>(12000 * std::sin(i * 0.05));
    return writers::write_wav(pcm, channels, rate);
  }
};

double peak(const std::vector<float>& v) {
  double p = 0.0;
  for (float x : v) p = std::max(p, static_cast<double>(std::abs(x)));
  return p;
}

TEST_F(AudioStreamTest, MemoryStreamPlaysToItsEndAndReportsItsSampleCount) {
  std::vector<std::uint8_t> wav = tone(12000, 1, 6000);  // half a second
  plat::audio_stream_start_memory(0, wav.data(), wav.size());
  EXPECT_EQ(plat::audio_stream_status(0), plat::kAudioStreamOpening);
  std::vector<float> first = render(2400);
  EXPECT_EQ(plat::audio_stream_sample_count(0), 6000);
  EXPECT_GT(peak(first), 0.1);
  int status = plat::audio_stream_status(0);
  // Both states are accepted, since so short a stream may be fully decoded while its sound is
  // still playing.
  EXPECT_TRUE(status == plat::kAudioStreamPlaying || status == plat::kAudioStreamDecodeEnd) << status;
  // Bounded at 20 renders, so a stream that never ends fails the check below instead of hanging
  // the test.
  for (int i = 0; i < 20 && plat::audio_stream_status(0) != plat::kAudioStreamPlayEnd; ++i) render(2400);
  EXPECT_EQ(plat::audio_stream_status(0), plat::kAudioStreamPlayEnd);
  EXPECT_LT(peak(render(480)), 1e-6);
}

TEST_F(AudioStreamTest, FileRangeStreamsFromTheMiddleOfAFile) {
  std::vector<std::uint8_t> wav = tone(22050, 2, 2205);
  std::vector<std::uint8_t> file(4096 + wav.size() + 3000, 0);
  // Filler that is not a WAV header, so a reader that ignores the offset finds nothing to play.
  std::fill(file.begin(), file.begin() + 4096, 0xAB);
  std::copy(wav.begin(), wav.end(), file.begin() + 4096);
  std::string path = std::string(std::getenv("HOME")) + "/range.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  // The range runs 3000 zero bytes beyond the WAV, so the sample count must come from the WAV
  // itself, not from the range's length.
  plat::audio_stream_start_file(1, path, 4096, static_cast<std::int64_t>(wav.size()) + 3000);
  render(480);
  // Frames are counted, not single values: 2205 stereo frames hold 4410 values.
  EXPECT_EQ(plat::audio_stream_sample_count(1), 2205);
  EXPECT_GT(peak(render(480)), 0.1);
}

TEST_F(AudioStreamTest, AStreamThatCannotBeOpenedEndsAtOnce) {
  const std::uint8_t junk[64] = {1, 2, 3};
  plat::audio_stream_start_memory(2, junk, sizeof junk);
  render(256);
  EXPECT_EQ(plat::audio_stream_status(2), plat::kAudioStreamPlayEnd);
  plat::audio_stream_start_file(3, "/nonexistent/stream.wav", 0, -1);
  render(256);
  EXPECT_EQ(plat::audio_stream_status(3), plat::kAudioStreamPlayEnd);
  // Stopping replaces the end status even on a stream that has already ended.
  plat::audio_stream_stop(3);
  EXPECT_EQ(plat::audio_stream_status(3), plat::kAudioStreamStopped);
}

TEST_F(AudioStreamTest, VolumePanAndPause) {
  std::vector<std::uint8_t> wav = tone(48000, 1, 48000);
  plat::audio_stream_start_memory(0, wav.data(), wav.size());
  render(480);
  double full = peak(render(4800));
  plat::audio_stream_set_volume(0, -200);  // -20 dB
  // 20 dB down is 10^(-20/20) = 0.1 in amplitude; dividing by the full peak cancels the tone's own
  // level.
  EXPECT_NEAR(peak(render(4800)) / full, 0.1, 0.01);
  plat::audio_stream_set_volume(0, plat::kStreamVolumeSilent);
  EXPECT_LT(peak(render(4800)), 1e-6);
  // Full volume again, or the right channel would be silent because of the volume and not the pan.
  plat::audio_stream_set_volume(0, 0);
  plat::audio_stream_set_pan(0, 0, -plat::kStreamPanLimit);  // hard left
  std::vector<float> left = render(4800);
  double right_peak = 0.0;
  for (std::size_t i = 1; i < left.size(); i += 2) right_peak = std::max(right_peak, static_cast<double>(std::abs(left[i])));
  EXPECT_LT(right_peak, 1e-6);
  plat::audio_stream_pause(0, true);
  EXPECT_LT(peak(render(4800)), 1e-6);
  // Pause has no status of its own here: a silent, paused stream still reports playing.
  EXPECT_EQ(plat::audio_stream_status(0), plat::kAudioStreamPlaying);
}

TEST_F(AudioStreamTest, TheLevelMeterMeasuresWhatWasMixedSinceItWasLastTaken) {
  plat::audio_take_level();
  render(4800);
  plat::AudioLevel quiet = plat::audio_take_level();
  EXPECT_EQ(quiet.frames, 4800u);
  EXPECT_EQ(quiet.peak, 0.0f) << "nothing playing is silence";
  std::vector<std::uint8_t> wav = tone(48000, 1, 48000);
  plat::audio_stream_start_memory(0, wav.data(), wav.size());
  render(480);
  // Drops the first 480 frames from the measure, so the meter and the peak below cover the same
  // 4800.
  plat::audio_take_level();
  const double mixed = peak(render(4800));
  const plat::AudioLevel heard = plat::audio_take_level();
  EXPECT_EQ(heard.frames, 4800u);
  EXPECT_NEAR(heard.peak, mixed, 1e-3) << "the largest sample of the output";
  // A sine's root mean square is its peak over the square root of two.
  EXPECT_NEAR(heard.rms, mixed / std::sqrt(2.0), 0.01);
  EXPECT_EQ(plat::audio_take_level().frames, 0u) << "taking the level starts a new measure";
}

}  // namespace
