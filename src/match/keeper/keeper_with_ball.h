// The ball in the keeper's hands: holding it (129), carrying it inside his
// area (149), the holding pose (151), the throw to a team-mate (146) and the
// kick out of the hands (148).
//
// A caught ball settles in 129: he turns to face up the pitch and counts
// the frames he holds it. A computer keeper releases it once his hold limit
// has run out (half a second from the second period on while his side is
// not ahead, else four or six seconds by his decisiveness), throwing to a
// free team-mate by his side's short-play chance and kicking otherwise; a
// pad keeper releases it with his buttons or is made to kick after four
// seconds. Before the release the keeper may walk with the ball (149) or
// stand in the holding pose (151); both hand back to 129 or go on to the
// release they were told of through the return state.
//
// Readings of this build: the keeper's decisiveness and kicking read his
// goalkeeping ability; his kick style reads 0 (the plain kicks 998 and 999);
// the side he kicks and throws with is his foot bit; the per-frame tail of
// the save states has no part here yet.
#pragma once

#include <cstdint>

struct MatchPlayer;

void keeper_state_129_update(MatchPlayer* keeper);
void keeper_state_146_update(MatchPlayer* keeper);
void keeper_state_148_update(MatchPlayer* keeper);
void keeper_state_149_update(MatchPlayer* keeper);
void keeper_state_151_update(MatchPlayer* keeper);

// The team-mate a throw goes to (0 none): the freest of those 2560..8704
// away up the pitch with no opponent on the line to him (for a pad keeper
// holding a direction, the one nearest that direction). Writes the
// keeper's throw lead.
std::uint8_t choose_throw_receiver(MatchPlayer* keeper);
// Puts the ball down at his feet and plays on as a field player.
void keeper_drop_ball(MatchPlayer* keeper);
// The throw tells the opponents who man-mark its receiver to think again;
// the marking jobs above the keeper install the call that does it (none
// installed: nobody is told).
using ThrowReceiverMarkersCall = void (*)(std::uint8_t receiver);
void set_throw_receiver_markers_call(ThrowReceiverMarkersCall call);
// The direction of a clearance while a player lies injured: his facing
// when he does not face up the pitch, else 22.5..56.25 degrees off the
// line up the pitch, toward the near touch line when he stands wide.
std::uint16_t touch_kick_direction(const MatchPlayer* keeper);
// The direction his side attacks (0 for side 0, 0x8000 for side 1).
std::uint16_t guard_angle(const MatchPlayer* keeper);

// The steps (sub_state words) of the states with the ball.
enum class KeeperHoldingStep : std::uint16_t {
  kSettle = 0,
  kTurn = 1,
  kFaceUpfield = 2,
  kTurnWithBall = 16,       // motion 981
  kTurnWithBallStep = 17,   // motion 307
  kAfterDrop = 128,
  kStoppage = 144,
  kOffsideFreeKick = 145,
};
enum class KeeperCarryStep : std::uint16_t {
  kStart = 0,
  kStand = 8,
  kForward = 0x10,
  kForwardStop = 0x11,
  kBackward = 0x20,
  kBackwardStop = 0x21,
  kSideStep = 0x30,
  kSideStepStop = 0x31,
};
enum class KeeperPoseStep : std::uint16_t {
  kStart = 0,
  kPose = 1,
};
enum class KeeperThrowStep : std::uint16_t {
  kChoose = 0,
  kRelease = 1,
};
enum class KeeperKickStep : std::uint16_t {
  kChoose = 0,
  kDeepStyled = 0x10,   // motion 641
  kDeep = 0x20,         // motion 999 (641 after the switch)
  kStyled = 0x80,       // motion 642
  kPlain = 0x91,        // motion 998
};
