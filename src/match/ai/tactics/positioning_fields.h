// The positioning jobs' names for the shared fields of a MatchPlayer.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

// His position code (0..8), the position he plays now: the code his
// possession's roll chose among those his run flags allow.
inline std::uint8_t player_position_byte(const MatchPlayer* player) { return player->position_code; }
