// Running turns: a figure running at 2048 or more whose wanted direction
// (or the direction to the ball) changes sharply plays a turn motion for a
// number of frames: a slowed run turning toward the ball, a backward run, a
// stop and turn, a wide curve, a short cut-back. start_run_turn starts one,
// continue_turn_motion carries it on frame by frame (the turn lock, timer d,
// is kept at 2 while it runs) and reports 1 while it takes the frame.
#pragma once

#include <cstdint>

struct MatchPlayer;

int continue_turn_motion(MatchPlayer* player, std::uint16_t wanted, std::int32_t distance);
int start_run_turn(MatchPlayer* player, std::uint16_t wanted, std::uint32_t gap_value, std::int32_t distance);
int start_turn_from_run(MatchPlayer* player, std::uint16_t ball_angle, std::uint16_t wanted);
bool start_follow_turn(MatchPlayer* player);
void continue_follow_turn(MatchPlayer* player);
