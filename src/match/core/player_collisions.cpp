/*
 * Does nothing when called, so no figure's position changes here.
 */
#include "match/core/player_collisions.h"

void resolve_player_collisions() {}
