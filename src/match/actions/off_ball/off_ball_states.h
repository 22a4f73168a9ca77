// The steps (sub-states) of the off-ball action states, one scoped enum per
// state. Step 0 of each is its entry (kSubEntry of match/core/action_codes.h);
// sub_code gives the sub_state word of a step.
#pragma once

#include <cstdint>

// The steps the match core and the motion code also enter or test live in
// match/core/action_steps.h (included here): EaseOffStep, PostGuardStep.
#include "match/core/action_steps.h"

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

// Action state 69: the escort run beside the active player.
enum class EscortRunStep : std::uint8_t {
  kRun = 1,         // runs beside the player
  kHoldBeside = 2,  // stands beside him with the ball close
};
