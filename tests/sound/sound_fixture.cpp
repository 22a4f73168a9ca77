/*
 * Puts the sound system into a known state for each test and gives the tests ways to feed it and
 * measure it. SetUp rebuilds memory, output, banks and driver, then steps the ticks until the
 * start-up commands have drained. From then on the hook appends the commands it sees to one shared
 * list, which recorded and count_code read. install_banks turns wave and chunk descriptions into
 * bank files on the arena heap, so it has to run after SetUp. What then plays is pulled out by
 * render and judged by energy and measured_frequency.
 */
#include "sound_fixture.h"

#include <cmath>
#include <cstring>

#include "platform/audio.h"
#include "platform/audio_stream.h"
#include "core/memory_area.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "sound/sound_commands.h"
#include "sound/sound_driver.h"
#include "sound/sound_output.h"
#include "sound/stream_channels.h"
#include "sound/stream_sequencer.h"

namespace soundtest {

namespace {
std::vector<RecordedCommand> g_recorded;

// Leaving handled at 0 lets the driver go on and carry out the command; a hook that sets it to 1
// swallows the command instead.
void record_hook(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::int32_t* handled) {
  g_recorded.push_back({code, a, b, c});
  *handled = 0;
}
}  // namespace

// The reference is mutable so that a test can clear the list between two phases.
std::vector<RecordedCommand>& recorded() { return g_recorded; }

int count_code(std::uint32_t code) {
  int n = 0;
  for (const RecordedCommand& c : g_recorded)
    if (c.code == code) ++n;
  return n;
}

writers::WaveDesc sine_wave(double seconds, bool loop, double hz) {
  writers::WaveDesc w;
  w.rate = 22050;
  std::size_t n = static_cast<std::size_t>(seconds * w.rate);
  // Whole periods, so that a loop joins without a step.
  std::size_t period_frames = static_cast<std::size_t>(w.rate / hz * 20);
  // For 0.1 s at 440 Hz, n is 2205 and period_frames is 1002, so the loop keeps 2004 frames. A
  // looping wave shorter than about 20 periods would round down to nothing.
  if (loop) n = n / period_frames * period_frames;
  w.samples.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    w.samples[i] = static_cast<std::int16_t>(std::lround(20000.0 * std::sin(2 * M_PI * hz * i / w.rate)));
  w.loop = loop;
  w.loop_start = 0;
  w.loop_length = static_cast<std::int32_t>(n);
  return w;
}

void install_banks(const std::vector<std::vector<writers::EffectChunkDesc>>& blocks_by_table,
                   const std::vector<writers::WaveDesc>& bank0, const std::vector<writers::WaveDesc>& bank1) {
  // Entries 0 to 6 hold the effect blocks, and no entry belongs to table 3, so a block passed at
  // index 3 is not installed.
  static constexpr int kTableOfEntry[7] = {0, 1, 2, 4, 5, 6, 7};
  std::vector<std::vector<std::uint8_t>> files(kSoundBankEntries);
  for (int e = 0; e < 7; ++e) {
    int table = kTableOfEntry[e];
    if (table < static_cast<int>(blocks_by_table.size()) && !blocks_by_table[table].empty())
      files[e] = writers::write_effect_block(blocks_by_table[table]);
  }
  auto desc_of = [](const std::vector<writers::WaveDesc>& waves) {
    writers::InstrumentBankDesc desc = writers::one_program_per_wave(static_cast<int>(waves.size()));
    // The loop flag is stored in the instrument header as well as in the wave file, and the two
    // are kept in agreement here.
    for (std::size_t i = 0; i < waves.size(); ++i) desc.waves[i].loop = waves[i].loop ? 1 : 0;
    return desc;
  };
  if (!bank0.empty()) {
    files[7] = writers::write_instrument_header(desc_of(bank0));
    files[9] = writers::write_wave_file(bank0);
  }
  if (!bank1.empty()) {
    files[8] = writers::write_instrument_header(desc_of(bank1));
    files[10] = writers::write_wave_file(bank1);
  }
  for (int e = 0; e < kSoundBankEntries; ++e) {
    SoundBankEntry& entry = g_sound_banks.entries[e];
    // Skipped entries keep their earlier contents; a test that installs twice needs a TearDown and
    // SetUp in between to start clean.
    if (files[e].empty()) continue;
    void* block = heap_malloc(files[e].size());
    // A failed ASSERT returns from this function only, so the calling test carries on with no
    // banks installed.
    ASSERT_NE(block, nullptr);
    std::memcpy(block, files[e].data(), files[e].size());
    entry.data = arena_addr(block);
    entry.size = static_cast<std::uint32_t>(files[e].size());
  }
  install_sound_banks();
}

std::vector<float> render(int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  plat::audio_render(out.data(), frames);
  return out;
}

double energy(const std::vector<float>& stereo) {
  double sum = 0.0;
  // Samples are interleaved, so a step of 2 stays on the left channel. The buffer must hold at
  // least one frame because the sum is divided by the frame count.
  for (std::size_t i = 0; i < stereo.size(); i += 2) sum += stereo[i] * stereo[i];
  return sum / (stereo.size() / 2);
}

double measured_frequency(const std::vector<float>& stereo) {
  int crossings = 0;
  for (std::size_t i = 2; i < stereo.size(); i += 2)
    if ((stereo[i - 2] < 0.0f) != (stereo[i] < 0.0f)) ++crossings;
  double seconds = static_cast<double>(stereo.size() / 2) / plat::kAudioRate;
  // A sine crosses zero twice a period: 440 Hz over a quarter second gives about 220 crossings,
  // and 220 / 2 / 0.25 is 440. One crossing more or less shifts that result by 2 Hz.
  return crossings / 2.0 / seconds;
}

std::vector<std::uint8_t> phrase_wav(int samples) {
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) pcm[i] = static_cast<std::int16_t>(3000.0 * std::sin(2 * M_PI * 300.0 * i / 12000.0));
  return writers::write_wav(pcm, 1, 12000);
}

void SoundTest::SetUp() {
  init_memory_areas();
  plat::audio_set_offline(true);
  plat::audio_stream_reset();
  plat::synth_reset();
  set_sound_manual_ticks(1);
  reset_sound_banks();
  reset_sound_command_layer();
  reset_game_sound();
  sound_init();
  init_game_sound();
  g_recorded.clear();
  // Set again for each test, since a test may have put its own hook here.
  g_sound_config.hook = record_hook;
  // The start-up commands (volumes, group levels) reach the driver over the
  // first ticks; run them so the tests start from a settled driver.
  while (g_sound_queues.queue[2].length > 0) sound_step_ticks(1);
  sequencer_tick();
  // The hook was already in place while the start-up commands drained, so they are removed before
  // the test counts its own.
  g_recorded.clear();
}

void SoundTest::TearDown() {
  reset_sound_banks();
  plat::audio_stream_reset();
  plat::synth_reset();
}

void SoundTest::tick(int n) { sound_step_ticks(n); }

}  // namespace soundtest
