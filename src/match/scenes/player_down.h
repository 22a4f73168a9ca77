// Action state 70: a player who has gone down after a fall. During play he
// gets up and plays on; while play is stopped he lets the fall play out
// first. Beside the pitch he waits out his treatment (seconds of play, not
// of stoppage) and is then ready to come back or ruled out. The appeals from
// the ground and the lying-injured motions belong to the injury scenes: a
// player lying injured (sub-state 12) is held there.
#pragma once

#include <cstdint>

#include "match/core/action_steps.h"

struct MatchPlayer;

// 1 when the player lies injured (state 70, sub-state 12).
bool player_lying_injured(const MatchPlayer* player);

// One frame of state 70 (the behaviour handler of that state).
void player_state_70_update(MatchPlayer* player);
