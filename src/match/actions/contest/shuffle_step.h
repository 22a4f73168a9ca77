// The side and backward stepping of a jockeying player: facing the ball
// (direction b) while moving along a, he picks a backward step (277), a
// small or angled forward step (279, 280), a side step (281) or a back
// step at an angle (278), with a little hysteresis per motion so that he
// does not flicker between two steps at a band edge.
#pragma once

#include <cstdint>

struct MatchPlayer;

void shuffle_step(MatchPlayer* player, std::uint16_t a, std::uint16_t b);
