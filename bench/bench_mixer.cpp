// Cost of the audio output per second of sound: 32 sampler voices (looping
// waves at 22050 Hz, spread over the keyboard, with the reverb on) and 2
// stream players decoding 22050 Hz stereo WAV streams from memory, rendered
// offline in device-sized buffers. The "core_share" counter is the share of
// one core the mixer needs to keep up in real time (time per rendered
// second / one second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_stream.h"
#include "platform/math_constants.h"
#include "writers/sound_bank_writer.h"

namespace {

constexpr int kVoices = 32;
constexpr int kStreams = 2;

std::vector<std::uint8_t> stream_bytes() {
  const int rate = 22050;
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(rate) * 2 * 30);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(8000 * std::sin(i * 0.013));
  return writers::write_wav(pcm, 2, rate);
}

void set_up_voices() {
  std::vector<std::int16_t> wave(22050);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<std::int16_t>(10000 * std::sin(i * kTwoPiDouble * 441.0 / 22050));
  int w = plat::synth_download_wave(wave.data(), static_cast<std::uint32_t>(wave.size()), 22050);
  plat::SynthInstrument ins;
  ins.wave = w;
  ins.loop = true;
  ins.loop_length = static_cast<std::uint32_t>(wave.size());
  plat::synth_download_instrument(0, ins);
  for (int ch = 0; ch < kVoices; ++ch) {
    plat::synth_patch(ch, 0);
    plat::synth_midi(ch, 0xB0, 7, 100);
    plat::synth_midi(ch, 0xB0, 10, static_cast<std::uint8_t>(ch * 4));
    plat::synth_midi(ch, 0xB0, 91, 40);
    plat::synth_midi(ch, 0x90, static_cast<std::uint8_t>(40 + ch), 100);
  }
}

void BM_MixerSecond(benchmark::State& state) {
  plat::audio_set_offline(true);
  plat::audio_open();
  plat::synth_unload_all();
  plat::synth_reset();
  set_up_voices();
  std::vector<std::uint8_t> bytes = stream_bytes();
  for (int h = 0; h < kStreams; ++h) plat::audio_stream_start_memory(h, bytes.data(), bytes.size());
  std::vector<float> out(plat::kAudioBufferFrames * 2);
  const int buffers = plat::kAudioRate / plat::kAudioBufferFrames;
  double seconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < buffers; ++b) plat::audio_render(out.data(), plat::kAudioBufferFrames);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["core_share"] = seconds / static_cast<double>(state.iterations()) /
                                 (static_cast<double>(buffers) * plat::kAudioBufferFrames / plat::kAudioRate);
  state.counters["voices"] = plat::synth_sounding_channels();
  plat::audio_stream_reset();
  plat::synth_reset();
  plat::synth_unload_all();
}
BENCHMARK(BM_MixerSecond)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
