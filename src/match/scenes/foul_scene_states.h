// The figures of a called foul: the offender (state 50), the referee
// (state 225) and every other player (state 72), and the staging of the
// foul scene at step 3 of situation 6.
//
// Each state is a sub-state machine. The common pattern: a chooser sets
// the figure's reaction code (255 none), the code step maps the code to
// the sub-state that plays its motion (blended over 8 frames, mirrored
// toward the target facing), and when the motion ends the next step
// chooses the following reaction, a walk toward the restart place, or a
// stand. The referee's card (yellow part 4, red part 3) and notebook
// (part 9) and pencil (part 10) come on and off at fixed frames of his
// scene motions; the card raised makes the scene skippable.
#pragma once

struct MatchPlayer;

void player_state_50_update(MatchPlayer* player);
void player_state_72_update(MatchPlayer* player);
void player_state_225_update(MatchPlayer* player);

// Step 3 of situation 6: the referee, the offender and the victim placed
// for the scene kind, then everybody else.
void stage_foul_scene();
void place_foul_scene_players();
