// Action state 0: a figure who stands. Without the ball he faces it and
// hands over to the walk of state 7 (a keeper to state 130) unless a pad or
// the control rules give him a control level; a pad player at a stoppage
// walks in state 1 (sub-state 48). The player on the ball stands over it
// (sub-state 2) and watches the nearest opponent: one coming at his back is
// shielded with the body (3), one in front is turned away from (5); a
// further step walks him round behind the ball to face the goal he attacks
// (6). Every frame each step lets start_ball_action start whatever the pad
// or the computer asks for.
#pragma once

struct MatchPlayer;

void player_state_0_update(MatchPlayer* player);
