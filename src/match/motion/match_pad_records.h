// Pad records of the match, refreshed once per displayed frame and per
// logic step. Least behaviour so far.
#pragma once

#include <cstdint>

void update_pad_records();
void update_pad_sticks();

// The current pad record bits of each controller as the match reads them:
// 0x400 the switch button, 0x10000 the hold bit. Lifetime: per match,
// refreshed by update_pad_records; reset by reset_match_pad_bits.
struct MatchPadBits {
  std::uint32_t bits[8] = {};
  bool operator==(const MatchPadBits&) const = default;
};
extern MatchPadBits& g_match_pad_bits;  // in g_match_state
void reset_match_pad_bits();
// The bits of controller 0..7; 0 for any other.
std::uint32_t controller_pad_bits(int controller);
