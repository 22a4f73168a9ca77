// Gates a player passes before he goes for the ball: how long ago the ball
// was played and whether he may react yet, whether it is too high or
// bouncing, whether an opponent stands in the way, whether it is about to
// cross his own goal line, whether the side's second man should follow, and
// how fast to run so as not to overrun it.
//
// The gates read the frames since the ball was last played, the predicted
// path and the frame table; "entry n" is the frame-table entry for n frames
// at 60 Hz. Heights are negative upward; a player's scaled height h is
// scale_by_ability(h), and the ball is below it when its height value is
// greater than -h. They write nothing unless their comment says so.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::int32_t cap_speed_near_ball(const MatchPlayer* player, std::int32_t speed);
std::int32_t cap_speed_near_ball_off_pad(const MatchPlayer* player, std::int32_t speed);
// The speed, capped by the speed that reaches the ball's drop point (the
// first predicted frame at or below his scaled height 96) in time. The
// target cursor is kept.
std::int32_t reach_drop_speed(const MatchPlayer* player, std::int32_t speed);
bool ball_high_at_goal_mouth();
bool opponent_between_player_and_ball(const MatchPlayer* player);
bool wants_turn_under_high_ball(const MatchPlayer* player);
bool ball_low_for_control(const MatchPlayer* player);
bool ball_fast_across(const MatchPlayer* player);
// The ball's path at entries 15, 10 and 4 crosses his own goal line inside
// the box's width.
bool ball_heading_over_own_line(const MatchPlayer* player);
bool ball_free_to_play(const MatchPlayer* player);
bool ready_to_react_to_ball(const MatchPlayer* player);
bool touch_delay_passed(const MatchPlayer* player);
bool can_run_through_ball(const MatchPlayer* player, std::uint16_t run_direction);
// A fast player about to run into the opposing keeper gives way (action
// state 24, sub-state 7); true when he did.
bool avoid_running_into_opponent(MatchPlayer* player);
// Sends the side's second active player after the ball (action state 27);
// true when it did.
bool try_second_man_run(MatchPlayer* player);
// The direction from the ball to (x, z) when no opponent stands near that
// line (1 for a direction of 0), else 0; an open lane stores z in action
// parameter word 1.
std::uint16_t lane_to_point_open(MatchPlayer* player, std::int16_t x, std::int16_t z);

// The ball's predicted path crosses a touch line before it crosses a goal
// line (its |z| passes the touch line within the prediction).
bool ball_path_leaves_touchline();
