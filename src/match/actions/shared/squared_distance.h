// Integer squared distance of two pitch points.
#pragma once

#include <cstdint>

// Each difference is truncated before squaring; saturates at 0xffffffff.
std::uint32_t squared_distance(float x1, float z1, float x2, float z2);
// The integer square root of a squared distance (truncated).
std::int32_t distance_of_squared(std::uint32_t d2);
