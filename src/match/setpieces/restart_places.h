// The base restart places the restart positioning shapes: each writes the
// RestartTargetPoint for a player at the restart being prepared. Least
// behaviour so far: the point is the player's formation place (his kick-off
// place moved with the restart spot), a corner's and a goal kick's places
// lean toward the end of the restart, a throw-in's toward the throw-in line;
// no free-kick wall is counted and no point is in a free kick's clearance.
#pragma once

#include <cstdint>

struct MatchPlayer;

void restart_target_for_player(const MatchPlayer* player);
void restart_position_for_player(const MatchPlayer* player, int side);
void throw_in_place(const MatchPlayer* player);
void goal_kick_place(const MatchPlayer* player);
// 0 outside the free kick's clearance, 1 near the ball, 2 near the taker,
// 3 or more in the kick's path.
int free_kick_clearance_kind(const MatchPlayer* player, float x, float z);
// Players in the free-kick wall.
int free_kick_wall_count();
// Active players of a side.
int count_active_players(int side);
// v held within -limit..limit (a place kept inside the lines).
float clamp_inside(float v, float limit);
// The player's formation place (x, z) before any shift.
void formation_place(const MatchPlayer* player, float& x, float& z);
