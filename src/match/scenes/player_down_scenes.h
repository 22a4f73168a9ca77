// The scenes around a player who stays down, before the injury stoppage
// (situation 16) takes over.
//
// Situation 30 follows the referee's stop for a player down in open play:
// the whistle, the referee walking over, the others drifting to their
// restart places (state 77); after a fade, a staged picture: two players
// attend the one down and the referee stands by. Situation 32 comes while
// play stands and a player lies injured (a restart's set-up, or a foul
// whose injured player is not the victim): the same picture without the
// referee's walk, its walkers in state 78.
//
//   situation 30  0 start  1 gather (2.5 s, fade out)  2 load  3 stage
//                 4 show (5 s, skippable)  5 end (fade out) -> 16
//   situation 32  0 start  1 load  2 stage  3 show (5 s)  4 end -> 16
//
// States 77 and 78 share one sub-state machine; state 77 keeps sub-states 5
// and 6 for the referee's walk, so its later walker sub-states are shifted
// by two:
//
//   sub-state (78 / 77)  0/0 first attendant  1/1 second attendant
//   2/2 referee staged   -/5 referee walking (near)  -/6 (far)
//   3/3 walk  4/4 wait  5/7 turn start  6/8 turn  7/9 turn-away start
//   8/10 turn away
//
// A scene whose motions or scene file cannot be loaded within two seconds
// is not staged: the walkers stand where they are and the stoppage follows.
#pragma once

#include <cstdint>

struct MatchPlayer;

void situation_30_update();
void situation_32_update();
void player_state_77_update(MatchPlayer* player);
void player_state_78_update(MatchPlayer* player);

// Puts situations 30 and 32 into their slots of the situation handler table.
void install_player_down_scenes();
