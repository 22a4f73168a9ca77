// Ball out of play, goals and the restart choice. Every frame the rule
// checks of the match frame ask handle_ball_out whether the ball has left
// the pitch: check_out_of_play answers with a restart code, and the handler
// of that code fixes the restart spot, the taker and the player who
// conceded it, credits a goal (or an own goal) with its assist, and switches
// the match situation to the throw-in, corner, goal-kick or goal handling.
// The ball update records where the ball crossed a goal line
// (track_goal_line_crossing), which decides whether it went in through the
// goal mouth.
#pragma once

#include <cstdint>

#include "match/core/match_frame.h"

// Restart codes of check_out_of_play.
enum OutOfPlayCode : int {
  kInPlay = 0,
  kThrowInSide0 = 1,
  kThrowInSide1 = 2,
  kGoalKickSide0 = 3,
  kGoalKickSide1 = 4,
  kCornerSide0 = 5,
  kCornerSide1 = 6,
  kGoalAtPlusX = 7,
  kGoalAtMinusX = 8,
};

bool ball_beyond_goal_line(float x);
void track_goal_line_crossing();
bool ball_in_goal_mouth();
// The ball itself (not its crossing point) lies in the goal mouth.
bool ball_now_in_goal_mouth();
int check_out_of_play();
int handle_ball_out();
std::uint8_t credit_goal();
void note_dead_ball_goal();
bool throw_in_went_straight_out();
void reattribute_throw_in();
void start_goal_kick_or_corner();
void start_throw_in();
void handle_goal();
