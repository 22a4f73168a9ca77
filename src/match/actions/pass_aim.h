// The aim of a pass being prepared: keeps or re-chooses the receiver while
// the pad points at him and starts the kick motion of the kick states.
#pragma once

struct MatchPlayer;

// Least form until the pass aiming is built: a person's player on the ball
// plays it at once to the best-placed team-mate (or on the way he faces)
// and runs on (state 24); true when the ball was played. Nobody else is
// started.
bool update_pass_aim(MatchPlayer* player);
