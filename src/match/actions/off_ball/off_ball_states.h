// The steps (sub-states) of the off-ball action states, one scoped enum per
// state. Step 0 of each is its entry (kSubEntry of match/core/action_codes.h);
// sub_code gives the sub_state word of a step.
#pragma once

#include <cstdint>

// Action state 7: the move to the target point.
enum class MoveToTargetStep : std::uint8_t {
  kMoving = 1,               // running or walking to the target
  kStandWatching = 4,        // standing at the target, watching the ball
  kStandTurning = 5,         // standing, turning toward the watch angle
  kSprinting = 7,            // the sprint
  kSlowingAfterSprint = 8,   // slowing down out of the sprint
  kTurningWhileSlowing = 9,  // turning while slowing down
  kTurnToStop = 10,          // plays the turn-and-stop motion toward the ball
  kStoppingAtTarget = 11,    // stopping at the target
  kStartMove = 12,           // chooses and starts the move again
  kAfterWalkStart = 13,      // the walk's start motion plays out
  kTurningRunStart = 23,     // the run start with a turn
  kTurningOnSpot = 26,       // turning on the spot
  kSideStepIntoRun = 27,     // the side step that becomes a run
  kStartBackOff = 28,        // starts backing off
  kStopBeforeBackOff = 29,   // stops before backing off
  kTrot = 32,                // the trot
  kTrotOther = 33,           // the trot begun from the other foot
  kShuffleWalk = 40,         // the shuffle walk near the target
  kBackTurn = 48,            // the turn of the back-off
  kFinishBackTurn = 49,      // finishing the back-off turn
  kRunningOn = 64,           // running on at pace
  kRecovering = 128,         // recovering from a stumble
};

// Action state 24: easing off.
enum class EaseOffStep : std::uint8_t {
  kJogOut = 1,                // jogs out the stride, then turns or stops
  kTurnToBall = 2,            // slows and turns on the spot toward the ball
  kStopMotion = 3,            // the stop motion from full speed
  kSlowing = 4,               // the slowing motion in play
  kSlowToStand = 5,           // slows down to a stand
  kIntoNet = 6,               // carried on into the net
  kGiveWay = 7,               // gives way to the player who last touched the ball
  kCoastOut = 8,              // coasts out of play until the wait runs out
  kSlowingOutOfPlay = 9,      // the slowing motion out of play
  kStopFacingBall = 16,       // turn-and-stop toward the ball
  kStopFacingAhead = 17,      // turn-and-stop facing ahead
  kStand = 18,                // stands, then hands back
  kTurnToComingBall = 19,     // out of play: turns to the ball's coming place
  kLeanIntoNet = 20,          // leaning into the net, then the walk back
  kFinishThenStand = 32,      // plays the motion out, then stands
  kRunAwayFromBall = 48,      // runs clear of the ball's line
  kBackOffAfterMotion = 64,   // plays the motion out, then the back-off
  kStandAfterStop = 80,       // stands after the stop, turning to the ball
};

// Action state 26: guarding a post at a set piece.
enum class PostGuardStep : std::uint8_t {
  kGuard = 1,         // stands guard at the post
  kBlock = 2,         // blocks the ball's way
  kGuardHighBall = 3, // guards while the ball is in the air
  kWalkIn = 4,        // walks in to the post
  kWaitToBlock = 5,   // waits, then blocks
};

// Action state 69: the escort run beside the active player.
enum class EscortRunStep : std::uint8_t {
  kRun = 1,         // runs beside the player
  kHoldBeside = 2,  // stands beside him with the ball close
};
