/*
 * Resets the team and match globals to defaults and unpacks 7-bit player abilities.
 */
#include "modes/team_data.h"


void reset_team_data() { g_team_data = TeamData{}; }
void reset_match_settings() { g_match_settings = MatchSettings{}; }

std::uint32_t squad_ability(const SquadPlayer& p, int word, int bit) { return (p.ability[word] >> bit) & 0x7fu; }
