#include "match/motion/match_pad_records.h"

#include "match/core/neighbour_calls.h"

void update_pad_records() { note_neighbour_call("update_pad_records"); }
void update_pad_sticks() { note_neighbour_call("update_pad_sticks"); }


void reset_match_pad_bits() { g_match_pad_bits = MatchPadBits{}; }

std::uint32_t controller_pad_bits(int controller) {
  if (controller < 0 || controller >= 8) return 0;
  return g_match_pad_bits.bits[controller];
}
