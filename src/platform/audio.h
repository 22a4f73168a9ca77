// The audio output: one SDL2 audio device (48 kHz stereo, a short buffer,
// kept running when the window loses focus) whose callback runs our own
// sampler in place of the music synthesiser and mixes the four stream
// players (platform/audio_stream.h).
//
// The sampler has 128 channels, each sounding one note of a downloaded
// instrument (a 16-bit mono wave with its unity note, fine tune, loop and
// volume envelope). It is driven by MIDI-shaped messages (note on and off,
// controllers 7 volume, 10 pan, 91 reverb send, registered parameter 0 bend
// range, pitch bend, patch) that any thread posts into a queue the callback
// drains; producers take a short lock among themselves, the callback never
// blocks. A reverb bus takes each channel's send.
//
// With no audio device every call still succeeds; a clock thread then
// consumes the queue and the streams in real time. Tests switch the device
// off (`audio_set_offline`) and pull samples with `audio_render`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

constexpr int kAudioRate = 48000;
constexpr int kAudioChannels = 2;
// Frames per device buffer: 256 frames are 5.3 ms, well inside a 16 ms tick.
constexpr int kAudioBufferFrames = 256;
constexpr int kSynthChannels = 128;
constexpr int kSynthMaxWaves = 1024;
constexpr int kSynthMaxInstruments = 8192;

// Opens the default device (idempotent). True when a device plays; false
// when there is none (the clock thread then runs instead).
bool audio_open();
void audio_close();
bool audio_device_open();
// Tests: with offline on, audio_open opens no device and starts no thread;
// audio_render pulls the output by hand.
void audio_set_offline(bool on);
bool audio_offline();
// Renders `frames` stereo frames (interleaved floats) of sampler and streams.
void audio_render(float* out, int frames);

// The level of the mixed output since the last call (or the start): the
// largest sample magnitude and the root mean square, both 0..1, over the
// frames rendered. A run without a display reads it to tell whether the
// game was heard.
struct AudioLevel {
  float peak = 0.0f;
  float rms = 0.0f;
  std::uint64_t frames = 0;
};
AudioLevel audio_take_level();

// Holds the renderer off (the stream players empty their rings under it).
void audio_lock_render();
void audio_unlock_render();

// One downloaded instrument. Times in seconds, sustain 0..1.
struct SynthInstrument {
  int wave = -1;
  int unity_note = 60;
  int fine_tune_cents = 0;
  bool loop = false;
  std::uint32_t loop_start = 0;
  std::uint32_t loop_length = 0;
  float attack = 0.0f;
  float decay = 0.0f;
  float sustain = 1.0f;
  float release = 0.0f;
};

// Copies a wave; returns its number or -1 (table full, no samples).
int synth_download_wave(const std::int16_t* samples, std::uint32_t count, std::uint32_t rate);
// Stores the instrument under patch number `number` (0..8191); false when
// the number or its wave is out of range.
bool synth_download_instrument(std::uint32_t number, const SynthInstrument& instrument);
// Removes every wave and instrument (at shut-down, with no note sounding).
void synth_unload_all();

// MIDI messages: status 0x80 note off, 0x90 note on, 0xB0 controller,
// 0xE0 pitch bend (data1 low 7 bits, data2 high 7 bits).
void synth_midi(int channel, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
// Patch message: instrument bits 6-0, bank LSB bits 14-8, bank MSB bits 22-16.
void synth_patch(int channel, std::uint32_t patch);
// Reverb bus: input gain and wet mix in dB, reverb time in ms, high-frequency
// ratio 0.001..0.999.
void synth_set_reverb(float input_gain_db, float mix_db, float time_ms, float hf_ratio);
// Channels with a note still sounding (after the last render).
int synth_sounding_channels();
// Drops every queued message and silences all channels (tests).
void synth_reset();

}  // namespace plat
