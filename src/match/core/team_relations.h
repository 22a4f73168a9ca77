// How well two team-mates understand each other: the relation byte of one
// player's squad record toward the other's squad slot (a percentage).
#pragma once

#include <cstdint>

struct MatchPlayer;

// 0 when a's team index is not 0 or 1, when the two play for different
// teams, or when a is b; else a's relation byte for b's squad slot.
std::uint8_t team_relation_byte(const MatchPlayer* a, const MatchPlayer* b);
