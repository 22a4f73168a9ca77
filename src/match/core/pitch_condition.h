// Pitch condition of the match.
#pragma once

#include <cstdint>

// Lifetime: per match.
struct PitchCondition {
  std::uint32_t word = 0;
  bool operator==(const PitchCondition&) const = default;
};
extern PitchCondition& g_pitch_condition;  // in g_match_state

// Bit 0 of the pitch condition word.
int pitch_condition_flag();
