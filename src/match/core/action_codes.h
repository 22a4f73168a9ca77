// The codes of the match by name: every action state a figure can be in and
// every state word of the ball. One code, one name. The dispatch table of the
// action states (actions/shared/action_states.cpp) gives each code its
// handler, its family and a line of what it does; the codes not named here
// have no behaviour.
#pragma once

#include <cstdint>
#include <type_traits>

// The action state of a MatchPlayer (its action_state byte).
enum ActionStateCode : std::uint8_t {
  kActStand = 0,  // standing; faces the ball, hands over to the walk or a ball action
  kActRunWithBall = 1,  // goes for the ball and runs with it; landing-point runs and stoppage walks
  kActTouch = 2,  // touches on the ball and the controlling first touch
  kActRunAtSpeed = 3,  // running with the ball at speed
  kActGaugeKick = 4,  // the kick built up with the power gauge
  kActKickRun = 5,  // kicking a moving ball: run, kick motion, follow-through
  kActKickRunOther = 6,  // the second code of the kick run (one handler serves both)
  kActMoveToTarget = 7,  // the off-ball move to the target point
  kActFirstTimePass = 8,  // the first-time pass
  kActFirstTimeStrike = 9,  // the first-time kick at an arriving ball (shot, lofted pass, cross)
  kActFirstTimeKick = 10,  // the first-time kick or clearance
  kActReceivePass = 11,  // receiving a pass, a throw-in or a keeper's distribution
  kActChallenge = 12,  // challenges for the ball
  kActFirstTimePlay = 13,  // a first-time play on the arriving ball
  kActMeetBall = 14,  // one ball-meeting motion and the running first touch
  kActBallHunt = 15,  // the ball hunt
  kActContactReaction = 16,  // the short reaction to a body contact
  kActDown = 17,  // down on the ground and getting up
  kActKnockOnRun = 18,  // the knock-on run
  kActContactFall = 20,  // the stagger or fall after a heavy contact
  kActRunInAfterKick = 21,  // running in after a set-piece kick
  kActCloseDown = 22,  // closing down the other side's active player
  kActCover = 23,  // cover behind the challenger
  kActEaseOff = 24,  // easing off: lets go, stands, turns to the ball
  kActPostGuard = 26,  // guarding a post at a set piece
  kActRunToBall = 27,  // running to meet the ball
  kActRunToCorner = 29,  // the run toward the corner of the goal line
  kActSideVolley = 30,  // the side volley
  kActScissorVolley = 31,  // the scissor volley
  kActOverheadKick = 32,  // the overhead kick
  kActDivingHeader = 33,  // the diving header
  kActAirShot = 34,  // the first-time shot at a high ball
  kActJumpPlay = 36,  // going up for a high ball, played along a direction
  kActJumpClear = 37,  // going up for a high ball as a clearance
  kActVolley = 38,  // a volleyed pass or kick
  kActVolleyShot = 39,  // a volleyed shot at goal
  kActVolleyClear = 40,  // a volleyed clearance
  kActRunningVolley = 41,  // the running volley
  kActWaitFirstTime = 42,  // waiting for the ball and playing it first time into space
  kActKickOffWait = 43,  // waiting for the kick-off
  kActThrowIn = 44,  // the throw-in taker
  kActGoalKick = 45,  // the goal-kick taker
  kActEndOfPeriod = 46,  // the end-of-period walk-off and scenes (slot 2)
  kActCorner = 47,  // the corner taker
  kActFreeKick = 48,  // the free-kick taker
  kActPenaltyBystander = 49,  // a bystander at a penalty
  kActSceneSlot50 = 50,  // scene behaviour (slot 3)
  kActScripted = 51,  // scripted scene motion (slot 5)
  kActWall = 53,  // standing in the defensive wall
  kActPenaltyKick = 54,  // the penalty taker
  kActFirstTimePlayLate = 55,  // a first-time play begun after the opposing marker
  kActSkillMove = 64,  // skill moves on the ball
  kActFirstTimeTakeOver = 65,  // the first-time kick of a player taking the ball over
  kActStoopingVolley = 66,  // the stooping volley
  kActBallHuntJoined = 67,  // the ball hunt of a second hunter
  kActFirstTimeRunningPlay = 68,  // a first-time play from the running-volley entry
  kActEscortRun = 69,  // the escort run beside the active player
  kActPlayerDown = 70,  // a player gone down after a fall (slot 6)
  kActStoppage = 71,  // the stoppage behaviour (slot 7)
  kActSceneRunWithBall = 72,  // running with the ball in a scene (slot 4)
  kActLinedUp = 73,  // lined up in a scene (slot 0)
  kActSceneWait = 74,  // waiting or celebrating in a scene (slot 1)
  kActSceneIdle = 75,  // a scene state no handler moves (slot 10)
  kActRefereeRestart = 76,  // the taker of the referee's restart
  kActInjuryHelper = 77,  // helper at an injury scene (slot 11)
  kActInjuryAttendant = 78,  // attendant at an injury scene (slot 13)
  kActOffsideFlagScene = 81,  // offside-flag scene player (slot 8)
  kActInjured = 82,  // the sequence of a player just injured
  kActStandStill = 83,  // standing still
  kActStandOff = 84,  // standing off during a stand-off
  kActKeeperHolding = 129,  // ball held in the hands: settle, turn, choose throw or kick
  kActKeeperPosition = 130,  // positioning in front of the goal
  kActKeeperSpring = 131,  // spring at a loose ball from a landing
  kActKeeperLanding = 132,  // landing after a dive
  kActKeeperGather = 133,  // gather a ball at the feet
  kActKeeperSet = 134,  // set and ready
  kActKeeperMeet = 135,  // meet the ball with a gather, stoop or punch
  kActKeeperCatch = 136,  // catch the ball at the body
  kActKeeperStance = 137,  // shot-stopping stance and reaction save
  kActKeeperCrossDive = 138,  // sideways dive toward the crossing point
  kActKeeper139 = 139,  // keeper code without a handler
  kActKeeperBodySave = 140,  // save at the body
  kActKeeperDiveMiddle = 141,  // dive at middle height
  kActKeeperDiveHigh = 142,  // high dive
  kActKeeperDiveLow = 143,  // low dive
  kActKeeperBodySaveOther = 144,  // save at the body (second form)
  kActKeeperSmother = 145,  // run out and smother at an attacker's feet
  kActKeeperThrow = 146,  // throw or roll the ball to a team-mate
  kActKeeperRush = 147,  // rush out toward the ball
  kActKeeperKickOut = 148,  // kick the ball out of the hands
  kActKeeperCarry = 149,  // carry the ball in the hands before release
  kActKeeperJump = 150,  // jump, tip or turn back a high ball
  kActKeeperHoldPose = 151,  // holding pose, then the return state
  kActKeeper152 = 152,  // keeper code without a handler
  kActKeeperWalkToTarget = 153,  // walk to the target point and stop there
  kActKeeperBodySaveLate = 154,  // save at the body (served with 140)
  kActKeeper155 = 155,  // keeper code without a handler
  kActKeeperStretch = 156,  // stretch for a ball out of reach
  kActKeeperComeOut = 157,  // come off the line toward the ball
  kActKeeperGroundBall = 158,  // meet a loose or rolling ball on the ground
  kActKeeperLowPickUp = 159,  // low pick-up or block at the feet
  kActRefereeWalkToRestart = 224,  // the referee walks to his restart place
  kActSceneSlot225 = 225,  // scene behaviour (slot 9)
  kActRestartScene = 226,  // the restart scene at throw-ins, corners and goal kicks (slot 12)
  kActGaugeShot = 251,  // the gauge kick's shot that needs no gauge
  kActWalkToRestart = 253,  // the walk to a player's restart place
  kActParked = 255,  // parked out of play (a drill, an excluded player)
};

