// The decisions that end a run with a strike: should_clear_ball (get the
// ball away from danger; angle 0xffff when the caller has no direction to
// judge) and ai_start_shot_task (shoot now, or first improve the angle
// through the shot task: true when it set such a step, false when it
// pressed the shot).
#pragma once

#include <cstdint>

struct MatchPlayer;

bool should_clear_ball(MatchPlayer* player, std::uint16_t angle);
bool ai_start_shot_task(MatchPlayer* player, int mode);
