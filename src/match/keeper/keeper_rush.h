// The keeper's rush across or off his line (state 147) and his jump, tip or
// turn back for a high or lobbed ball (state 150).
//
// State 147 has three entries. Sub-state 0 is the guessing move at a ball
// struck from the penalty spot (or any ball he runs across his line to):
// a sidestep motion turned toward the side he guessed, then the walk back.
// Sub-state 144 is the late dive at a penalty: he stands set while his
// wait timer runs, then goes on as the rush. Sub-state 128 is the rush
// itself: once his reaction is over he runs toward his dive point with the
// chosen motion at the speed the distance asks for, turns as the motion
// wants and lands (or, in a turn-about motion, walks back at its end).
// Every frame ends with the body's contact with the ball, turned away from
// his goal.
//
// State 150 stands him where he is while the ball is on its way; when it
// flies past his facing he turns and jumps after it (motion 479 close to
// the ball, else 424), then walks back. A ball long untouched or slow sends
// him back to his positioning.
#pragma once

#include <cstdint>

struct MatchPlayer;

void keeper_state_147_update(MatchPlayer* keeper);
void keeper_state_150_update(MatchPlayer* keeper);

// The steps (sub_state words) of state 147.
enum class KeeperRushStep : std::uint16_t {
  kGuess = 0,       // starts the guessing move
  kGuessMove = 1,   // turns through it, then walks back
  kRush = 128,      // waits out the reaction, then starts the run
  kRushMove = 129,  // runs and turns with the motion
  kRushLand = 130,  // brakes to the motion's end
  kLateDive = 144,  // stands set while the wait timer runs
};

// The steps of state 150.
enum class KeeperJumpStep : std::uint16_t {
  kSet = 0,           // holds his place for a frame
  kWatch = 1,         // watches the ball, turns and jumps once it passes
  kTurnBack = 2,      // the turn for a ball far from him (motion 424)
  kJumpNear = 0x80,   // the jump for a ball near him (motion 479)
  kHighBall = 0xc0,   // a high-ball save entered with its motion set
};
