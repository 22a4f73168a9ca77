// Display requests, replays and cameras of the match frame.
#pragma once

#include <cstdint>

#include "match/core/match_output.h"
#include "presentation/camera_kinds.h"
#include "presentation/hud_requests.h"

void request_match_display(int kind, int value);
void fx_goal_defaults();

// 0 throw-in, 1 goal kick, 2 corner.
void request_commentary(int code);
// The stadium environment (stadium_env.h): the rain flag that wets the
// pitch, and the ball pace in percent (100 neutral).
bool stadium_env_flag();
float stadium_env_ball_pace();
