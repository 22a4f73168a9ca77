// The steps (sub-states) of the contest action states, one scoped enum per
// state. Step 0 of each is its entry (kSubEntry of match/core/action_codes.h);
// sub_code gives the sub_state word of a step.
#pragma once

#include <cstdint>

// Action state 12: challenging for the ball.
enum class ChallengeStep : std::uint8_t {
  kSlide = 1,                 // the sliding challenge
  kCloseDown = 8,             // closing down before the challenge
  kContactMotion = 10,        // the challenge motion toward contact
  kContactFromBehind = 11,    // the same, begun from behind the carrier
  kWait = 17,                 // waits after closing down
  kBlock = 18,                // the block
  kBlockTurn = 32,            // turns out of the block
  kPokeAtKey = 36,            // pokes at the ball at the motion's key frame
  kReachingBlock = 40,        // the reaching block
  kStopAndWait = 48,          // stops and waits, turning on the spot
  kStopAndWaitTurned = 49,    // waits on, turned
  kSlideLike = 64,            // a slide-like lunge
  kPlayOutFromBehind = 80,    // plays the motion out after a challenge from behind
  kLunge = 96,                // the lunge
  kBlockArriving = 144,       // blocks an arriving ball, standing
  kBlockArrivingLate = 160,   // blocks an arriving ball on the move
  kTurnAfterBlock = 198,      // turns after the block to the ball
  kUnderPressure = 199,       // holds off the carrier under pressure
  kChaseHandOff = 201,        // hands the chase off
  kUnderPressureClosing = 202,  // the same, begun from closing down
  kTurnMotion = 203,          // the turn motions (203..205)
  kPokeOrSlide = 206,         // chooses a poke or a slide
  kMotionSteps = 207,         // steps through the challenge motion
  kMotionStepsOther = 208,    // the same, from the other foot
  kHoldOff = 224,             // holds off
};

// Action states 15 and 67: the ball hunt.
enum class BallHuntStep : std::uint8_t {
  kHunting = 1,  // set up: hunts the ball
};

// Action state 16: the short reaction to a body contact.
enum class ContactReactionStep : std::uint8_t {
  kStumbleOn = 16,      // stumbles on, may break off to a chase
  kFall = 17,           // the short fall
  kSpin = 18,           // spun round by the contact
  kStumble = 19,        // stumbles after a block
  kSidestepTurn = 32,   // side-steps the figure, turning
  kShove = 39,          // shoved
  kSidestep = 50,       // side-steps the figure
  kShoveBack = 51,      // shoved back
  kAvoidPost = 64,      // avoids the goal post
  kBallHit = 65,        // struck by the ball
  kShoulderContest = 68,  // beaten in a shoulder contest
  kGetUpFromJump = 97,  // gets up after the jump
  kBallBreakOff = 98,   // struck by the ball, may break off to a chase
  kBallStruck = 99,     // struck by the ball, plays it out
};

// Action state 17: down on the ground and getting up.
enum class DownStep : std::uint8_t {
  kGetUp = 5,             // the getting-up motion
  kWaitToGetUp = 10,      // lies until the wait runs out
  kGetUpOther = 11,       // the getting-up motion of the other kind
  kChainRecovery = 13,    // the recovery chained to the fall
  kChainRecoveryTurning = 14,  // the same, turning to the wanted direction
  kAfterSlide = 35,       // gets up after a slide
  kSlideOn = 36,          // slides on at half rate
};

// Action state 20: the stagger or fall after a heavy contact.
enum class ContactFallStep : std::uint8_t {
  kStartTrip = 16,        // starts the trip
  kTrip = 17,             // the trip
  kStumble = 32,          // the stumble
  kStagger = 33,          // the stagger, then down
  kKnockedFromBehind = 48,  // knocked over from behind
  kFlattened = 49,        // flattened (no contact with the ball)
  kKnockedDown = 51,      // knocked down
  kKnock = 52,            // the knock
  kFallLeft = 53,         // falls to one side
  kFallRight = 54,        // falls to the other side
  kTumbleOn = 56,         // tumbles on, then runs with the ball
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
