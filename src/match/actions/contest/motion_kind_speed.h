// The travel speed of each motion kind, which the motion step reads every
// frame for the motion-driven figures (set-piece and restart motions).
#pragma once

#include <cstdint>

// PlayerSpeed at the base motion rate of the kind of a composite motion id
// (kind_for_motion); 0 for other kinds, kinds above 76 included, and for ids
// that are not kind motions. The motion step divides it by (base rate /
// motion rate).
std::int32_t motion_kind_speed(std::uint16_t motion);
