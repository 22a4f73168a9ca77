// Four stream players in place of the streamed-audio middleware's handles.
// Each decodes a stream with FFmpeg (custom I/O over a byte range of a file
// or over a copy of memory), resamples it to 48 kHz stereo float into a ring
// that the audio callback mixes with the player's volume (0.1 dB), pan,
// balance and pause.
//
// Status machine: 0 stopped, 1 opening, 2 prefilling, 3 playing, 4 decoded
// to its end (the ring still plays), 5 play end. A stream that cannot be
// opened or decoded ends at once in 5, so no wait on it hangs.
//
// Decoding runs on one worker thread started with the audio output (in
// offline mode, inside audio_render).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

constexpr int kAudioStreams = 4;
constexpr int kStreamVolumeSilent = -960;
constexpr int kStreamPanLimit = 15;

enum AudioStreamStatus : int {
  kAudioStreamStopped = 0,
  kAudioStreamOpening = 1,
  kAudioStreamPrefill = 2,
  kAudioStreamPlaying = 3,
  kAudioStreamDecodeEnd = 4,
  kAudioStreamPlayEnd = 5,
};

// Starts player `h` on `length` bytes of `path` from `offset` (a negative
// length reads to the end of the file). Refused for h outside 0..3.
void audio_stream_start_file(int h, const std::string& path, std::int64_t offset, std::int64_t length);
// Starts player `h` on a copy of `size` bytes.
void audio_stream_start_memory(int h, const void* data, std::size_t size);
void audio_stream_stop(int h);
int audio_stream_status(int h);
// Samples of the stream at its own rate (0 until known).
std::int64_t audio_stream_sample_count(int h);
// Output volume in 0.1 dB (0 full, -960 silent).
void audio_stream_set_volume(int h, int volume);
int audio_stream_volume(int h);
void audio_stream_set_pan(int h, int channel, int pan);
int audio_stream_pan(int h, int channel);
void audio_stream_set_balance(int h, int balance);
int audio_stream_balance(int h);
void audio_stream_pause(int h, bool on);
// Mono output folds every player to both speakers.
void audio_stream_set_mono(bool on);

// Used by the audio output: adds the players into `out` (interleaved stereo).
void audio_stream_mix(float* out, int frames);
// Used by the audio output: one pass of opening and decoding; true when a
// player still wants more decoding.
bool audio_stream_service();
// Stops every player and frees its decoder (output shut-down, tests).
void audio_stream_reset();

}  // namespace plat
