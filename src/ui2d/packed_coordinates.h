// Packed console coordinates of the 2D layer.
#pragma once

#include <cstdint>

// Converts a 10-bit packed coordinate field to screen units.
float packed_coordinate_convert(int kind, const void* context, std::uint32_t field);
