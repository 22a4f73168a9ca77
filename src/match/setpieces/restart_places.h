// The players' places at restarts. Each rule works out one player's place
// for the restart being prepared into RestartTargetPoint (the shared work
// point): the player's formation place (formation_place) changed by his
// role, his side, whether his team has the ball, and the restart spot.
// dir below is +1 for a player of side 0 and -1 for side 1, so that dir x v
// is a distance v toward the goal he attacks.
//
//   restart_target_for_player      the corner rule
//   restart_position_for_player    the free-kick rule (also situation 28)
//   throw_in_target_for_player     the throw-in rule
//   goal_kick_target_for_player    the goal-kick rule
//
// A pass runs a rule for every player the drill allows and stores the
// result as his place target (store_place_target): place_players_for_throw_in
// and place_players_for_goal_kick here. keep_clear_of_restart_spot moves the
// places out of the ring the taker needs.
//
// The free-kick and corner rules read the taking side's set-piece
// assignments (box slot, stay back, cover) that set_piece_roles.cpp deals.
#pragma once

#include <cstdint>

struct MatchPlayer;

void restart_target_for_player(const MatchPlayer* player);
void restart_position_for_player(const MatchPlayer* player, int taking_side);
void throw_in_target_for_player(const MatchPlayer* player);
void goal_kick_target_for_player(const MatchPlayer* player);

// x and z cut to whole units and held within +-14489 and +-9753, stored as
// the player's place target.
void store_place_target(MatchPlayer* player, float x, float z);
void place_players_for_throw_in();
void place_players_for_goal_kick();
void keep_clear_of_restart_spot();

// Active players of a side.
int count_active_players(int side);
// v held within -limit..limit (a place kept inside the lines).
float clamp_inside(float v, float limit);
// The player's formation place (x, z) before any shift.
void formation_place(const MatchPlayer* player, float& x, float& z);
