// Restarts and the out-of-play handling as the match frame and the ball
// use them.
#pragma once

#include <cstdint>

// Situations 2, 3, 4 and 9 (free kick, throw-in, corner, goal kick).
bool situation_is_set_piece();
void situation_14_update();
void handle_out_of_play();
void ball_out_of_play_step();
