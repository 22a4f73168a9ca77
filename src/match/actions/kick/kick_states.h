// Action states 5 and 6: a field player kicking a moving ball. He runs onto
// it, plays one of the kick motions, releases the ball at the motion's
// contact frame, sends the others after it a few frames later and then
// returns to play or, after a pass-and-go, runs on for the return ball.
#pragma once

#include <cstdint>

// The steps the match core and the motion code also enter or test live in
// match/core/action_steps.h (included here): KickRunStep, GaugeKickStep, FirstTimeKickStep, AirShotStep.
#include "match/core/action_steps.h"

struct MatchPlayer;

// One frame of state 5 or 6.
void kick_state_handler(MatchPlayer* player);
// The kick kind, aim and receiver at the start of the run.
void init_kick_kind(MatchPlayer* player);
// A person's presses during the kick turn it into a pass-and-go (kind 11),
// or a team-mate's call from the receiving state into a one-two (kind 2).
void update_kick_kind_from_presses(MatchPlayer* player);
// While the gauge button is held the kick distance and the power gauge
// grow; true while they still grow, false once full or when not held.
bool build_kick_gauge(MatchPlayer* player);

// The steps (sub-states) of the kicking action states, one scoped enum per
// state or per group of states sharing one handler. Step 0 of each is its
// entry (kSubEntry of match/core/action_codes.h); sub_code gives the
// sub_state word of a step.

// Action state 8: the first-time pass.
enum class FirstTimePassStep : std::uint8_t {
  kRunToBall = 1,       // runs to the ball while the gauge charges
  kBallInReach = 2,     // the ball is about to be reachable: chooses the receiver
  kLongKick = 3,        // the long kick motion
  kTurningKick = 4,     // the turning kick of a wide ball
  kTimedKick = 5,       // the timed kick
  kNearKick = 6,        // the kick of a near ball
  kFootMotion = 7,      // the foot motion of a ball from the side or ahead
  kSetUpAgain = 8,      // sets the kick request up again
  kFramesKick = 9,      // the kick found by the frame search
  kFramesKickOther = 10,  // the other kick of the frame search, or by ability
  kChaseOnly = 11,      // only chases
};

// Action state 9: the first-time kick at an arriving ball.
enum class FirstTimeStrikeStep : std::uint8_t {
  kRunAtBall = 1,        // runs at the ball
  kBallInReach = 2,      // the ball can be reached: chooses the kick
  kMeetingMotion = 3,    // the straight or turning meeting motion
  kLongKick = 4,         // the long kick
  kFromBehind = 5,       // foot motions for a ball from behind
  kCloseTimed = 8,       // the close timed kick
  kMidTimed = 9,         // the mid-range timed kick
  kRunOn = 10,           // a run-on motion played out
  kDelayedMeeting = 11,  // the delayed meeting motion
  kTurningKick = 12,     // the first result of the turning kick search
  kTurningKickOther = 13,  // the second result of the turning kick search
};

// Action states 13, 55 and 68: a first-time play on the arriving ball.
enum class FirstTimePlayStep : std::uint8_t {
  kFlick = 2,              // the first-touch flick down the line
  kSideVolley = 3,         // the side volley or a shot in front of goal
  kWait = 5,               // waits, counting the fourth state byte down
  kHighReachingTouch = 7,  // the high reaching touch turned away
  kBallPointVolley = 8,    // the ball-point volley
  kReachingTouch = 12,     // the reaching touch
  kTurningTouch = 16,      // the turning touch
  kTurnAfterPlay = 17,     // turns after the play
  kFollowTurn = 18,        // the follow turn toward the ball
  kFollowTurnOther = 19,   // the follow turn, other side
  kPoke = 20,              // the poke at the holder's ball
  kSlide = 21,             // the sliding challenge on the holder
  kRunOntoTarget = 129,    // runs onto the kept target point
};

// Action states 30, 31, 32, 33 and 66: the volleys and the diving header.
enum class SideVolleyStep : std::uint8_t {
  kPlayOut = 1,  // after the strike: the motion plays out
};
enum class ScissorVolleyStep : std::uint8_t {
  kAfterStrike = 1,  // after the strike, turning in the air
  kLanding = 2,      // the landing
};
enum class OverheadKickStep : std::uint8_t {
  kInAir = 1,    // up in the air, the strike
  kFalling = 2,  // falling back
  kLanded = 3,   // on the ground
};
enum class DivingHeaderStep : std::uint8_t {
  kFlight = 1,    // the dive after the header
  kOnGround = 2,  // on the ground, then getting up
};
enum class StoopingVolleyStep : std::uint8_t {
  kAfterStrike = 1,  // after the strike
  kPlayOut = 2,      // the motion plays out
};

// Action state 42: waiting for the ball and playing it first time into space.
enum class WaitFirstTimeStep : std::uint8_t {
  kWaiting = 1,      // waits, testing a reception each frame
  kTouch = 2,        // the touch motion
  kAfterTouch = 3,   // after the touch: the motion plays out
  kWaitAgain = 8,    // waits, set up again
};

// Action state 54: the penalty taker.
enum class PenaltyKickStep : std::uint8_t {
  kAim = 1,              // aims; the kick press fixes the aim
  kKickMotion = 2,       // the kick motion; the strike at the contact frame
  kTakeBallOn = 5,       // after the kick in open play: takes the ball on
  kRunUp = 6,            // the run-up
  kReactionFirst = 16,   // the first of the reaction phases (16..22)
  kReactionPlayOut = 18,  // the reaction plays out
  kTakerHeld = 19,       // the taker held at the motion's break frame
  kKeeperHeld = 20,      // the keeper held at the motion's break frame
  kReactionLast = 22,    // the last of the reaction phases
};
