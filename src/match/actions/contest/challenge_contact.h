// Tackle contact and the ball played away by a challenge.
//
// Every frame of a challenge motion of action state 12 asks
// challenge_contact_step whether the motion's contact point has met the
// challenged opponent's body or the ball. Kinds: 0 standing poke, 1 body
// challenge beside the ball carrier, 2 block, 3 slide, 4 lunge block at the
// key frame, 5 nothing, 6 reaching block. A body hit is settled by
// tackle_body_contact (a knock-down of the opponent, or nothing: then the
// challenger's action flags word is set to 1 and no further body test is
// made); a ball hit hands over to tackle_knock_ball, which plays the ball
// away (power 4096..0x5800, loft -32..24) by the class of the challenge
// motion and then decides how the opponent reacts to losing it.
#pragma once

#include <cstdint>

struct MatchPlayer;

void challenge_contact_step(MatchPlayer* challenger, int kind);
int tackle_body_contact(MatchPlayer* opponent, MatchPlayer* challenger, std::uint32_t d_opponent, int strong);
void tackle_knock_ball(MatchPlayer* challenger, MatchPlayer* opponent, int play_flag);
// Action state 2 at one of the dribble sub-states in which the carrier may
// still be shoved off the ball.
bool in_rough_dribble_substate(const MatchPlayer* player);
// The opponent a challenger goes for (challenge_target; 255 reads slot 1).
MatchPlayer& challenged_opponent(const MatchPlayer* challenger);
