// The keeper's saves at the body, without a sideways dive.
//
// State 136 catches a ball at the body on the run (motion 352, or 351 for a
// ball from the side): he turns into the catch over its first frames, the
// hands hold a ball they meet between frames 10 and 33, he stands a moment
// with it and goes on to the holding pose (129). A ball he missed is chased
// once the catch is over, else he walks back to his place.
//
// States 140 and 154 block, catch or punch a ball at the body, or tip a
// ball near the bar over it or round the post (608, 609). The set-up waits
// out his reaction, chooses the motion, aims its contact point (frame 18) at
// the dive point and gives up when that point is out of his reach; the
// hands meet the ball at the motion's key frame; he comes down, slides out
// and holds the ball (129), chases the loose ball or walks back.
//
// State 144 stops the ball (610 chooses 611, 617 or 376) or catches it on
// the run (612, 437): the same aim of the contact point, a punch on the way
// whenever the hands meet the ball between frames 18 and 26, then the
// landing and the chase of the loose ball.
//
// Readings of this build:
//   - the jumping, agility and reflexes the states read are the keeper's
//     goalkeeping ability, as in the dives;
//   - a ball his hands meet is held unless keeper_fumbles; a fumbled ball
//     is knocked down in front of him;
//   - a motion whose record names no key frame meets the ball on frame 18,
//     the frame its run is aimed at;
//   - the keeper never stays down with the ball to waste time, and the turn
//     into a run-through block (603) is not taken.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Whether the keeper catches a loose ball on the run at his body: a ball
// low, slow enough and inside his area that runs along his way, which no
// team-mate or attacker will reach first and whose point 12 frames on he
// can reach with the catch's hands at a run he can make. Then he is put
// into state 136 with the catch (352, or 351 for a ball from the side) and
// the run toward it: 1. Called by the keeper's second reaction while he is
// in a save or landing motion.
bool keeper_catch_on_the_run(MatchPlayer* keeper);
void keeper_state_136_update(MatchPlayer* keeper);
// States 140 and 154.
void keeper_state_140_update(MatchPlayer* keeper);
void keeper_state_144_update(MatchPlayer* keeper);

// The steps (sub_state words) of states 140, 144 and 154.
enum class KeeperBlockStep : std::uint16_t {
  kSetUp = 0,    // waits out the reaction, chooses the motion and aims it
  kReach = 1,    // turns into the save up to its take-off frame (144)
  kMeet = 2,     // the hands meet the ball at the key frame
  kLanding = 3,  // comes down
  kSlide = 4,    // slides out to the motion's end
};
// The steps of state 136.
enum class KeeperCatchStep : std::uint16_t {
  kStart = 0,  // starts the catch motion
  kTurn = 1,   // turns into the catch up to frame 11
  kReach = 2,  // up to frame 21
  kHold = 3,   // stands with the ball, then the holding pose
};
