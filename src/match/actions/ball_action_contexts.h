// The ball-action contexts of a player playing out a ball-meeting motion
// (action state 14): when his button asks for a kick it is kept as his
// return state; at the end of the motion he plays on into the record's
// follow-up motion and then takes the kept kick, turns with the ball, or
// goes on running, carrying or standing.
//   10  a first touch: after the follow-up the kept kick, the on-ball
//       turn, a stand (follow-up motion 0), the carry (ball near or slow)
//       or the dribble state 3;
//   12  a touch that stops the ball: with a pad direction the on-ball turn
//       or, once the motion passes its break frame, the carry; without one
//       the motion plays out into a stand; a kept kick waits until the
//       touch is a little while old and the motion past its key frame.
#pragma once

struct MatchPlayer;

// The answer of contexts 10 and 12 (1 when it entered, queued or started
// something the caller must not override); 0 for any other context.
int start_state14_ball_action(MatchPlayer* player, int context);
