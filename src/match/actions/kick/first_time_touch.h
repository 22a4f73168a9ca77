// Action state 42: waiting for the ball and playing it first time into
// space (see first_time_touch.cpp for the steps).
#pragma once

#include <cstdint>

struct MatchPlayer;

void player_state_42_update(MatchPlayer* player);
// 1 when the touch motion was set up and state 42 entered in sub-state 2.
int start_first_time_touch(MatchPlayer* player);
