// The keeper springing at a loose ball, smothering it at an attacker's feet
// and stretching for a ball out of his reach.
//
// keeper_spring_at_ball decides, from a landing or catching motion, whether
// he springs at the ball now: only in play, only in a window of ten frames
// of his current motion, never toward the far side of a post he stands at,
// and never at a ball too near or too far. A spring straight on plays motion
// 630 (state 131, step 0x40), one that turns plays 631 or 632 (step 0x50).
// State 131 also catches a ball on the way (0x60) and turns about with the
// ball in his hands (0x70, 0x71).
//
// State 145 goes down at the ball at an attacker's feet with the chosen
// smother motion: he lifts off, the hands meet the ball from frame 16 (held,
// or parried away when he would spill it), he lands and holds it (129),
// gathers it (133) or gets up; his body plays a ball it meets.
//
// State 156 stretches for a ball out of his reach (motion 650), turning
// toward where it will be; where he may not use his hands he goes over into
// the ground-ball state (158); a shot he can still reach from the stretch
// brings the reflex save; at the end he falls and gets up (state 17).
//
// Readings of this build:
//   - the keeper's watch of a ball he has lost sight of and the rule that
//     he does not spring while an attacker will reach the ball first are
//     not read; the spring is refused only for a fast ball toward his goal;
//   - the body contact with an attacker while he is down (the trip, the
//     hurdle and the foul test) and the turn with the ball away from an
//     attacker are not taken;
//   - the turn about at the edge of his area keeps the ball in his hands
//     without the hands' blend toward a high ball;
//   - a smothered ball is spilled when keeper_must_parry.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool keeper_may_spring(const MatchPlayer* keeper);
// 1 when the keeper was put into state 131 (step 0x40 or 0x50): a is the
// direction the spring starts in, f the first frame of his current motion
// at which it may start (up to f + 10), s the frame the spring motion
// starts at.
bool keeper_spring_at_ball(MatchPlayer* keeper, std::uint16_t a, int f, int s);

// The keeper on the ball, sliding on with it toward the edge of his area
// (its point 32 frames of his run ahead lies behind his goal line, beyond
// the area line or wider than the area): he turns about with it (motion
// 658, state 131 step 0x70); 1 then.
bool keeper_turn_out_of_area(MatchPlayer* keeper);
// With the ball low at his feet and the nearest attacker knocked over
// (460) or close behind him facing his way (within 448): he turns away
// with it (motion 441, state 131 step 0x71, a half turn over the motion);
// 1 then.
bool keeper_turn_from_opponent(MatchPlayer* keeper);

void keeper_state_131_update(MatchPlayer* keeper);
void keeper_state_145_update(MatchPlayer* keeper);
void keeper_state_156_update(MatchPlayer* keeper);

// The steps of state 131 are KeeperSpringStep (keeper_states.h).
// The steps of state 145.
enum class KeeperSmotherStep : std::uint16_t {
  kStart = 0,
  kLiftOff = 1,  // up to frame 9
  kReach = 2,    // up to frame 13
  kMeet = 3,     // the hands meet the ball from frame 16
  kDown = 4,     // lands and holds, gathers or gets up
  kLong = 5,     // the long smother (633)
};
// The steps of state 156.
enum class KeeperStretchStep : std::uint16_t {
  kStart = 0,
  kStretch = 1,     // he may not use his hands
  kTurning = 0x30,  // turns toward where the ball will be
};
