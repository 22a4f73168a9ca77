// Action state 70: a player who has gone down after a fall. During play he
// gets up and plays on, or, lying in the opponents' half away from the ball,
// appeals to the referee from the ground; while play is stopped he lets the
// fall play out, then, not hurt, reacts (an appeal, a gesture, a turn away)
// and walks off, or, hurt, lies injured by his injury's grade (sub-state 12,
// held there by the injury scenes). Beside the pitch he waits out his
// treatment (seconds of play, not of stoppage) and is then ready to come
// back or ruled out.
#pragma once

#include <cstdint>

#include "match/core/action_steps.h"

struct MatchPlayer;

// 1 when the player lies injured (state 70, sub-state 12).
bool player_lying_injured(const MatchPlayer* player);

// One frame of state 70 (the behaviour handler of that state).
void player_state_70_update(MatchPlayer* player);
