// The positioning jobs' names for the shared fields of a MatchPlayer.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

// His position code (0..8), the position he plays now: the code his
// possession's roll chose among those his run flags allow.
inline std::uint8_t player_position_byte(const MatchPlayer* player) { return player->position_code; }

// His marking kind: non-zero while the keep-clear cycle of
// mark_target_position holds him on his mark (the cycle's step byte).
// While it is set the target setters leave his pressure mode, dash and run
// speed alone, and the off-ball move keeps him going toward a far target.
inline std::uint8_t marking_kind(const MatchPlayer* player) { return player->mark_step; }
