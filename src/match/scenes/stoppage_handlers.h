// The stoppages that lead into a restart: the foul (situation 6, its
// handler in foul_situation.h), the goal (situation 7, goal_situation.h)
// and the end of a period (situation 10, period_end.h).
#pragma once

// Puts the handlers above into their slots of the situation handler table
// (done at every match set-up), the substitution stoppage's among them.
void install_stoppage_handlers();
