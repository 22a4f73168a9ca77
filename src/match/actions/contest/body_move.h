// A body move against an opponent: the entry of action state 12 with one of
// the step, turn and jump moves aimed at an opponent who is about to play
// the ball (kind 0, near the player's own goal) or who is in the way of a
// player running onto the ball (kinds 1 to 5: the opposing active player,
// the pressing opponent or the keeper).
//
//   kind  opponent r                          direction b
//   0     the opposing presser of the ball    the angle to the ball a few
//         16 frames on (in states 33, 34/1,   frames on (or now)
//         39 up to 3, 64 near the ball)
//   1     the opposing active player          the angle to the ball ahead
//   2     the opposing presser near the ball  the move angle
//   3     as 2, without the run test          the move angle
//   4     the opposing active player          the last kick-motion facing
//   5     the opposing presser near the ball  256 from r toward his goal
//
// The move code picks the motion and the state-12 sub-state (192-196 for
// the moves aimed at r, 203-205 for the shoulder moves 11-13); state 12's
// own handler plays the move.
#pragma once

#include <cstdint>

struct MatchPlayer;

// True when the move was started (the player is then in action state 12);
// false with the player untouched.
bool try_start_body_move(MatchPlayer* player, int kind);
