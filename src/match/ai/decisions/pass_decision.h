// The pass decision of the computer ball player: whether to pass now, and
// to whom.
//
// try_pass gates on the computer's skill, the side's pass lock-out and its
// attack plan; it tries a through ball into a team-mate's open run first,
// then a team-mate with an open run near him, then the receiver tests of
// the forward passes in a fixed order (each over the team-mates in a fixed
// scan order: "down" from the highest outfield id, "up" from the lowest),
// and last a lofted or driven long ball. Each try that finds a receiver
// sets the pass task (or the kick) and answers true; the caller then stops
// deciding for the frame. try_pass_to_runner is the pass ahead in the run
// direction of the task choice and the carry task; pass_lane_grade grades
// the lane of a through ball (0 clear, 1 clear wide, 2 shut).
#pragma once

#include <cstdint>

struct MatchPlayer;

bool try_pass(MatchPlayer* player, int urgent);
bool try_through_pass(MatchPlayer* player, int urgent);
bool try_pass_to_open_mate(MatchPlayer* player);
bool try_pass_to_runner(MatchPlayer* player);
int pass_lane_grade(MatchPlayer* passer, MatchPlayer* receiver);
