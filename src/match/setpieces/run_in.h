// Action state 21: running in after a set-piece kick.
//
// When a free kick or a penalty is struck, release_players_at_kick sends the
// computer's players waiting near the goal (and those whose marked opponent
// goes) here. Sub-states:
//   0  turn to the ball and set a short random wait             -> 1
//   1  wait; held back while the marked opponent is still behind -> 2
//   2  run toward the goal line behind him, sprinting or steering, then
//      jogging, then after the ball                              -> state 7
// He leaves for action state 7 (the ball chase) when he has gone past the
// ball's landing point, when his time runs out or his run would carry him
// past its depth limit, and from any sub-state once the ball has been free
// long enough in play.
#pragma once

struct MatchPlayer;

void player_state_21_update(MatchPlayer* player);
