// The ball-challenge decisions of a side's active or second defender, run
// by his positioning job while his side is out of possession.
#pragma once

struct MatchPlayer;

// For now the least decision: a computer defender standing off the ball
// (action states 0 and 7) in play goes into the contest of state 22, which
// closes down the player on the ball or runs for a loose ball; the side's
// second active player goes into the cover behind him (state 23). The three
// challenge bytes (countdown, mode, choice) are not kept yet.
void challenge_decisions(MatchPlayer* player);
