// Frame bookkeeping of the second family of action states that the
// all-players update runs: the controller marks, the per-side ranking of
// players by distance to the ball, a controller's take-over of a player and
// the scan of opponents around a player. Least behaviour so far: the marks
// and the take-over do nothing; the ranking fills each player's near-id
// lists from the squared distances of this frame.
#pragma once

struct MatchPlayer;

void update_control_marks();
void build_active_player_lists();
void switch_controlled_player(MatchPlayer* player);
void scan_opponents_around_player(MatchPlayer* player);

// Least behaviour of the ordinary states of the second family until their
// handlers exist. Off the ball (state 0): the side's active player goes
// after a ball his side does not have (start_ball_chase); everyone else
// stands. On the ball (state 1): a player who has or claims the ball runs at
// it while it lies beyond his feet; there the claimant takes it on in the
// carry and the holder keeps it (ball contact mode 1) and stands. A player
// with neither goes for a loose or the other side's ball from the going-for-
// the-ball sub-states (the run to the ball or the hunt) and otherwise eases
// off.
void player_state_0_update(MatchPlayer* player);
void player_state_1_update(MatchPlayer* player);

// Starts a tackle of the second family (action state 12, a sub-state from
// 192 up) of kind 2, 3 or 4; non-zero when started. Least behaviour until
// those tackles exist: it starts nothing (0).
int start_tackle_kind(MatchPlayer* player, int kind);
