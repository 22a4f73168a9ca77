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

// Whether the player's reaction earns a close-up (0 below sub-state 13). With
// the ball in a keeper's or goal kick's hands (state 7), for the last player
// on the ball or a keeper: 4 in 10 for codes 3, 7, 10, 19, 22, 29, 30, 34,
// 37, 40, 42, 49 and 8 in 10 for 5, 8, 31. Else at an offside for the taker:
// 4 in 10 for 0, 1, 3, 7, 19, 29, 30, 34, 39, 48, 49. Else at a throw-in:
// 6 in 10 for 17, 39, 49, 4 in 10 for 50. A code with no chance draws
// nothing.
int roll_scene_reaction(PlayerTableEntry entry);
// The camera's close-up of a player on the pitch (ids 1..22): every model's
// detail lock released, a still shot from a spot drawn on his side of the
// pitch (x above 0: 0, 3, 6, 7, 10, 12, 13, 18; else 0, 4, 6, 5, 14, 16, 17,
// 18), the restart's wait set to 2.5 seconds, then one of three framings
// drawn (800 + 0..999 or 2000 + 0..999 with depth bands 3, 600 + 0..499 with
// bands 4), zoom 0.2, the view free to leave the pitch corners and the match
// overlay hidden.
void start_player_close_up(PlayerTableEntry entry);
