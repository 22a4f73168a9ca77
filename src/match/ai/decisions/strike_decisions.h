// The decisions that end a run with a strike: should_clear_ball (get the
// ball away from danger; angle 0xffff when the caller has no direction to
// judge) and ai_cross_or_box_pass (a pass into the area or a cross).
#pragma once

#include <cstdint>

struct MatchPlayer;

bool should_clear_ball(MatchPlayer* player, std::uint16_t angle);
