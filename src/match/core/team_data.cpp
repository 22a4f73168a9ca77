#include "match/core/team_data.h"



std::uint32_t squad_ability(const SquadPlayer& p, int word, int bit) { return (p.ability[word] >> bit) & 0x7fu; }
