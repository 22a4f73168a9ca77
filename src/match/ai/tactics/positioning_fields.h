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

// His idle offsets: the personal shift the full target setter adds to every
// point it is given (-512 .. 512 on each axis), drawn while he stands idle at
// his point and cleared in play at each change of possession. The same words
// are the restart offsets of the set-piece places, a person's stick shift of
// the meeting point while he runs to the ball, and the keeper's target x.
inline std::int16_t& idle_offset_x(MatchPlayer* player) { return player->job_target_x; }
inline std::int16_t& idle_offset_z(MatchPlayer* player) { return player->job_target_z; }

// His job age: frames counted up to 255 by the per-player upkeep, drawn
// afresh (below 10 frames at 60 Hz) in play at each change of possession and
// cleared when the lane-run analysis names him its runner.
inline std::uint8_t& job_age(MatchPlayer* player) { return player->job_bytes[6]; }

// The beyond-the-line check: set to 1 by the attack formation target while
// he stands beyond the opponents' line and counted down by the upkeep. While
// it is set the move to his target turns him through a stop turn instead of
// a dead stop, and a standing man far from his point sets off for it
// even while turned away from the ball.
inline std::uint8_t& mark_check_countdown(MatchPlayer* player) { return player->attack_byte; }
