// Where the computer ball player carries the ball this frame: 0 when a
// direction was stored in his side's last wanted angle (with its dash flag),
// 0xffff when none.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::uint16_t choose_dribble_direction(MatchPlayer* player);
