// The run speed of each pack motion kind, for the motion-driven step of the
// set-piece and restart motions.
#pragma once

#include <cstdint>

// PlayerSpeed of the pack kind of a composite motion id; 0 for other kinds
// and for ids that are not pack motions.
std::int32_t pack_kind_speed(std::uint16_t motion);
