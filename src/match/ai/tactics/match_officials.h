// The match officials' trait bytes. Each official (0 the referee, 1 and 2
// the assistants, 3 the fourth official) has a block of 36 trait bytes.
//
// Byte 7 is the referee's anticipation, which sets how far ahead he follows
// a handled ball; bytes 14..18 are his card and box traits (14 warnings,
// 15 first yellow, 16 second yellow, 17 red, 18 calls in the offender's own
// box), each 0..99 with 49.5 neutral. Bytes 19 and 20 are the random spreads
// of the added time (19 how far home bias may move it, 20 how far chance may
// stretch or shorten it); byte 21 is a signed percentage offset of his
// rating. An official set up by nobody is neutral: bytes 0..18 are 50 and
// the spreads and the offset 0 (no random change of the added time).
#pragma once

#include <cstdint>

constexpr int kMatchOfficials = 4;
constexpr int kOfficialTraits = 36;
constexpr std::uint8_t kNeutralTrait = 50;

enum RefereeTrait : int {
  kTraitAnticipation = 7,
  kTraitWarnings = 14,
  kTraitFirstYellow = 15,
  kTraitSecondYellow = 16,
  kTraitRed = 17,
  kTraitOwnBox = 18,
  kTraitHomeBiasSpread = 19,
  kTraitAddedTimeSpread = 20,
  kTraitRatingOffset = 21,
};

// Lifetime: per match (written by match preparation, reset to neutral).
struct MatchOfficialTraits {
  std::uint8_t traits[kMatchOfficials][kOfficialTraits];
  MatchOfficialTraits();
  bool operator==(const MatchOfficialTraits&) const = default;
};
extern MatchOfficialTraits& g_match_officials;  // in g_match_state

// The trait bytes of an official; an official beyond 3 reads the referee.
const std::uint8_t* match_official_traits(int official);
// One trait of the referee (0 for a trait beyond the block).
std::uint8_t referee_trait(int trait);

// The officials' model placement blocks (42 bytes each: the appearance
// record of the model code, its last word two further appearance bytes) and
// the first word of each official's kit record, the kit index (the referee's
// chooses a referee kit file, 0..7).
constexpr int kOfficialBodyBytes = 42;
constexpr int kOfficialAppearanceWord = 40;

// Lifetime: per match, in g_match_state (written by the match preparation
// with the officials; not reset at kick-off).
struct MatchOfficialBodies {
  std::uint8_t body[kMatchOfficials][kOfficialBodyBytes] = {};
  std::uint32_t kit_index[kMatchOfficials] = {};
  // The identity block of each official (its preset row first) and the
  // value the match settings hand to every official.
  std::uint8_t identity[kMatchOfficials][20] = {};
  std::uint32_t value[kMatchOfficials] = {};
};
extern MatchOfficialBodies& g_match_official_bodies;  // in g_match_state

// The placement block and the kit index of an official; an official beyond
// 3 reads the referee.
const std::uint8_t* match_official_body(int official);
std::uint32_t match_official_kit(int official);
