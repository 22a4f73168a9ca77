// The first-touch state a player enters as the ball arrives (the states 10,
// 30-33, 41, 66 and 68), entering it itself.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The state entered, or 255 when none is. Least behaviour until the team
// tactics' first-touch choice is built: none.
std::uint8_t choose_first_touch_state(MatchPlayer* player, int shot_pressed_counts);
