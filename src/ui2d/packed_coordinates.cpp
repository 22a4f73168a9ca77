#include "ui2d/packed_coordinates.h"

// Until the 2D layer's own scaling exists, a field is already in screen units.
float packed_coordinate_convert(int, const void*, std::uint32_t field) { return static_cast<float>(field & 0x3ff); }
