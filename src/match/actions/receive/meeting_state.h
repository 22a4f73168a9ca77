// Action state 14: one ball-meeting motion. A starter (the meeting choices,
// the first-touch starters, the ball's own contact code) puts the player
// into state 14 with a sub-state and the meeting motion already playing;
// every frame the handler runs a common prologue, the sub-state's body and a
// common tail.
//
//   prologue   head look at the ball, stamina, the computer's second man
//              steered by the 0x200 request
//   body       play the motion, wait for its contact frame, make the touch
//              through play_first_touch (direction, power, lift, lift
//              limit), then decide where to go next
//   tail       ball-contact mode 3 once the ball has been free a moment,
//              the power gauge
//
// Sub-states built here:
//    8          first touch on the run (touch at the key frame)
//   32, 33      follow the ball's direction while the motion plays
//   48          turn touch with motion 802 (touch at motion frame 6)
//   64          stop on the ball and take possession
//   112         receive stop (motions 47, 48, 372)
//   128         ground control on the run; 129 run-on push; 130 let the
//               ball run; 131 dash run-on without a touch; 132 turning
//               finish
//   144         feint touch at the stored touch frame
//   160         turning control that takes the ball past the body
//   176         control of a ball arriving through the air
//   192         knock-on after a challenge
//   16 .. 21    the first-touch families: deflecting (16), turned by the
//               pad (17), cushioned (18), high or dropping ball (19), fixed
//               lift (20) and soft (21)
// Any other sub-state runs only the prologue and the tail.
//
// Touch terms: A is the touch ability (0..100), E = 99 - A; lifts are loft
// units (a lift of L gives the ball a vertical speed of -188 L); a lift
// above the cap moves into power at 64 per unit.
#pragma once

#include <cstdint>

struct MatchPlayer;

void player_state_14_update(MatchPlayer* player);

// The touch of the player's sub-state (8, 16-21, 128, 144, 160 or 176) for his current
// motion, as the handler makes it once the ball is in contact (exposed for
// the tests).
void play_meeting_touch(MatchPlayer* player);
