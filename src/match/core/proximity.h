// Proximity queries: counts of players near a player or inside an angular
// cone from him. Distances are in pitch units (squared where told); cone
// widths are angle_gap steps of 1/256 of a full turn.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Number of the 10 outfield opponents on the pitch with |dx| < a and |dz| < a.
int count_opponents_near(const MatchPlayer* player, float a);

// Number of the players of a team (which 2: team-mates, else opponents; not
// himself, on the pitch) closer than the squared distance dist_sq whose
// direction from him lies within the width of angle. The width is b (its
// high byte when b > 255), plus 5 for players nearer than 1024 and plus 3 for
// those nearer than 2048.
int count_players_in_cone(const MatchPlayer* player, std::uint16_t angle, std::uint32_t b, std::uint32_t dist_sq,
                          int which);
