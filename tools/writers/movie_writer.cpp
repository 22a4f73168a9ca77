/*
 * Builds a movie in stages: encode_movie_stream gives the platform encoder a finished sound track
 * and a callback that paints one picture per frame index, then scramble_movie puts a check block
 * in front and scrambles the stream behind it. write_opening_movie runs both from the demo seed.
 * Pictures depend only on the options and the frame index, and sound only on the options, so
 * frames can be painted in any order. A failed encode travels as an empty vector and stops the
 * chain before scrambling.
 */
#include "writers/movie_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/movie/movie_file_stream.h"
#include "platform/byte_order.h"
#include "platform/math_constants.h"
#include "platform/movie_encoder.h"

namespace writers {

namespace {

constexpr int kSampleRate = 44100;

// The low byte of 0xRRGGBB goes first, so 0xd02020 is stored as 20 20 d0 ff. Nothing is checked
// here: x and y must lie inside the picture, which fill_rect ensures by clipping.
void put(std::uint8_t* bgra, int pitch, int x, int y, std::uint32_t rgb) {
  std::uint8_t* p = bgra + y * pitch + x * 4;
  p[0] = static_cast<std::uint8_t>(rgb);
  p[1] = static_cast<std::uint8_t>(rgb >> 8);
  p[2] = static_cast<std::uint8_t>(rgb >> 16);
  p[3] = 0xff;
}

// x1 and y1 are exclusive, and a rectangle wholly outside the picture paints nothing. Painting
// relies on this clipping: at the default size the rear player's shirt in frame 0 spans about x
// -20 to -12.
void fill_rect(std::uint8_t* bgra, int pitch, int w, int h, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) put(bgra, pitch, x, y, rgb);
}

// Stereo samples: crowd murmur (smoothed noise from the seed) and two
// blasts of the referee's whistle at the start.
std::vector<std::int16_t> movie_sound(const MovieWriterOptions& o) {
  // Multiplying before dividing keeps the length exact for whole seconds: 50 * 44100 / 25 = 88200
  // pairs, or 176400 interleaved samples.
  std::size_t pairs = static_cast<std::size_t>(o.frame_count) * kSampleRate / o.frames_per_second;
  std::vector<std::int16_t> out(pairs * 2);
  std::uint32_t state = o.seed;
  float murmur_l = 0.0f, murmur_r = 0.0f;
  for (std::size_t i = 0; i < pairs; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    state = state * 1103515245u + 12345u;
    // The shift binds before the mask, giving 0 to 65535, which maps to -1 up to just under 1. One
    // generator feeds left and right in turn, so the two channels differ.
    float noise_l = static_cast<float>(static_cast<std::int32_t>(state >> 8 & 0xffff) - 32768) / 32768.0f;
    state = state * 1103515245u + 12345u;
    float noise_r = static_cast<float>(static_cast<std::int32_t>(state >> 8 & 0xffff) - 32768) / 32768.0f;
    // Moving only 5% of the way to each new noise value damps the high frequencies, turning hiss
    // into a murmur.
    murmur_l += (noise_l - murmur_l) * 0.05f;
    murmur_r += (noise_r - murmur_r) * 0.05f;
    float whistle = 0.0f;
    if ((t > 0.1f && t < 0.35f) || (t > 0.45f && t < 0.9f)) {
      float f = 2300.0f + 60.0f * std::sin(kTwoPi * 30.0f * t);
      whistle = 0.35f * std::sin(kTwoPi * f * t);
    }
    // The sum stays within 0.5 + 0.35, about 25500 after scaling. The clamp matters if those gains
    // are raised, since converting an out-of-range float to int16 is undefined.
    out[i * 2] = static_cast<std::int16_t>(std::clamp((murmur_l * 0.5f + whistle) * 30000.0f, -32767.0f, 32767.0f));
    out[i * 2 + 1] =
        static_cast<std::int16_t>(std::clamp((murmur_r * 0.5f + whistle) * 30000.0f, -32767.0f, 32767.0f));
  }
  return out;
}

}  // namespace

