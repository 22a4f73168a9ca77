// Small questions the kick starts ask about the kicker and the opposing
// keeper: whether the keeper is busy with a ball of his own, whether the
// kicker stands or turns too slowly for a turning kick, and the open lane
// to a point of the goal.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The opposing goalkeeper is in one of his own ball states (48, 131, 132,
// 158).
bool opposing_keeper_busy(const MatchPlayer* player);

// He is slower than 1536, has no motion, turns in motions 191/303 by gap
// 32 or more, or is in motion 200 from frame 18.
bool standing_or_turning(const MatchPlayer* player);

// The computer-driven player on the ball wants to shoot now: his AI's shot
// task has reached its shot press (task 13, step 12), which it keeps until
// the shot is made or the task is given up. The press of that step lasts one
// frame only, and the on-ball decision does not run on every frame.
bool computer_shot_test(const MatchPlayer* player);

// The direction from the ball to an open point of the goal line at x, 0
// when there is none. Least form: the lane test of the open shot is not
// kept yet, so no lane counts as open.
std::uint16_t open_shot_direction(MatchPlayer* player, float x, int kind);
