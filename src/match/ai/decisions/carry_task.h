// The carry task (task 1), the computer ball player's main carrying task,
// and its steering. Each frame the task runs one step of its sub-tasks:
//
//   1  decide: weigh the releases in a fixed order, else steer
//   2  move inside, away from the touch line
//   3  a dribble run
//   4  hold the ball or burst
//   6  turn out of trouble near the goal line
//   7  a planned run
//   8  cross or cut back
//   9  a run past a single defender with the way open
//  10  a sprint with the ball pushed ahead
//  11  after a turn: shoot, pass or go on
//
// Where a sub-task neither releases the ball nor changes the task, the
// direction block chooses where he carries it this frame and gives it as
// his stick direction; it ends the frame.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The direction block for the current sub-task.
void carry_direction_block(MatchPlayer* player);
// A shot, a skill move or a pass of a turning player; d = 0xffff none.
bool try_shot_or_turn_pass(MatchPlayer* player, std::uint16_t d);
bool turn_back_needed(const MatchPlayer* player, std::uint16_t d);
bool try_go_wide(MatchPlayer* player, int forced);
bool should_move_inside(MatchPlayer* player, int check);
bool try_sprint_burst(MatchPlayer* player);
