// The steps (sub-states) of the receiving action states, one scoped enum per
// state. Step 0 of each is its entry (kSubEntry of match/core/action_codes.h);
// sub_code gives the sub_state word of a step.
#pragma once

#include <cstdint>

// The steps the match core and the motion code also enter or test live in
// match/core/action_steps.h (included here): MeetBallStep, RunToBallStep.
#include "match/core/action_steps.h"

// Action state 11: receiving a pass, a throw-in or a keeper's distribution.
enum class ReceivePassStep : std::uint8_t {
  kFirstAim = 1,          // re-aims along the ball's path, then runs or waits
  kStandAtAim = 2,        // stands or steps to the aim point
  kRunToAim = 3,          // runs to the aim point
  kComeToBall = 4,        // comes to the ball
  kThrowInRun = 16,       // throw-in receiver who runs
  kThrowInWait = 17,      // throw-in receiver who waits
  kThrowInRunIn = 18,     // throw-in receiver running in
  kApproachLine = 20,     // approaches along the ball's line
  kCloseIn = 21,          // closes in on the ball
  kLastSteps = 22,        // the last steps
  kAfterTurnControl = 24,  // after the turn-and-control motion
  kStandAndReceive = 32,  // stands and receives
  kTurnAndRunAlong = 128,  // turns and runs along a ball that passes him
};
