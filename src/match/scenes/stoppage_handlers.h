// The stoppages that lead into a restart: the foul (situation 6, its
// handler in foul_situation.h) and the goal (situation 7). Least behaviour
// until the goal's scene is built: after a goal the play runs on for three
// seconds, then the side that conceded kicks off.
#pragma once

void goal_situation_update();
// Puts the handlers above into their slots of the situation handler table
// (done at every match set-up), the substitution stoppage's among them.
void install_stoppage_handlers();
