// Pitch condition of the match: the wet-pitch flag of the stadium, the
// ball's rolling factor taken from the stadium's pitch at match start, and
// the splashes the ball raises when it comes down on a wet pitch. The
// positions of the previous frame (the ball and the 23 figures) are kept as
// marks and rewritten at the end of each splash step.
#pragma once

#include <cstdint>

// Lifetime: per match; prepare_ball_for_pitch at match start.
struct PitchCondition {
  // Bit 0: the pitch is wet.
  std::uint8_t pitch_condition_bits = 0;
  // The ball's position and those of the 23 figures of the previous frame.
  float ball_mark[3] = {};
  float figure_marks[23][3] = {};
  bool operator==(const PitchCondition&) const = default;
};
extern PitchCondition& g_pitch_condition;  // in g_match_state
void reset_pitch_condition();

int load_pitch_condition_flag();
// Bit 0 of pitch_condition_bits.
int pitch_condition_flag();
void prepare_ball_for_pitch();
void save_ball_position_marks();
void update_pitch_splashes();
// A footstep is due for a looping motion, or for a motion of class 0..5
// inside its loop window with facing and move angle less than 9/256 of a turn
// apart; and then only at a progress (1/10000 of the loop window) below 201,
// from 4800 to 5200, or 9800 and above.
bool footstep_due(bool looping, int motion_class, bool in_window, std::uint16_t facing, std::uint16_t move_angle,
                  std::int32_t progress);
// The size of a footstep splash for a figure's movement in one frame.
float footstep_splash_size(float dx, float dy, float dz);
// The size of the splash of a ball coming down with the movement (dx, 2 x
// drop, dz); 0 when none is raised.
float ball_splash_size(float dx, float doubled_drop, float dz);
