// Action state 17: a figure on the ground (after a fall, a stagger, a failed
// slide or dive, or a keeper's landing) waits, chooses how to get up (toward
// the ball while it is live, slowly while play has stopped) and returns to
// play, or breaks off into a ball chase once his motion allows it. Also the
// step of the fall motions that lays a player down (action state 70).
#pragma once

struct MatchPlayer;

// One frame of action state 17.
void player_state_17_update(MatchPlayer* player);
// Lies down and waits a short random time (sub-state 10), unless a fall
// recovery takes over.
void enter_state_17_wait(MatchPlayer* player);
// Nonzero when it chose a recovery motion and sub-state itself.
int chain_fall_recovery(MatchPlayer* player);
// Ends the wait: a get-up motion by where the ball is and whether it is live.
void start_getting_up(MatchPlayer* player);
void start_get_up_toward_ball(MatchPlayer* player);
// Nonzero when a ball chase started.
int try_chase_after_getting_up(MatchPlayer* player);
// Leaves the state once the get-up motion has ended.
void finish_state_17(MatchPlayer* player);

// At the lying frame of a fall motion (388 at 18, 595 at 10, 596 at 26, 670
// at 2, 901 at 0) a player not yet lying enters action state 70, sub-state
// 0; true then, false otherwise.
bool enter_lying_state(MatchPlayer* player);
