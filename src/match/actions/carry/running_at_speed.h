// Action state 3: the run with the ball at speed. The player pushes the ball
// ahead of him in long touches along his facing (snapped to one of sixteen
// directions) and keeps running onto it; a player not yet on the ball runs
// onto the ball he is about to collect. Sub-state 0 sets the run up, 1 runs
// onto the ball, 2 starts the run and 3 is the run with its pushes.
#pragma once

struct MatchPlayer;

void player_state_3_update(MatchPlayer* player);
