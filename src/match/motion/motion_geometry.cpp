#include "match/motion/motion_geometry.h"

#include <cmath>
#include <cstdlib>

namespace {
// Entry i: the angle of slope i/256 in Angle16 units, truncated to a
// multiple of 16.
struct AtanTable {
  std::int16_t entry[257];
  AtanTable() {
    const double two_pi = 6.283185307179586;
    for (int i = 0; i <= 256; ++i)
      entry[i] = static_cast<std::int16_t>(static_cast<int>(std::atan(i / 256.0) * 4096.0 / two_pi) * 16);
  }
};
const AtanTable& atan_table() {
  static const AtanTable table;
  return table;
}
}  // namespace

std::uint16_t atan2_angle16(std::int32_t s, std::int32_t c) {
  int k;
  if (c >= 0 && s >= 0) k = s > c ? 1 : 0;
  else if (c >= 0) k = 6 + (-static_cast<std::int64_t>(s) <= c ? 1 : 0);
  else if (s >= 0) k = 2 + (s <= -static_cast<std::int64_t>(c) ? 1 : 0);
  else k = 4 + (-static_cast<std::int64_t>(s) > -static_cast<std::int64_t>(c) ? 1 : 0);
  std::int64_t as = std::llabs(s), ac = std::llabs(c);
  std::int64_t m = as < ac ? as : ac, n = as < ac ? ac : as;
  if (m == 0 && n == 0) return 0;
  while (m >= (1 << 23)) {
    m /= 2;
    n /= 2;
  }
  const std::int32_t g = atan_table().entry[(m * 256) / n];
  std::int32_t r = 0;
  switch (k) {
    case 0: r = g; break;
    case 1: r = 0x4000 - g; break;
    case 2: r = 0x4000 + g; break;
    case 3: r = 0x8000 - g; break;
    case 4: r = 0x8000 + g; break;
    case 5: r = 0xC000 - g; break;
    case 6: r = 0xC000 + g; break;
    default: r = 0x10000 - g; break;
  }
  return static_cast<std::uint16_t>(r);
}

std::uint32_t angle_distance(std::uint16_t a, std::uint16_t b) {
  const std::uint32_t d = static_cast<std::uint16_t>(b - a);
  return d <= 0x8000 ? d : 0x10000 - d;
}

float sqrt_f(float x) { return static_cast<float>(std::sqrt(static_cast<long double>(x))); }
