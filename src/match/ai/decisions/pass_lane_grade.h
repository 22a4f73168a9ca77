// How open the lane from a passer to a receiver is for a run-on ball:
// 0 closed, 1 open, 2 wide open.
#pragma once

#include <cstdint>

struct MatchPlayer;

int pass_lane_grade(MatchPlayer* passer, MatchPlayer* receiver);
