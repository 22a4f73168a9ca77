// Whether a kicker plays under pressure: the opposing keeper on top of him in
// the line of goal, a lost body contact, or the opposing active player close
// in a challenge. Pressure widens the error of a kick's speed.
#pragma once

struct MatchPlayer;

// The close challenger is always pressure; one a little farther off only
// when he faces the kicker; farther still (within 768 and in the line of
// goal) only when the kicker loses the duel of balance (a chance of his
// balance over 50 less the challenger's, less 20, keeps him free).
bool kicker_under_pressure(const MatchPlayer* kicker);
