#include "core/random.h"

#include <cassert>

namespace {

// 2^-32: a 32-bit state as a fraction of 1.
constexpr float kStateToUnit = 2.3283064365386963e-10f;
constexpr std::uint32_t kRandomLimit16 = 0xffff;

// Random streams. Reset: never (both 1 at program start).
struct RandomStreams {
  std::uint32_t state[2] = {1, 1};
};
RandomStreams g_random;

std::uint32_t& stream_state(int s) {
  assert(s == 0 || s == 1);
  return g_random.state[s & 1];
}

std::uint32_t step_stream(int s) {
  std::uint32_t& x = stream_state(s);
  x ^= x << 17;
  x ^= x >> 15;
  return x;
}

}  // namespace

std::uint16_t random_int(int stream, std::uint32_t n) {
  // The draw works on a 16-bit range; a larger one is a caller's mistake.
  assert(n <= kRandomLimit16);
  std::uint32_t range = n & kRandomLimit16;
  if (range == 0) return 0;
  std::uint32_t x = step_stream(stream);
  // Single precision as the game computes it: x rounds to a float, so the
  // product can reach the range itself and is then taken as range - 1.
  auto r = static_cast<std::uint32_t>(static_cast<float>(x) * kStateToUnit * static_cast<float>(range));
  if (r >= range) r = range - 1;
  return static_cast<std::uint16_t>(r);
}

float random_float(int stream, float limit) {
  if (limit == 0.0f) return 0.0f;
  std::uint32_t x = step_stream(stream);
  float r = limit * (static_cast<float>(x) * kStateToUnit);
  return r > limit ? limit : r;
}

std::uint16_t random_below(std::uint32_t n) { return random_int(0, n); }
float random_float_below(float limit) { return random_float(0, limit); }
void random_seed(int stream, std::uint32_t seed) { stream_state(stream) = seed ? seed : 1; }
std::uint32_t random_state(int stream) { return stream_state(stream); }

void random_seed_both(std::uint32_t seed) {
  random_seed(0, seed);
  random_seed(1, seed);
}

void reset_random_streams() { g_random = RandomStreams{}; }
