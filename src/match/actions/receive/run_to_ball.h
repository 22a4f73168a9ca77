// Action state 27: running to meet the ball. The player chosen to receive or
// win a moving ball runs to where his run meets the ball's predicted path,
// keeps that point up to date, picks a way of running for each stretch and
// hands over to the ball-meeting choice, the on-ball action start or the
// receive start as soon as one of them can play the ball. See the essay at
// the top of run_to_ball.cpp for the steps.
#pragma once

#include <cstdint>

#include "match/actions/receive/receive_fields.h"

struct MatchPlayer;

void player_state_27_update(MatchPlayer* player);

// The speed of the main run's meeting-point search for the gap between his
// ball angle and the ball's direction.
std::int32_t main_run_search_speed(const MatchPlayer* player, std::uint32_t ball_gap);

// Whether the meeting point just written into the ball's target cursor
// replaces the kept one (1) or the kept one stands (0). ball_gap: the gap
// between his ball angle and the ball's direction; move_gap: between his
// move angle and the ball's direction; dist_sq: between the kept point and
// the cursor point; kind: this frame's meet kind.
int keep_ball_meeting_target(std::uint32_t ball_gap, MatchPlayer* player, std::uint32_t move_gap,
                             std::uint32_t dist_sq, int kind);

// The run's fields (receive_fields.h): the entry sub-state a setter asks
// for, the reach height, the kept meeting point and its height, the approach
// lane, the stick's shift of the point and the re-targeting mark.
using receive_fields::approach_lane;
using receive_fields::meet_point_height;
using receive_fields::meet_x;
using receive_fields::meet_z;
using receive_fields::pad_shift_x;
using receive_fields::pad_shift_z;
using receive_fields::reach_height;
using receive_fields::retarget_pending;
using receive_fields::run_to_ball_entry;

// The run beside the ball (sub-states 32 to 34), h his look, A his run
// direction, r his run speed, f the frames to the meeting, D the distance to
// the cursor, bd his ball distance: 1 when it sent him into another
// sub-state (8 or 2 re-timed with his view dropped and the reach and the
// contest started afresh, or 40 behind the ball), 0 while the run goes on.
int run_alongside_step(MatchPlayer* player, std::uint16_t h, std::uint16_t A, std::int32_t r, std::int32_t f,
                       std::int32_t D, std::uint32_t bd);
// The locomotion mode of the run beside the ball (fq: the angle distance
// between A and the ball's direction); may set the meet kind to 1.
std::int16_t choose_locomotion_mode_near(MatchPlayer* player, std::int32_t D, std::int32_t r, std::uint16_t h,
                                         std::uint16_t A, std::uint32_t fq, std::int32_t f, int computer_like);
