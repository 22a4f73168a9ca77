// The first touch of an arriving ball and the end of a meeting motion.
// play_first_touch makes the contact: the ball is played along direction a
// with power p and lift l; a touch that would lift the ball more than the
// state allows (l > L and l >= 32) loses control at random: the direction
// spreads, the lift is drawn anew (or turned into power for a slow, long
// free ball), and a field player loses the ball (ball state 11). The ball
// then curves toward the side it came from by the curve counter (a smaller
// counter curves more).
#pragma once

#include <cstdint>

struct MatchPlayer;

void play_first_touch(MatchPlayer* player, std::uint16_t a, std::int32_t power, std::int32_t lift,
                      std::int32_t lift_limit);
void finish_meeting_motion(MatchPlayer* player);
