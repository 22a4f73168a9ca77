// Action state 27: running to meet the ball. The player chosen to receive or
// win a moving ball runs to where his run meets the ball's predicted path,
// keeps that point up to date, picks a way of running for each stretch and
// hands over to the ball-meeting choice, the on-ball action start or the
// receive start as soon as one of them can play the ball. See the essay at
// the top of run_to_ball.cpp for the steps.
#pragma once

#include <cstdint>

struct MatchPlayer;

void player_state_27_update(MatchPlayer* player);

// Whether the meeting point just written into the ball's target cursor
// replaces the kept one (1) or the kept one stands (0). ball_gap: the gap
// between his ball angle and the ball's direction; move_gap: between his
// move angle and the ball's direction; dist_sq: between the kept point and
// the cursor point; kind: this frame's meet kind.
int keep_ball_meeting_target(std::uint32_t ball_gap, MatchPlayer* player, std::uint32_t move_gap,
                             std::uint32_t dist_sq, int kind);

// The sub-state a setter asks state 27 to start in (255: none).
std::uint8_t& run_to_ball_entry(MatchPlayer* player);
// Action-parameter word 0 of the run: the greatest height above the ground
// (positive) at which he plays the ball.
std::int32_t& reach_height(MatchPlayer* player);
// Word 4: the height (positive) of the kept meeting point; 32767 none.
std::int32_t& meet_point_height(MatchPlayer* player);
// The lane of the approach (0 none).
std::int16_t& approach_lane(MatchPlayer* player);
// The kept meeting point (integer pitch units).
std::int32_t& meet_x(MatchPlayer* player);
std::int32_t& meet_z(MatchPlayer* player);
// The shift of the meeting point a controller's stick has made.
std::int16_t& pad_shift_x(MatchPlayer* player);
std::int16_t& pad_shift_z(MatchPlayer* player);
// Word 6: 32767 until the first re-targeting test has taken a new point.
std::int32_t& retarget_pending(MatchPlayer* player);
