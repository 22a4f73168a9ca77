// The steps (sub-states) of the on-ball action states, one scoped enum per
// state. Step 0 of each is its entry (kSubEntry of match/core/action_codes.h);
// sub_code gives the sub_state word of a step.
#pragma once

#include <cstdint>

// The steps the match core and the motion code also enter or test live in
// match/core/action_steps.h (included here): RunWithBallStep, RunAtSpeedStep, SkillMoveStep.
#include "match/core/action_steps.h"

// Action state 0: standing.
enum class StandStep : std::uint8_t {
  kNoBall = 1,      // without the ball: faces it, hands over to the walk
  kOnBall = 2,      // stands over the ball
  kShield = 3,      // shields the ball from an opponent at his back
  kTurnAway = 5,    // turns away from an opponent in front
  kBehindBall = 6,  // walks round behind the ball to face the goal
};

// Action state 2: touches on the ball.
enum class TouchStep : std::uint8_t {
  kEarlyChoiceTouch = 88,     // the touch that may hand over to an on-ball action early
  kTurnTouch = 136,           // the turning touch (motion 63)
  kTurnTouchOther = 152,      // the turning touch (motion 67)
  kPlayBack = 208,            // the play-back touch (motion 744)
  kSmallTurnControl = 210,    // the controlling first touch, a small turn
  kLargeTurnControl = 211,    // the controlling first touch, a large turn (780, 781)
  kAboutTurnControl = 212,    // the controlling first touch, the other large turns
  kPlayBackOther = 213,       // the play-back touch (motion 745)
};

// Action state 18: the knock-on run.
enum class KnockOnRunStep : std::uint8_t {
  kRun = 1,          // the run motion
  kTurn = 4,         // the turn motion, turning every frame
  kSidestep = 5,     // the sidestep motion
};
