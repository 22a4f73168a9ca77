// The ball-action contexts that start_ball_action hands on by their code.
//
// Standing (state 0):
//   0   a kick button enters its state; the dribble button starts the carry
//       (claimant) or the run; a computer player without control walks off
//       (state 7); the owner on a dropping ball turns on it, squares up to
//       the goal with the 0x200 button, or with a direction sets off with
//       the ball (the carry, or the run when the ball is not at his feet).
// Meeting motions (action state 14):
//   5   playing out a touch: the pressed owner falls back to a stand; the
//       computer's player who took a keeper's ball turns to play it back;
//       motion 850 breaks into the dribble; at the motion's end the kept
//       kick, the on-ball turn, a stand or the run to the ball; when his button asks for a kick it is
// kept as his return state; at the end of the motion he plays on and then
// takes the kept kick, turns with the ball, or goes on running, carrying or
// standing.
//   6   ground control: the owner pressed by the opposing active player
//       falls back to a stand once the motion lets him; some control
//       motions run on into the dribble; at the motion's end the carry or
//       a stand;
//   10  a first touch: after the follow-up the kept kick, the on-ball
//       turn, a stand (follow-up motion 0), the carry (ball near or slow)
//       or the dribble state 3;
//   12  a touch that stops the ball: with a pad direction the on-ball turn
//       or, once the motion passes its break frame, the carry; without one
//       the motion plays out into a stand; a kept kick waits until the
//       touch is a little while old and the motion past its key frame.
// Running (state 1):
//   8   a kick button enters its state; a pad direction keeps him running
//       (sub-state 0 when he asks to dribble, else 1);
//   16  the ball carrier: the dribble button with a direction turns him or
//       breaks his run into the dribble (state 3); a kick is entered, or
//       kept while the carry run 46 plays; without a direction a slow low
//       ball is caught or met by a receiving motion during the trap run.
// Receiving and hunting:
//   7   the pass receiver (state 11): a ball that is his to take is either
//       controlled on the spot by an ability roll or played by the pressed
//       button; a ball that is not his any more sends him off (state 24);
//   11  the ball hunt (states 15 and 67): a kick request is kept and taken,
//       the claimant carries, the owner runs on; the others leave the hunt
//       to the active player, go on running (state 1) or close down
//       (states 22 and 23).
//   17  the run to meet the ball (state 27): with a second runner set the
//       run is handed to the active player who gets there first; players
//       out of the pair cover (state 23), wide runs with the ball out wide
//       move off (state 7); a kick is kept; restarts and a period's end
//       keep him waiting; a free ball keeps him in the run (a kept kick
//       may start); once the ball is taken, stopped or just played the
//       claimant carries, the owner dribbles on, the last toucher and a
//       loose ball in his own box keep him waiting, everyone else goes
//       for the ball in state 1 (the slow-turn timer set).
#pragma once

struct MatchPlayer;

// The answer of the contexts above (1 when it entered, queued or started
// something the caller must not override); 0 for any other context.
int start_context_ball_action(MatchPlayer* player, int context);
