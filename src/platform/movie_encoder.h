// MPEG-1 system stream encoder on FFmpeg, for the data tools: pictures
// drawn by the caller become MPEG-1 video, 16-bit stereo samples become MP2
// audio, both multiplexed into one system stream in memory. Single-threaded
// and bit-exact, so the same input gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct MovieEncodeSettings {
  int width = 320;   // a multiple of 16
  int height = 240;  // a multiple of 16
  int frames_per_second = 25;
  int frame_count = 50;
  int video_bit_rate = 1000000;
  int sample_rate = 44100;  // stereo
  int audio_bit_rate = 128000;
};

// Fills one picture: `bgra` holds height rows of `pitch` bytes, top row
// first, 4 bytes a pixel (blue, green, red, alpha).
using MovieFramePainter = std::function<void(int index, std::uint8_t* bgra, int pitch)>;

// `samples` holds interleaved stereo pairs (may be empty: no audio stream).
// Returns false with a reason when the encoders or the multiplexer fail.
bool encode_mpeg1_system_stream(const MovieEncodeSettings& settings, const MovieFramePainter& paint,
                                const std::vector<std::int16_t>& samples, std::vector<std::uint8_t>* out,
                                std::string* error);

}  // namespace plat
