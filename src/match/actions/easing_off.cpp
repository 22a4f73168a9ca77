/*
 * Leaves the player unchanged; giving way is reported as false.
 */
#include "match/actions/easing_off.h"

#include "match/core/match_player.h"

void player_state_24_update(MatchPlayer*) {}
bool give_way_to_last_toucher(MatchPlayer*) { return false; }
