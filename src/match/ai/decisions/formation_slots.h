// The formation role and the two formation cells of every outfield player,
// copied from the sides' team settings when a match is set up, when a
// side's formation or line-up changes and when substitutions are applied.
#pragma once

// For side 0 and then side 1: each outfield player whose squad slot stands at
// an outfield position takes that position's role in the current formation;
// then each takes the cells of the (last) position with his role.
void apply_formation_slots();
