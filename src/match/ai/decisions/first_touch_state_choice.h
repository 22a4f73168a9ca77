// The first-touch state a player enters as the ball arrives: the first-time
// kick (10), the volleys and the header (30-33, 41, 66), the running play
// (68), or the kick of an arriving ball at goal (34, 38-40), entering it
// itself.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The state entered, or 255 when none is. In his own half a computer player
// always takes the first-time kick; a pad player takes it at a high ball when
// near it, or (when the caller lets the press count) on a new shot press
// within 3072. In the opponents' half the starts are tried by where the ball
// comes from and how fast; the first that starts wins.
std::uint8_t choose_first_touch_state(MatchPlayer* player, int shot_pressed_counts);
