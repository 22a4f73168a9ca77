// Action state 11: receiving a pass, a throw-in or a keeper's distribution
// (see pass_receiving.cpp for the steps).
#pragma once

#include <cstdint>

struct MatchPlayer;

void player_state_11_update(MatchPlayer* player);
// The step with which a receiver, or a player closing on the ball, keeps his
// body between the ball and the opponent who comes to press him: 1 when an
// opponent is within 640 units (he is moved this frame and the ball's target
// cursor may have been shifted toward the presser's path), else 0 with
// nothing changed.
int dodge_opponent_step(MatchPlayer* player, std::uint16_t look);
// True when the player stands on the left of the ball's line.
bool side_of_line(const MatchPlayer* player);
