// The steps (sub-states) of the action states that the match core and the
// motion code enter or test as well as their families: one scoped enum per
// state, step 0 of each its entry (kSubEntry of action_codes.h); sub_code
// gives the sub_state word of a step. The families' headers include this
// one and name the steps of their other states themselves.
#pragma once

#include <cstdint>

#include "match/core/action_codes.h"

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

// Action state 16: the short reaction to a body contact.
enum class ContactReactionStep : std::uint8_t {
  kStumbleOn = 16,      // stumbles on, may break off to a chase
  kFall = 17,           // the short fall
  kSpin = 18,           // spun round by the contact
  kStumble = 19,        // stumbles after a block
  kBumpSlowFacing = 20,  // bumped while slow, facing the other figure (motion 380)
  kSidestepTurn = 32,   // side-steps the figure, turning
  kSidestepAway = 34,   // side-steps away from the figure's side-step (motion 44)
  kBumpFromBehind = 37,  // bumped from behind (motion 919)
  kShove = 39,          // shoved
  kBumpClassMotion = 49,  // bumped by a figure in a class 32 or 33 motion (motion 498)
  kSidestep = 50,       // side-steps the figure
  kShoveBack = 51,      // shoved back
  kAvoidPost = 64,      // avoids the goal post
  kBallHit = 65,        // struck by the ball
  kShoulderContest = 68,  // beaten in a shoulder contest
  kLandingStumble = 96,  // stumbles on landing from a jump for the ball (motion 153)
  kGetUpFromJump = 97,  // gets up after the jump
  kBallBreakOff = 98,   // struck by the ball, may break off to a chase
  kBallStruck = 99,     // struck by the ball, plays it out
  kHitByBallStanding = 112,  // hit by a fast ball while slow or turned (motion 265)
  kHitByBallRunning = 113,   // hit by a fast ball while running at it (motion 264)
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
  kAfterFallMotion = 64,  // plays out the getting up after motion 678
};

// Action state 20: the stagger or fall after a heavy contact.
enum class ContactFallStep : std::uint8_t {
  kMissedTackle = 1,      // plays out the missed tackle, then the fall ends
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

// Action state 3: running with the ball at speed.
enum class RunAtSpeedStep : std::uint8_t {
  kRunOntoBall = 1,  // runs onto a ball he is about to collect
  kStartRun = 2,     // the start of the run
  kRun = 3,          // the run, pushing the ball ahead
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

// Action state 14: one ball-meeting motion.
enum class MeetBallStep : std::uint8_t {
  kRunningTouch = 8,      // first touch on the run (touch at the key frame)
  kDeflectingTouch = 16,  // the deflecting first touch
  kPadTurnedTouch = 17,   // the first touch turned by the pad
  kCushionedTouch = 18,   // the cushioned first touch
  kHighBallTouch = 19,    // the first touch of a high or dropping ball
  kFixedLiftTouch = 20,   // the first touch with a fixed lift
  kSoftTouch = 21,        // the soft first touch
  kFollowBall = 32,       // follows the ball's direction while the motion plays
  kFollowBallOther = 33,  // the same, second kind
  kTurnTouch = 48,        // the turn touch with motion 802
  kStopOnBall = 64,       // stops on the ball and takes possession
  kReceiveStop = 112,     // the receive stop
  kGroundControl = 128,   // ground control on the run
  kRunOnPush = 129,       // the run-on push
  kLetBallRun = 130,      // lets the ball run
  kDashRunOn = 131,       // dash run-on without a touch
  kTurningFinish = 132,   // the turning finish
  kFeintTouch = 144,      // the feint touch at the stored touch frame
  kTurningControl = 160,  // the turning control past the body
  kAerialControl = 176,   // control of a ball arriving through the air
  kKnockOn = 192,         // the knock-on after a challenge
};

// Action state 27: running to meet the ball.
enum class RunToBallStep : std::uint8_t {
  kFirstApproach = 1,  // first approach toward a fresh meeting point
  kMainRun = 2,        // the main run, re-targeted every frame
  kLastSteps = 3,      // the last steps to a fixed point
  kMainRunRetimed = 8,  // the main run, re-timed
  kBeside = 32,        // running onto a ball that comes across, beside its path
  kAfter = 40,         // running after a ball level with him or moving away
  kOutOfShotsWay = 48,  // following up a shot: out of its way
  kRebound = 49,       // following up a shot: the rebound
  kMoveUp = 64,        // moving up after a shot or out of a kick's line
  kWaiting = 96,       // at the meeting point, waiting for the ball
  kClose = 98,         // the last touches close to the ball
  kSidestep = 160,     // the sidestep motion
};

// Action states 5 and 6: the kick run.
enum class KickRunStep : std::uint8_t {
  kRun = 1,            // runs onto the ball
  kFollowStart = 128,  // the follow-through begins
  kFollowCapped = 129,  // the follow-through at capped speed
  kFollowRun = 130,    // runs on after the follow-through
  kReturnRun = 144,    // runs to the return point of a pass-and-go
};

// Action state 4: the gauge kick.
enum class GaugeKickStep : std::uint8_t {
  kSetUp = 1,             // sets the kick up
  kRunUp = 2,             // the run-up while the gauge rises
  kTurnKick = 18,         // the turning kick
  kChainedRun = 32,       // the chained run after the kick plays out
  kStraightKick = 34,     // the straight kick (motion 240)
  kStraightKickDrawnPower = 37,  // the straight kick with a drawn power (motion 245)
  kRunningVolley = 39,    // the running volley
};

// Action states 10 and 65: the first-time kick.
enum class FirstTimeKickStep : std::uint8_t {
  kRunToBall = 1,    // runs to the ball, counting the frames it comes
  kKickMotion = 2,   // the first of the kick motions (2..7, 17, 18): the long kick
  kTurningKick = 3,  // a turning kick
  kAheadKick = 4,    // a kick of a ball ahead
  kFootKick = 5,     // a kick with the foot the ball comes to
  kDelayedKick = 6,  // a delayed meeting motion
  kLowKick = 7,      // the low kick motion
  kChaseSetUp = 16,  // sets the run up after a failed touch
  kLongMeeting = 17,   // a long or by-ability meeting motion
  kLowClearance = 18,  // the low clearance
  kTurnSetUp = 19,     // sets the run up after a turn
};

// Action state 34: the first-time shot at a high ball.
enum class AirShotStep : std::uint8_t {
  kRunAndJump = 1,      // the run and jump to the ball
  kDescent = 2,         // the descent
  kOnGround = 3,        // on the ground: the landing reaction
  kRecoveryTurn = 128,  // the recovery turn
};

// Action state 253: the walk to a player's restart place.
enum class WalkToRestartStep : std::uint8_t {
  kBackFromNet = 20,    // walks back onto the pitch after the net
  kBackOntoPitch = 30,  // walks back onto the pitch from beyond a line
};

// Action state 70: a player gone down after a fall.
enum class PlayerDownStep : std::uint8_t {
  kFallPlaysOut = 1,  // play is stopped: the fall plays out
  kGetUp = 2,         // gets up
  kWalkAway = 3,      // walks away from the incident while play is stopped
  kTreatment = 5,     // treated beside the pitch
  kRuledOut = 7,      // treated, and out of the match
  kReady = 8,         // treated, and back into play
  kLyingInjured = 12, // lying injured, waiting for the stoppage
  kTurnStops = 15,    // the turn away on the feet comes to its stop
};
