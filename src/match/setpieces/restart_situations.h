// The restarts after the ball went out of play or a foul was given: the
// free kick (situations 2, 12 and 24), the throw-in (3), the corner (4) and
// the goal kick (9). Least behaviour until each restart's own handler and
// taker state are built: one shared step machine on level 2 of the state
// stack.
//
//   step 0  set-up: the restart kind, prepare_restart, the taker (the
//           goalkeeper at a goal kick, else the side's outfield player
//           nearest the restart spot), the possession flags, every other
//           player's restart place, the stoppage whistle
//   step 1  the pause after the whistle (prepare_restart's counters)
//   step 2  the fade to black; while black queued substitutions are
//           carried out and the players stand at their places, the taker
//           behind the ball at the restart spot
//   step 3  the fade-in and the restart camera
//   step 4  live: the players run; a computer-driven taker plays the ball
//           1.5 seconds after the fade-in, a pad-driven one on a kick or
//           pass button, to his nearest team-mate (a throw-in thrown, the
//           rest along the ground); the take ends the restart through
//           begin_restart, and play runs again from the next frame
#pragma once

#include <cstdint>

#include "match/setpieces/situation_handlers.h"

// A restart not yet taken goes back to its fade to black, where queued
// substitutions are carried out and everyone is placed again (the line-up
// was changed during a pause). False when play is not waiting for one.
bool settle_restart_line_up();

// The nearest active outfield player of a side to a point (255 none).
std::uint8_t nearest_outfield_player(int side, float x, float z, std::uint8_t except);
// The ground-pass power that rolls the ball about `distance` pitch units on
// a normal pitch, and the throw's power for a thrown ball.
std::int32_t restart_pass_power(float distance, bool thrown);
