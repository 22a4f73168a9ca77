// The decisions that end a run with a strike: should_clear_ball (get the
// ball away from danger; angle 0xffff when the caller has no direction to
// judge), should_cross (cross from the wing; forced nonzero weighs the lanes
// at their narrowest) and ai_start_shot_task (shoot now, or first improve
// the angle through the shot task: true when it set such a step, false when
// it pressed the shot). The ball player's direct input hands him to the lay-
// off task when should_clear_ball holds and to the flank task when
// should_cross holds, as the tasks themselves do.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool should_clear_ball(MatchPlayer* player, std::uint16_t angle);
bool should_cross(MatchPlayer* player, int forced);
bool ai_start_shot_task(MatchPlayer* player, int mode);
