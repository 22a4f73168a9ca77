// Restarts and the out-of-play handling as the match frame and the ball
// use them.
#pragma once

#include <cstdint>

// The restart being prepared: its kind, spot and focus players, and the
// flags the foul and offside calls leave for the restart handlers.
// Lifetime: per match; reset by reset_restart_state.
struct RestartState {
  std::uint8_t kind = 0;
  float spot_x = 0.0f, spot_y = 0.0f, spot_z = 0.0f;
  std::uint8_t focus = 0;
  std::uint8_t second_focus = 0;
  std::uint8_t indirect_free_kick = 0;
  std::uint8_t foul_called = 0;
  bool operator==(const RestartState&) const = default;
};
extern RestartState g_restart_state;
void reset_restart_state();

// The out-of-play line: |x| > 13490.
bool ball_beyond_out_line(float x);
// 0 while the ball is in play, else the restart kind 1..8.
int check_out_of_play();
// The goal-line crossing counts as a goal.
bool ball_crossing_is_goal();
// Copies the ball and figure positions into the saved marks.
void save_ball_position_marks();

// Situations 2, 3, 4 and 9 (free kick, throw-in, corner, goal kick).
bool situation_is_set_piece();
void situation_14_update();
void handle_out_of_play();
void ball_out_of_play_step();
