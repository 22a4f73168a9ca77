// The stoppages that lead into a restart: the foul (situation 6) and the
// goal (situation 7). Least behaviour until the scenes of these situations
// are built: the foul becomes a free kick at the fouled player's place at
// once; after a goal the play runs on for three seconds, then the side that
// conceded kicks off.
#pragma once

void foul_situation_update();
void goal_situation_update();
// Puts the handlers above into their slots of the situation handler table
// (done at every match set-up).
void install_stoppage_handlers();
