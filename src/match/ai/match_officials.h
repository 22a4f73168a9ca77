// The match officials' trait bytes. Each official (0 the referee, 1 and 2
// the assistants) has a block of 20 trait bytes 0..99, 49.5 neutral.
//
// One reading of the referee's traits is built here: the block has 20
// bytes; byte 7 is the referee's anticipation, which sets how far ahead he
// follows a handled ball, and bytes 14..18 are his card and box traits
// (14 warnings, 15 first yellow, 16 second yellow, 17 red, 18 calls in the
// offender's own box). A referee set up by nobody is neutral: every byte 50.
#pragma once

#include <cstdint>

constexpr int kMatchOfficials = 3;
constexpr int kOfficialTraits = 20;
constexpr std::uint8_t kNeutralTrait = 50;

enum RefereeTrait : int {
  kTraitAnticipation = 7,
  kTraitWarnings = 14,
  kTraitFirstYellow = 15,
  kTraitSecondYellow = 16,
  kTraitRed = 17,
  kTraitOwnBox = 18,
};

// Lifetime: per match (written by match preparation, reset to neutral).
struct MatchOfficialTraits {
  std::uint8_t traits[kMatchOfficials][kOfficialTraits];
  MatchOfficialTraits();
  bool operator==(const MatchOfficialTraits&) const = default;
};
extern MatchOfficialTraits& g_match_officials;  // in g_match_state
void reset_match_officials();

// The trait bytes of an official; an official beyond 2 reads the referee.
const std::uint8_t* match_official_traits(int official);
// One trait of the referee (0 for a trait beyond the block).
std::uint8_t referee_trait(int trait);
