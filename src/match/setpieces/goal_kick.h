// The goal kick: situation 9 and the taker's action state 45.
//
// situation_9_update (level 2; every frame the possession flags are put
// back from the copy the set-up took):
//   0       set-up: RestartKind 5, prepare_restart, the places, both sides'
//           pressing pairs for the first ball and the second player, the
//           whistle
//   3       the pause after the whistle; the cut-scene (situation 26) when
//           the last player on the ball plays its lead motion
//   4       the fade to black
//   5, 6    the shortage test and its hook
//   7..10   a player leaving, a player returning, substitutions (2: the
//           model reload, 13), a new injury
//   11      taker preparation (one goal kick in five starts with the
//           keeper holding the ball)
//   12      the walk fast-forwarded while black until the taker stands at
//           the ball, his team-mates are out of the penalty area, the
//           opponents 5760 from the goal line and 2 seconds have passed
//   13      the model reload, then the places again
//   1       take set-up: the ball at the spot, the taker at it
//   2       the live step until the kick
//
// goal_kick_state (45): 1 the taker at the ball steers the kick direction
// (a person, within 4096 of the aim) and chooses: the computer after 1.5
// seconds kicks long seven times in eight, else plays short to the second
// player when no opponent stands within 1024 of him. 2 the long kick,
// struck by this state at the motion's contact frame; 3 the keeper sets
// the ball down from his hands; 0 the second player waits for the kick,
// anyone else is stopped. The short pass is the set-piece kick state's
// (48, sub-state 33). The kick goes toward the goal the taker attacks.
#pragma once

#include <cstdint>

struct MatchPlayer;

void situation_9_update();
void goal_kick_state(MatchPlayer* player);
// 1 while a team-mate of the taker stands in his penalty area or an
// opponent within 5760 of his goal line.
int goal_kick_area_clear();
// Both sides' pressing pairs for the first ball and the second player.
void goal_kick_pressing_pairs();
