// Scaling of values by a player's build.
#pragma once

#include <cstdint>
struct MatchPlayer;

// trunc(v x (148 + h) / 183), h the 6-bit height field of his squad row
// (his height in centimetres minus 148).
std::int32_t scale_by_ability(const MatchPlayer* player, std::int32_t v);
