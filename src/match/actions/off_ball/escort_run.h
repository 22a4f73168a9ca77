// Action state 69: the escort run of the second player of a side's active
// pair beside the first (see escort_run.cpp for the steps).
#pragma once

#include <cstdint>

// The names state 69 gives to shared fields (escort_fields) are in
// off_ball_fields.h.
#include "match/actions/off_ball/off_ball_fields.h"

struct MatchPlayer;

void player_state_69_update(MatchPlayer* player);
