// Action state 1: a field player who goes for the ball and runs with it.
// Sub-states 0 and 1 take him to the ball (following its predicted path);
// 16 (entered afresh through 18 and 19, and from standing through 64 and 72)
// runs with the ball at his feet, pushing it ahead each time it is his to
// touch; 20 turns it with the outside of the foot, 24 stops, 55 and 56
// chase his own long push. The runs to the landing point of a high ball
// (32, 33) and a pad player's walk at a stoppage (48) are the steps of
// landing_point_run.cpp. Every frame ends with the pull back onto the pitch
// and the keep-off of the goal frame.
#pragma once

struct MatchPlayer;

void player_state_1_update(MatchPlayer* player);

// The steps of landing_point_run.cpp that the frame step dispatches.
void landing_run_setup_step(MatchPlayer* player);
void landing_run_step(MatchPlayer* player);
void pad_walk_step(MatchPlayer* player);
