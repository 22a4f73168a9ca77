// The players' behaviour after the whistle at the end of a period (action
// state 46): each slows down and walks off toward his team's exit, or to his
// formation place, or wanders among his team-mates when his team stays on
// the pitch, and is turned back when he would leave it elsewhere.
//
// Sub-states (by their high four bits):
//   0..4   start: 0 the first gait, 1 slowing down ahead, 2 the exit chosen,
//          3 lying injured, 4 up again
//   16..22 walking: 16 start the walk, 20 turning toward the exit, 21 on the way
//   48..50 jogging: 48 start the jog, 50 on the way
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

struct MatchPlayer;

void player_state_46_update(MatchPlayer* player);
void reset_end_behaviour(PlayerTableEntry entry);
// Sets the player's target point toward where his team leaves to.
void walk_off_target(PlayerTableEntry entry);
void keep_on_pitch_check(PlayerTableEntry entry);
// Starts the requested walk mode in scene_motion (73 walk on, 74 jog on,
// 75 stop and choose again); true when one started.
bool start_end_action(PlayerTableEntry entry, int at_once);
