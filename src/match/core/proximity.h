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

// Number of the 10 outfield opponents on the pitch who stand in his way
// along the angle: inside a band ahead of him whose half-width and length
// grow with the room his zone code gives (short and wide near the goal the
// defenders guard, long and narrow out in the field). 0: the way is open.
int count_opponents_in_way(const MatchPlayer* player, std::uint16_t angle);
// The nearest opponent lies within d (squared comparison).
bool nearest_opponent_within(const MatchPlayer* player, float d);
// Number of the team's 10 outfield players on the pitch with |dx| < b and
// |dz| < b from (x, z).
int count_outfield_near_point(int team, float b, float x, float z);
int count_outfield_near_point_xz(int team, float x, float z, float c);
// As count_players_in_cone with every position projected d frames ahead
// along its velocity; kind 1 opponents, 2 team-mates, else all 22.
int count_players_near_point_ahead(const MatchPlayer* player, std::uint16_t angle, std::uint32_t b,
                                   std::uint32_t dist_sq, int frames, int kind);
// Players of a side within distance d whose direction lies within c of
// angle b (c 0: any direction); their ids go to out (room for 11).
int list_players_in_cone(const MatchPlayer* player, int side, std::uint16_t b, std::uint32_t c, float d,
                         std::uint8_t* out);
// Id of the nearest of the 10 outfield players of a kind (1 opponents, else
// team-mates), 255 none. Exclusion non-zero skips both sides' active pairs;
// 2 also skips players more than 1024 behind him after their velocity.
std::uint8_t nearest_player_of_kind(const MatchPlayer* player, int exclusion, int kind);
// Number of outfield players of a kind (2 team-mates, else opponents) nearer
// his own goal line than he is, only when his |z| < 5160.
int count_players_behind(const MatchPlayer* player, int which, int filter);
// Number of opposing outfield players whose direction from the ball lies in
// the shot window around angle a.
int count_defenders_in_shot_cone(const MatchPlayer* player, std::uint16_t a);
