// The keeper meeting the ball close to him, on or near the ground.
//
// State 135 meets the ball with the motion the save test chose: a catch at
// the body, a stooping run, a body block or a punch. It starts the motion
// where its caller asked, lifts him so that the hands meet the ball on the
// key frame, then holds it (129), fumbles it, punches it clear or knocks it
// down, and afterwards walks back or goes after the loose ball. A ball
// touched again before the hands reach it sends him after it instead.
//
// State 158 meets a loose or rolling ball on the ground: he crouches while a
// shot is on its way (motion 926, two to three seconds), turns to a ball to
// his side (679), rises into it (678), or kicks it away where he may not
// use his hands (680, 681); his body plays the ball it meets.
//
// State 159 picks the ball up low at his feet (353, 346, 941) or blocks it
// sliding (979, 980): the motion starts so that its key frame falls on the
// frame the ball arrives, the hands hold or fumble it, a block sends it back
// the way it came or out to the side.
//
// Readings of this build:
//   - the second reaction of a keeper still down is not taken (he springs
//     at the ball, walks back or chases);
//   - a body block leaves the ball knocked down in front of him rather than
//     resting at his feet, and he goes after it;
//   - a ball his hands meet is held unless keeper_fumbles.
#pragma once

#include <cstdint>

struct MatchPlayer;

void keeper_state_135_update(MatchPlayer* keeper);
void keeper_state_158_update(MatchPlayer* keeper);
void keeper_state_159_update(MatchPlayer* keeper);

// The steps (sub_state words) of state 158.
enum class KeeperGroundStep : std::uint16_t {
  kChoose = 0,        // chooses the motion
  kRise = 1,          // rises into the ball (678)
  kCrouch = 4,        // crouches while a shot is on its way (926)
  kTurn = 8,          // turns to a ball to his side (679)
  kKickAway = 0x10,   // kicks it away (681)
  kKickAwayB = 0x20,  // kicks it away (680)
};
// The steps of states 135 and 159.
enum class KeeperMeetStep : std::uint16_t {
  kStart = 0,  // starts the motion
  kReach = 1,  // reaches for the ball up to the key frame (135), up to frame 5 (159)
  kMeet = 2,   // after the contact (135); meets the ball at the key frame (159)
  kDown = 3,   // comes down (159)
  kUp = 4,     // gets up (159)
};
