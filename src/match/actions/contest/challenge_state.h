// Action state 12: challenges for the ball. A player closes down and
// challenges the opponent named by challenge_target (the standing poke, the
// slide, the blocks and lunges, the body challenge alongside the carrier)
// or recovers from such a challenge (turns, stops and waits). Every
// challenge motion tests its contact each frame (challenge_contact_step);
// when the motion ends the state decides whether the player runs on to the
// ball (state 27), goes back to ordinary play (0, 1 or 7), presses on (15)
// or waits.
//
// Every frame: head look, stamina, the sub-state, then (unless the
// sub-state returned early) the common tail: run_base_angle := move_angle
// and, for the side's active player with a loose or contested ball, his
// ball view and the active-pair update. A challenger knocked down by a
// contact (state 16 or 20) leaves his sub-state at once and skips the tail.
//
// Not built: the jockeying sub-states 80 and 81 and the subsystem-8 motion
// steps 192-196 (their entries are not built either); such a player plays
// his motion out and goes back to the off-ball move (state 7).
#pragma once

#include <cstdint>

struct MatchPlayer;

void player_state_12_update(MatchPlayer* player);
// True when a contact has knocked the player over (action state 16 or 20).
bool player_knocked_down(const MatchPlayer* player);
// May the challenger chase the ball after a block (the ball free long
// enough, or ahead of him)?
bool challenge_may_chase(const MatchPlayer* player, const MatchPlayer* opponent);
// After a block with motion 750 at frame 14: a turn toward the ball (motion
// 751, sub-state 198) when it lies on the side of the mirror flag.
bool try_turn_after_block(MatchPlayer* player);
// A block motion past its key frame that runs into the opponent stumbles
// (motion 358, state 16 sub-state 19).
bool try_block_stumble(MatchPlayer* player);
