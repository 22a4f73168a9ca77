// Action state 24: easing off. It takes a player out of whatever he was
// doing: he lets go of the ball, runs out his stride, stands, turns toward
// the ball and hands himself back to the ordinary states or to a chase.
#pragma once

struct MatchPlayer;

void player_state_24_update(MatchPlayer* player);
// May put the player into sub-state 7 (give way to the player who has just
// touched the ball); true when it did.
bool give_way_to_last_toucher(MatchPlayer* player);
// Pushes the goal net with his hands, a knee and the chest while he plays
// the net motion 362; nothing in any other motion.
void press_net_with_body(MatchPlayer* player);
