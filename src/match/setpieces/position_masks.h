// The position mask of each side: one bit per line-up position (32), kept
// between openings of the team settings in the split-squad modes, where a
// starter whose bit is clear is shown as not playing.
#pragma once

#include <cstdint>

// Lifetime: the session; reset_position_masks (every bit set) for tests.
struct PositionMasks {
  std::uint32_t mask[2] = {0xffffffffu, 0xffffffffu};
};
extern PositionMasks g_position_masks;
void reset_position_masks();

// The bit of a side's position; 0 outside sides 0..1 and positions 0..31.
int position_mask_bit(int side, int position);
void set_position_mask_bit(int side, int position, int flag);
