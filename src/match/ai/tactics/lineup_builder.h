// Choosing people for places outside the running match: the five set-piece
// takers and the leader of a side, the left/centre/right variant of each
// formation role after positions moved, and a whole line-up (the eleven, the
// bench and the order of the rest) by the role ratings of role_rating.h.
//
// The line-up build fills the open places of the eleven in passes: a place
// whose cover code (how scarce players for its class are in the pool) is at
// most the pass level picks its best rated player; two places that pick the
// same player settle it by the conflict rule, the other picks of that pass
// are taken back. After the fill, pairs of starters swap while that raises
// their fit, and wide players who play both sides are tried on the other
// flank. The rest of the squad fills the places left in falling slot order.
#pragma once

#include <cstdint>

#include "match/ai/tactics/role_rating.h"

inline constexpr int kLineupPlaces = 32;
inline constexpr int kLineupStarters = 11;
inline constexpr int kTakerKinds = 5;

// A line-up snapshot for the taker choice.
struct LineupWork {
  std::uint8_t taker_slot[kTakerKinds] = {};
  std::uint8_t slots[kLineupPlaces] = {};
  std::uint8_t available[kLineupPlaces] = {};  // by squad slot
  const std::uint32_t* abilities[kLineupPlaces] = {};
  std::uint8_t roles[kLineupStarters] = {};
};

// The squad slot of the taker of a kind 0..4.
std::uint8_t set_piece_taker(const LineupWork& work, int kind);
void choose_set_piece_takers(LineupWork& work);

struct LeaderRequest {
  std::uint8_t leader = 0;
  std::uint8_t slots[kLineupPlaces] = {};
  std::uint8_t available[kLineupPlaces] = {};  // by squad slot
  const std::uint32_t* abilities[kLineupPlaces] = {};
};
std::uint8_t choose_leader(const LeaderRequest& request);

// Rewrites the side-specific roles of positions 1..10 from their widths.
void reassign_side_roles(std::uint8_t roles[11], const std::uint8_t widths[10]);

// The request of the line-up builder; the by-slot arrays are indexed by
// squad slot, slots by line-up place.
struct LineupBuild {
  std::uint8_t mode = 0;
  std::uint8_t use_condition = 0;
  std::uint8_t squad_end = 11;
  std::uint8_t limit = 255;
  std::uint8_t bench_limit = 255;
  std::uint8_t slots[kLineupPlaces] = {};
  std::uint8_t available[kLineupPlaces] = {};
  std::uint8_t penalised[kLineupPlaces] = {};
  std::uint8_t excluded[kLineupPlaces] = {};
  std::uint8_t limited[kLineupPlaces] = {};
  const std::uint32_t* abilities[kLineupPlaces] = {};
  std::uint8_t roles[kLineupStarters] = {};
  std::uint8_t depth[10] = {};
  std::uint8_t width[10] = {};
  std::uint8_t condition[kLineupPlaces] = {};
  std::uint8_t wear[kLineupPlaces] = {};
};

// Repairs the slot list (every squad slot once); false on a bad line-up.
bool normalise_lineup(LineupBuild& request);
// Fills the open places (place_flags by place) and orders the squad.
void build_best_lineup(LineupBuild& request, const std::uint8_t place_flags[kLineupPlaces], int side, int keep_order);
// Replaces unfit starters, fills the bench and orders the rest.
void complete_squad(LineupBuild& request);
