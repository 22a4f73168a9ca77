// The motion flags of the match figures, switched on at game
// initialisation: a flag value and two flag bytes.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kMotionFlagsOnValue = 8;

// Lifetime: the run; set before every match, reset_motion_flags (tests).
struct MotionFlags {
  std::uint32_t value = 0;
  std::uint8_t flag_bytes[2] = {};
};
extern MotionFlags g_motion_flags;
void reset_motion_flags();
// Nonzero switches them on (value 8, both bytes 1), 0 off (all cleared).
void set_motion_flags(int flag);