// The first and last codes of the goalkeeper family.
inline constexpr std::uint8_t kActFirstKeeperCode = kActKeeperHolding;
inline constexpr std::uint8_t kActLastKeeperCode = kActKeeperLowPickUp;
// Codes from here up belong to the keepers and the set pieces and scenes,
// never to a field player in open play.
inline constexpr std::uint8_t kActSpecialCodes = 128;

// The sub-state (sub_state word) of an action state is the step its handler
// is at. Step 0 of every state is its entry: the handler sets the state up
// there. The other steps are named per state, as a scoped enum in the
// family's own header; sub_code gives the word of such a name.
inline constexpr std::uint16_t kSubEntry = 0;
template <class Step>
  requires std::is_enum_v<Step>
constexpr std::uint16_t sub_code(Step step) {
  return static_cast<std::uint16_t>(step);
}

// The state word of the ball (set only through set_ball_state): what the
// last thing done to it was.
enum BallStateCode : std::uint16_t {
  kBallControlled = 0,     // held or controlled; a kick with the touch flag
  kBallSetPieceKick = 1,   // kicked by a free-kick, corner or goal-kick taker, or a keeper's distribution
  kBallPassed = 2,         // a pass
  kBallPassedIntoBox = 3,  // a pass into the box, a first-time ball played on
  kBallShot = 4,           // a shot, or a free kick struck at goal
  kBallTouched = 5,        // a player's touch of a loose ball, a dribble touch
  kBallThrownIn = 6,       // thrown in
  kBallGoalKick = 7,       // a goal kick or a keeper's kick; scripted scenes
  kBallCleared = 8,        // a first-time clearance
  kBallStruckFirstTime = 9,  // a first-time strike (the penalty's kick too)
  kBallShotOnRun = 10,     // a shot from the shooting states
  kBallDeflected = 11,     // deflected off a player or keeper, a rebound, a miscontrol
  kBallKickedOff = 12,     // kicked off
  kBallOutOfPlay = 13,     // out of play or over the goal line
  kBallBodyContact = 14,   // struck a body in a contact
  kBallPokedAway = 15,     // poked away by a tackle or a dribble
  kBallWalkedToSpot = 16,  // carried to a restart spot
};
