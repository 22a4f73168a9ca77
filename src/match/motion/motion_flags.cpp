/*
 * Keeps one global flag record, which both functions replace whole rather than field by field.
 */
#include "match/motion/motion_flags.h"

MotionFlags g_motion_flags;

void reset_motion_flags() { g_motion_flags = MotionFlags{}; }

void set_motion_flags(int flag) {
  const std::uint8_t on = flag != 0 ? 1 : 0;
  g_motion_flags = MotionFlags{on ? kMotionFlagsOnValue : 0, {on, on}};
}
