// Display requests, replays and cameras of the match frame. Least behaviour
// so far.
#pragma once

#include <cstdint>

#include "match/core/match_output.h"
#include "presentation/camera_kinds.h"
#include "presentation/hud_requests.h"

void request_match_display(int kind, int value);
void record_replay_frame();
void replay_situation_update();
void reset_presentation_period();
void fx_goal_defaults();

// The highlight steps of situation 14 (0 start, 1 and 2 the first scenes, 3
// the scene ready test, 5 the counter reset, 6 and 7 scenes with their ready
// tests, 9 after the fade, 11 the scene sound and display reset, 12 the
// closing step): runs the step and returns 1 once it is ready. While a
// highlight counter runs the situation waits.
int highlight_step(int step);
bool highlight_counter_running();

// 0 throw-in, 1 goal kick, 2 corner.
void request_commentary(int code);
void close_open_highlight_scenes();
// The stadium environment (stadium_env.h): the rain flag that wets the
// pitch, and the ball pace in percent (100 neutral).
bool stadium_env_flag();
float stadium_env_ball_pace();
