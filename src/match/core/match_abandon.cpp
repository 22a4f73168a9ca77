#include "match/core/match_abandon.h"

#include "match/core/match_player.h"

void abandon_match_for_short_team(int team) {
  g_match_abandon.abandoned = 1;
  // Ids 1..11 are side 0; their team says which side the team plays on.
  g_match_abandon.side = (g_match_players.slots[1].team & 1) == (team & 1) ? 0 : 1;
}

bool match_abandoned() { return g_match_abandon.abandoned != 0; }
