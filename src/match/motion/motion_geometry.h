// Angle and distance arithmetic of the motion code: the 16-bit arctangent,
// the full-resolution angle distance and the square root.
#pragma once

#include <cstdint>

std::uint16_t atan2_angle16(std::int32_t s, std::int32_t c);
std::uint32_t angle_distance(std::uint16_t a, std::uint16_t b);
float sqrt_f(float x);
