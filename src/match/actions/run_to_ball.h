// Action state 27: running to meet the ball. Least behaviour until the state
// is built: the side's active player runs at his meeting point (his ball
// view, probed again when stale) offering a standing ball contact, so the
// loose-ball contacts of the ball update let him take the ball; once he has
// it he is on the ball (state 1). A player who is no longer the active
// player, or whose ball an opponent has, eases off (state 24).
#pragma once

struct MatchPlayer;

void player_state_27_update(MatchPlayer* player);