void paint_movie_frame(const MovieWriterOptions& o, int index, std::uint8_t* bgra, int pitch) {
  const int w = o.width, h = o.height;
  const int stand = h / 4;
  // At least 1, because a stripe of 0 (any width below 8) would divide by zero and never advance
  // the loop below.
  const int stripe = std::max(1, kMovieStripeWidth * w / 320);
  fill_rect(bgra, pitch, w, h, 0, 0, w, stand, kMovieStandRgb);
  for (int x0 = 0; x0 < w; x0 += stripe)
    fill_rect(bgra, pitch, w, h, x0, stand, x0 + stripe, h, (x0 / stripe) % 2 ? kMoviePitchDarkRgb : kMoviePitchLightRgb);
  // Touch line, halfway line and centre circle.
  fill_rect(bgra, pitch, w, h, 0, stand + 4, w, stand + 6, 0xffffffu);
  fill_rect(bgra, pitch, w, h, w / 2 - 1, stand + 4, w / 2 + 1, h, 0xffffffu);
  const int cx = w / 2, cy = (stand + h) / 2, r = h / 6;
  // One 2x2 dot per degree. At the default height the radius is 40, a circumference of about 251
  // pixels, so 360 dots leave no gaps.
  for (int a = 0; a < 360; ++a) {
    float rad = static_cast<float>(a) * kTwoPi / 360.0f;
    int x = cx + static_cast<int>(std::lround(r * std::cos(rad)));
    int y = cy + static_cast<int>(std::lround(r * std::sin(rad)));
    fill_rect(bgra, pitch, w, h, x - 1, y - 1, x + 1, y + 1, 0xffffffu);
  }
  // Two players running after the ball from the left.
  float progress = static_cast<float>(index) / static_cast<float>(std::max(1, o.frame_count - 1));
  // Over the film the ball goes from about x 48 to 272 at 320 wide, while its height makes one
  // full sine wave of up to 24 pixels around the circle's centre.
  int ball_x = static_cast<int>(w * (0.15f + 0.7f * progress));
  int ball_y = cy + static_cast<int>(h / 10 * std::sin(progress * kTwoPi));
  int px = ball_x - w / 12;
  fill_rect(bgra, pitch, w, h, px - 4, ball_y - 22, px + 4, ball_y - 8, 0xd02020u);   // red shirt
  fill_rect(bgra, pitch, w, h, px - 4, ball_y - 8, px + 4, ball_y, 0xf0f0f0u);        // white shorts
  fill_rect(bgra, pitch, w, h, px - 3, ball_y - 28, px + 3, ball_y - 22, 0xe0b090u);  // head
  int qx = ball_x - w / 5;
  fill_rect(bgra, pitch, w, h, qx - 4, ball_y - 18, qx + 4, ball_y - 4, 0x2040d0u);
  fill_rect(bgra, pitch, w, h, qx - 4, ball_y - 4, qx + 4, ball_y + 4, 0x202020u);
  fill_rect(bgra, pitch, w, h, qx - 3, ball_y - 24, qx + 3, ball_y - 18, 0xc09070u);
  // Drawn last so the ball lies over lines and players. Each pixel goes through fill_rect for its
  // clipping.
  for (int y = -3; y <= 3; ++y)
    for (int x = -3; x <= 3; ++x)
      if (x * x + y * y <= 9) fill_rect(bgra, pitch, w, h, ball_x + x, ball_y + y, ball_x + x + 1, ball_y + y + 1, 0xffffffu);
}

std::vector<std::uint8_t> encode_movie_stream(const MovieWriterOptions& o) {
  plat::MovieEncodeSettings settings;
  settings.width = o.width;
  settings.height = o.height;
  settings.frames_per_second = o.frames_per_second;
  settings.frame_count = o.frame_count;
  settings.sample_rate = kSampleRate;
  std::vector<std::int16_t> sound = o.with_sound ? movie_sound(o) : std::vector<std::int16_t>{};
  std::vector<std::uint8_t> stream;
  std::string error;
  auto paint = [&o](int index, std::uint8_t* bgra, int pitch) { paint_movie_frame(o, index, bgra, pitch); };
  // The error text is dropped, so callers learn of a failure only from the empty result.
  if (!plat::encode_mpeg1_system_stream(settings, paint, sound, &stream, &error)) return {};
  return stream;
}

std::vector<std::uint8_t> scramble_movie(const std::vector<std::uint8_t>& stream, std::uint32_t seed) {
  std::vector<std::uint8_t> file(kMovieCheckBlockSize + stream.size());
  // Check block: each word is the next generator state, so that XORing it
  // again gives 0; the seed bytes sit on top.
  std::uint32_t state = seed;
  for (std::uint32_t i = 0; i < kMovieCheckBlockSize / 4; ++i) {
    state = movie_key_step(state);
    plat::store_u32_le(file.data() + i * 4, state);
  }
  // Written after the loop, which would otherwise overwrite these bytes. The seed goes in high
  // byte first: k = 0 takes bits 24 to 31.
  for (std::size_t k = 0; k < kMovieSeedPositions.size(); ++k)
    file[kMovieSeedPositions[k]] = static_cast<std::uint8_t>(seed >> (24 - 8 * k));
  // The table comes from the state left after the whole check block, not from the seed itself, so
  // changing the block's size changes the scrambling too.
  MovieKeyTable table = movie_key_table(state);
  std::copy(stream.begin(), stream.end(), file.begin() + kMovieCheckBlockSize);
  // The descrambling routine also does the scrambling, in place on the copied stream, which relies
  // on a second pass undoing the first.
  movie_descramble(table, 0, file.data() + kMovieCheckBlockSize, static_cast<std::uint32_t>(stream.size()));
  return file;
}

std::vector<std::uint8_t> write_opening_movie(const DemoContext& context) {
  MovieWriterOptions options;
  options.seed = context.seed;
  std::vector<std::uint8_t> stream = encode_movie_stream(options);
  // Without this check a failed encode would yield a file holding just a check block.
  if (stream.empty()) return {};
  // The scrambling seed is drawn from the generator's seed.
  return scramble_movie(stream, context.seed * 2654435761u + 0x6f706d76u);
}

}  // namespace writers
