// The referee's restart (situation 28, RestartKind 9): play goes on from a
// kept spot with the referee dropping the ball between two players.
//
// situation_28_update is a step machine on level 2 of the state stack, on
// the set-piece frame (set_piece_frame.h):
//   0 (and any step above 10)  set-up: the taker, everyone placed as for a
//                              free kick                           -> 1
//   1..4                       the stoppage checks (a substitution -> 7)
//   5                          the referee's motion bank asked for  -> 6
//   6                          the bank in (bounded wait); the take set-up -> 9
//   7, 8                       the model reload; the places again  -> 5
//   9                          the live step until the referee drops the ball
//   10                         the shortage hook                   -> 1
//
// At the take set-up the referee stands at the spot holding the ball; the
// taker stands 256 units from it toward his own goal and the nearest
// opponent 1792 units toward the goal the taker attacks, both in action
// state 76 (referee_restart_state). The taker's press (or, for anyone, 1.5 s
// of waiting) tells the referee to drop the ball; once it bounces, play runs.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The taker stands this far from the ball toward his own goal, the opponent
// this far toward the goal the taker attacks.
inline constexpr std::int32_t kDroppedBallTakerGap = 256;
inline constexpr std::int32_t kDroppedBallOpponentGap = 1792;
// Action state 76's sub-states: the taker waiting to press, and both
// players waiting for play to run.
inline constexpr std::uint16_t kDroppedBallSubTaker = 0;
inline constexpr std::uint16_t kDroppedBallSubWaiting = 1;

void situation_28_update();
// Action state 76, for the taker and the opponent who stands off.
void referee_restart_state(MatchPlayer* player);
// The taker of the referee's restart: counting down from the last id of the
// side in whose half the spot lies (side 0 for a spot at x < 0), the first
// active player (255 none).
std::uint8_t choose_situation28_taker();
