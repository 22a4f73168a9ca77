// Shots struck in a scenario: the ball launched from a point so that its
// predicted path crosses a line across the pitch at a given place and
// height.
#pragma once

#include <cstdint>

namespace kvtest {

struct ShotLine {
  float from_x, from_z;      // where the ball is struck
  float line_x;              // the line across the pitch it is aimed through
  float side, height;        // where it crosses the line: z and height (up is negative y)
  std::int32_t speed;
  float lowest_vertical_speed;  // the coarse search's first vertical speed
};

// Launches the ball on the coarse search's vertical speed (steps of 50 up
// to 3000) whose predicted path comes nearest the height at the line, and
// leaves its prediction filled.
void strike_through_line(const ShotLine& s);

}  // namespace kvtest
