// Turning moves that the on-ball decision hands over to: a raised ball, a
// ball at the height of a step-over contact, a high ball, a bouncing ball,
// and the quick turn at running speed. Each predicts where the ball will be
// at the motion's key frame, takes the motion's contact point, demands a
// believable running speed, and on success starts the motion in action
// state 2 with the sub-state that names the move (1); a refusal changes
// nothing (0), except that the pressing-pair queries of the opposing side
// may have run.
#pragma once

#include <cstdint>

struct MatchPlayer;

int start_raised_ball_turn(MatchPlayer* player, std::uint16_t wanted, int turn_side);
int start_step_turn(MatchPlayer* player, std::uint16_t wanted, int turn_side, float rate);
int start_high_ball_turn(MatchPlayer* player, std::uint16_t wanted, std::uint16_t heading, float rate,
                         int turn_side);
int start_bouncing_ball_turn(MatchPlayer* player, std::uint16_t wanted, float rate);
// Whether an opponent coming in should make the turn a protective one.
int opponent_blocks_turn(MatchPlayer* player, int k, std::uint32_t turn_gap);
// The quick turn at running speed (motions 29, 30, 63, 67).
int start_quick_turn(MatchPlayer* player);
// The turns made while the player holds the 0x200 button (motions 90 to 96,
// 848, 849).
int start_button_turn(MatchPlayer* player);
