/*
 * Holds one 32-bit mask per side and reads or changes single bits after a shared range check.
 */
#include "match/setpieces/position_masks.h"

PositionMasks g_position_masks;

void reset_position_masks() { g_position_masks = PositionMasks{}; }

namespace {
bool valid(int side, int position) { return (side == 0 || side == 1) && position >= 0 && position < 32; }
}  // namespace

int position_mask_bit(int side, int position) {
  return valid(side, position) ? static_cast<int>((g_position_masks.mask[side] >> position) & 1u) : 0;
}

void set_position_mask_bit(int side, int position, int flag) {
  // An out-of-range side or position changes nothing. Position 3 gives the bit value 8.
  if (!valid(side, position)) return;
  const std::uint32_t bit = 1u << position;
  if (flag) g_position_masks.mask[side] |= bit;
  else g_position_masks.mask[side] &= ~bit;
}
