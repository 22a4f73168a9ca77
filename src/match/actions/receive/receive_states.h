// The steps (sub-states) of the receiving action states, one scoped enum per
// state. Step 0 of each is its entry (kSubEntry of match/core/action_codes.h);
// sub_code gives the sub_state word of a step.
#pragma once

#include <cstdint>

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
