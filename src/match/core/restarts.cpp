/*
 * Compares the shared ball position with the pitch lines and the goal frame, and tells from the
 * game state whether a set piece is on.
 */
#include "match/core/restarts.h"

#include "match/core/neighbour_calls.h"
#include "match/core/match_frame.h"
#include "match/core/ball.h"

#include <cmath>

RestartState g_restart_state;

void reset_restart_state() { g_restart_state = RestartState{}; }

namespace {
constexpr float kOutLineX = 13490.0f;
constexpr float kTouchLineZ = 8729.0f;
}  // namespace

bool ball_beyond_out_line(float x) { return std::fabs(x) > kOutLineX; }

int check_out_of_play() {
  note_neighbour_call("check_out_of_play");
  // The x test comes first, so a ball at x 13500 and z 8800, past both lines, gives 2.
  if (ball_beyond_out_line(g_ball.m.x)) return 2;
  if (std::fabs(g_ball.m.z) > kTouchLineZ) return 1;
  return 0;
}

bool ball_crossing_is_goal() {
  note_neighbour_call("ball_crossing_is_goal");
  // Reaching the goal line exactly is enough here, whereas the out-of-play tests need the ball
  // strictly beyond their lines.
  return std::fabs(g_ball.m.x) >= kGoalLineX && std::fabs(g_ball.m.z) <= 939.0f && std::fabs(g_ball.m.y) <= 624.0f;
}

void save_ball_position_marks() { note_neighbour_call("save_ball_position_marks"); }

bool situation_is_set_piece() {
  const std::uint8_t s = g_match_frame.stack.level[1];
  return s == 2 || s == 3 || s == 4 || s == 9;
}

void situation_14_update() { note_neighbour_call("situation_14_update"); }
void handle_out_of_play() { note_neighbour_call("handle_out_of_play"); }
void ball_out_of_play_step() { note_neighbour_call("ball_out_of_play_step"); }
