// The steps (sub-states) of the on-ball action states, one scoped enum per
// state. Step 0 of each is its entry (kSubEntry of match/core/action_codes.h);
// sub_code gives the sub_state word of a step.
#pragma once

#include <cstdint>

// Action state 0: standing.
enum class StandStep : std::uint8_t {
  kNoBall = 1,      // without the ball: faces it, hands over to the walk
  kOnBall = 2,      // stands over the ball
  kShield = 3,      // shields the ball from an opponent at his back
  kTurnAway = 5,    // turns away from an opponent in front
  kBehindBall = 6,  // walks round behind the ball to face the goal
};

// Action state 1: going for the ball and running with it.
enum class RunWithBallStep : std::uint8_t {
  kGoForBall = 1,           // goes to the ball along its predicted path
  kRunning = 16,            // runs with the ball at his feet
  kFreshRunClear = 18,      // enters the run afresh, clear of the ball
  kFreshRun = 19,           // enters the run afresh
  kOutsideTurn = 20,        // turns the ball with the outside of the foot
  kStopping = 24,           // stops
  kLandingSetUp = 32,       // sets up the run to a high ball's landing point
  kLandingRun = 33,         // the run to the landing point
  kPadWalk = 48,            // a pad player's walk at a stoppage
  kLongPushSetUp = 55,      // sets up the chase of his own long push
  kLongPush = 56,           // chases his own long push
  kStartRun = 64,           // starts the run from standing
  kStartRunFromStand = 72,  // starts the run from standing, on the ball
  kSharpTurn = 128,         // the sharp turn; the run is set up again after it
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

// Action state 3: running with the ball at speed.
enum class RunAtSpeedStep : std::uint8_t {
  kRunOntoBall = 1,  // runs onto a ball he is about to collect
  kStartRun = 2,     // the start of the run
  kRun = 3,          // the run, pushing the ball ahead
};

// Action state 18: the knock-on run.
enum class KnockOnRunStep : std::uint8_t {
  kRun = 1,          // the run motion
  kTurn = 4,         // the turn motion, turning every frame
  kSidestep = 5,     // the sidestep motion
};

// Action state 64: skill moves on the ball.
enum class SkillMoveStep : std::uint8_t {
  kKnockOnTouches = 1,  // the repeated knock-on touches
  kTurn = 2,            // the turn (motion 98)
  kTurnOther = 3,       // the turn (motion 99)
  kLiftedTurn = 4,      // the lifted turn
  kPassOffLift = 5,     // the pass off a lifted ball
  kStopAndPush = 6,     // the stop and push
  kHeldPush = 7,        // the held push
  kCarriedTurn = 8,     // the carried turn
};
