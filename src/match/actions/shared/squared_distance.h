// Integer squared distance of two pitch points.
#pragma once

#include <cmath>
#include <cstdint>

// Each difference is truncated before squaring; saturates at 0xffffffff.
// Inline, as the scans and the geometry ask it for every pair of players.
inline std::uint32_t squared_distance(float x1, float z1, float x2, float z2) {
  const std::int64_t dx = static_cast<std::int64_t>(x1 - x2);
  const std::int64_t dz = static_cast<std::int64_t>(z1 - z2);
  const std::int64_t d = dx * dx + dz * dz;
  return d > 0xffffffffLL ? 0xffffffffu : static_cast<std::uint32_t>(d);
}

// The integer square root of a squared distance (truncated).
inline std::int32_t distance_of_squared(std::uint32_t d2) {
  return static_cast<std::int32_t>(std::sqrt(static_cast<double>(d2)));
}
