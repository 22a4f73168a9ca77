// Action state 18: the knock-on run (see knock_on_run.cpp for the steps).
#pragma once

struct MatchPlayer;

void player_state_18_update(MatchPlayer* player);
