// Small shared steps of the restart reactions (action state 71) and of the
// other scene states: the reaction code's sub-state, the facing tests the
// restart gestures need, the turn toward a player's restart place and the
// counts of players already showing a reaction.
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

struct MatchPlayer;

// Reaction code -> sub-state of state 71: 3, 8, 22, 29, 34: 18; 4, 7, 19,
// 51, 54, 55: 15; 62..67 and 69..73: 22; 74 and above: unchanged; any other
// code: 13. A player whose hold countdown runs gets sub-state 2 instead.
void set_reaction_substate(PlayerTableEntry entry);
// 0 when the reaction kind needs a facing (relative to the target facing)
// that the player does not have in the current situation, else 1.
int facing_allows_restart_motion(PlayerTableEntry entry, int kind);
// Turns the target facing toward the pitch near its edges and corners.
void face_away_from_edge(PlayerTableEntry entry);
// The player's restart place for the current situation as his target point,
// his target facing toward it, then face_away_from_edge.
void turn_toward_restart_place(PlayerTableEntry entry);
// Figures in action state 71 showing the reaction code (with the sub-state);
// player id 0 counts over figures 1..22.
int count_state71_with_role(std::uint8_t code, std::uint8_t player_id);
int count_state71_with_substate(std::uint16_t sub_state, std::uint8_t player_id);
// The getting-up motions 646, 676, 677, 680, 681.
bool is_getting_up_motion(PlayerTableEntry entry);
// 1 once a getting-up player stands (then on motion 447).
int finish_getting_up(MatchPlayer* player);
// 1 when the point lies on the side the player's facing turns toward.
int point_on_facing_side(PlayerTableEntry entry, float x, float z);
// Minutes 40-45, 75-90, 95-105 or 110-120.
bool minute_near_period_end();
