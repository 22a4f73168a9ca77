// The throw-in: situation 3 and the taker's action state 44.
//
// situation_3_update (level 2):
//   0       set-up: RestartKind 1, prepare_restart, the places
//           (place_players_for_throw_in), the throw-in runners, the whistle
//   1       the pause after the whistle, then the fade to black and the
//           camera reset in the same step
//   2, 3    the shortage test and its hook
//   4..7    a player leaving, a player returning, substitutions (2: the
//           model reload, 10), a new injury
//   8       taker preparation
//   9       the walk fast-forwarded while black until the taker stands at
//           the spot and the spot is clear
//   10, 11  the model reload, the places again
//   12      take set-up: the ball in the taker's hands over his head
//   13      the live step until the throw
//
// throw_in_state (44): 5 holds the ball and aims (a person by the stick and
// the buttons, the computer by cpu_throw_decision), 14 turns toward a wide
// aim, 6 throws at the motion's release frame (begin_restart), 7 walks back
// in and hands over to the off-ball move; 4 stops the figure when the
// state is left over from another situation. The aim never lies more than
// 48 degrees off the line straight into the pitch.
#pragma once

#include <cstdint>

struct MatchPlayer;

void situation_3_update();
void throw_in_state(MatchPlayer* taker);
// The throw-in taker the side of the player would choose (the out-of-play
// code and the taker choice ask it).
std::uint8_t throw_in_taker_candidate(const MatchPlayer* player);
void start_throw_in_taker(MatchPlayer* taker, float x, float z);
void set_throw_in_pairs(const MatchPlayer* taker, float x, float z);
std::uint8_t throw_in_taker_id();
std::uint8_t throw_in_receiver();
// The angle limited to 48 degrees from the line straight into the pitch.
std::uint16_t clamp_throw_direction(const MatchPlayer* taker, std::uint16_t angle);
// The power that makes a throw with the lift land `distance` units away.
std::int32_t throw_power_for_distance(std::int32_t lift, const MatchPlayer* taker, std::int32_t distance);
// 1 when a player other than the taker stands within 1280 of the spot or
// outside the touch line.
int throw_in_spot_crowded();
