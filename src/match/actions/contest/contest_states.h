// The steps (sub-states) of the contest action states, one scoped enum per
// state. Step 0 of each is its entry (kSubEntry of match/core/action_codes.h);
// sub_code gives the sub_state word of a step.
#pragma once

#include <cstdint>

// The steps the match core and the motion code also enter or test live in
// match/core/action_steps.h (included here): ChallengeStep, ContactReactionStep, DownStep, ContactFallStep.
#include "match/core/action_steps.h"

// Action states 15 and 67: the ball hunt.
enum class BallHuntStep : std::uint8_t {
  kHunting = 1,  // set up: hunts the ball
};

// Action state 22: closing down the other side's active player.
enum class CloseDownStep : std::uint8_t {
  kCloseIn = 1,       // closes in on the player
  kHoldPosition = 2,  // holds his position in front of him
  kGoForBall = 3,     // goes for the ball
  kChooseAgain = 4,   // sets the closing down up again
  kRecover = 5,       // recovers his run
};

// Action state 23: cover behind the challenger.
enum class CoverStep : std::uint8_t {
  kRunToCover = 1,  // runs to the cover point
  kHoldCover = 2,   // holds the cover point
  kSprintBack = 3,  // sprints back
  kSettle = 4,      // settles before running on
};
