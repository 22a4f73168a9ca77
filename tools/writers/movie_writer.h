// Movie files: a generated MPEG-1 system stream (pictures drawn here,
// encoded with FFmpeg's MPEG-1 video and MP2 encoders) behind a scrambled
// check block, scrambled as the movie file stream expects.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/demo_manifest.h"

namespace writers {

struct MovieWriterOptions {
  int width = 320;
  int height = 240;
  int frames_per_second = 25;
  int frame_count = 50;  // two seconds
  bool with_sound = true;
  std::uint32_t seed = 0x4b56u;
};

// The picture of frame `index`: blue stands over the top quarter, a striped
// green pitch with white lines below, a ball and two players crossing it.
// `bgra` holds height rows of `pitch` bytes, top row first.
void paint_movie_frame(const MovieWriterOptions& options, int index, std::uint8_t* bgra, int pitch);

// Colours (0xRRGGBB) of the flat areas of every frame, for checks.
constexpr std::uint32_t kMovieStandRgb = 0x203080u;
constexpr std::uint32_t kMoviePitchLightRgb = 0x30a040u;  // stripes of the pitch
constexpr std::uint32_t kMoviePitchDarkRgb = 0x208030u;
constexpr int kMovieStripeWidth = 40;  // pixels, at 320 wide

// The unscrambled MPEG-1 system stream; empty when encoding fails.
std::vector<std::uint8_t> encode_movie_stream(const MovieWriterOptions& options);

// A whole movie file: check block for `seed` and the scrambled stream.
std::vector<std::uint8_t> scramble_movie(const std::vector<std::uint8_t>& stream, std::uint32_t seed);

// The opening movie of the demo data.
std::vector<std::uint8_t> write_opening_movie(const DemoContext& context);

}  // namespace writers
