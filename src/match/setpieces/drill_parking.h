// The drills of play mode 5: which players take part (DrillPlayerMasks,
// player_enabled_for_drill) and the parking of the others in a row beyond
// the touch line (action state 255, drill_parked_state).
//
// A parked player walks to his parking place (x = base - 200 k s, k his
// index in his team, s +1 for side 0 and -1 for side 1; base 1280 in
// sub-kind 1, else -2752 s) and stands there facing across the pitch until
// the drill enables him again.
#pragma once

#include <cstdint>

struct MatchPlayer;

// True outside play mode 5 and in the sub-kinds that use no masks; else the
// player's bit in DrillPlayerMasks.
bool player_enabled_for_drill(const MatchPlayer* player);
bool drill_player_bit(int team, int k);
void set_drill_player_bit(int team, int k, bool on);
void set_drill_team_all(int team, bool on);
void set_drill_team_mask(int team, std::uint32_t value);

float drill_parking_x(const MatchPlayer* player);
float drill_parking_z(const MatchPlayer* player);
std::uint16_t drill_parking_motion();
// Parks the player at once: the parking motion, speed 0, facing 0x4000, his
// parking place, action state 255.
void park_drill_player(MatchPlayer* player);
void drill_parked_state(MatchPlayer* player);
