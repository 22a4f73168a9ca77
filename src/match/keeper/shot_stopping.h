// The keeper's reflex save against a shot from distance, his landing and
// his getting up.
//
// keeper_shot_reaction_test decides, in the last frames before a shot
// reaches or passes the keeper, whether he sets himself for a save on the
// spot (state 137, sub-state 0, with the reaction delay in his state timer).
// State 137 waits out the reaction, then chooses one of 29 save kinds from a
// grid of the ball's height and its sideways offset where it meets him
// (row 0 the highest ball, row 22 the ground; column 0 the farthest to his
// side, column 14 straight at him) and plays its save motion. While the
// hands are out at the save point (the motion's contact track) a ball within
// their reach is caught, or parried away from the goal when it is too fast
// or too wide to hold; the body still deflects a ball it meets. A save
// motion ends in the landing (state 132): with the ball he lands and holds
// it (state 129), without it he gets up and goes back to his positioning.
//
// Readings of this build:
//   - the abilities the save reads (reflexes, anticipation, handling,
//     jumping, agility) are the keeper's goalkeeping ability;
//   - keeper_reaction_delay is the grade of that ability in frames (0..5);
//   - a ball met by the hands is caught when it is slower than the keeper's
//     catch limit and he meets it with a save at or near his body (columns
//     6..14 of the grid), else parried; the far dives always parry;
//   - the rush-out and quick-stance branches are not taken (the quick set
//     of his feet, sub-state 32, plays out whatever motion it is given);
//   - the stance ends once he is ready to react (keeper_ready_to_react),
//     which may be before his reaction delay has run out; no keeper has
//     the squad's quick-reaction bit.
//
// The blocks at the body the intercept starts play in state 137 too: the
// high block (339), the block at his feet (340) and the blocks down on the
// run (598, 600) in sub-state 8, the standing, turned and running blocks
// (341, 343, 599) in 48 and 49. The block down onto a low ball chooses a
// save again at its key frame when the ball is long untouched (the running
// block too while it may still choose); the turned block and the kept punch
// choose again when a slow ball will be past him within 11 frames. A save
// chosen inside a block is nearer his body (a least grid column and row)
// and starts eight frames in; its punch and block become the kept 357 and
// 363. Out of the standing blocks he springs at a loose ball in the
// motion's window; out of them and the high block he goes after a loose
// ball once the motion may be broken off. At their ends the blocks on his
// feet go back to his positioning (the turned block first goes on as the
// standing block from 35% of its length), the blocks down on the run play
// on into their follow-up (lying) and land, the block at his feet lands.
// Readings: the running blocks spring unless the ball passes him (the
// turned block's test for a new choice, failed); the new look at the ball
// out of a block in sub-state 8 runs from the spring's window start.
// Late in the standing block he may scramble at a low ball close in front
// of him (the standing tackle, during which the ball is not played at his
// body). The saves straight at him rise and come down by the motion's
// flight frame; all but the turning dive end lying on the ground.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The frames the keeper needs to react: his goalkeeping grade (0..5) at
// the rate.
std::int32_t keeper_reaction_delay(const MatchPlayer* keeper);
// The keeper may choose his save now (see the state's choice step).
bool keeper_ready_to_react(const MatchPlayer* keeper);
// 1 when the keeper was put into state 137.
bool keeper_shot_reaction_test(MatchPlayer* keeper);
// The first frame in which the shot reaches the keeper's line or passes
// him (ScaledFrameTable entries 2 .. 16).
std::int32_t shot_interception_frame(const MatchPlayer* keeper);
void keeper_state_137_update(MatchPlayer* keeper);
void keeper_state_132_update(MatchPlayer* keeper);
// The save kind 0..28 at grid row r (0..22), column c (0..14).
int keeper_save_kind(int row, int column);
// The save motion of a kind for a keeper who reacts in time (not slow).
std::uint16_t keeper_save_motion(int kind);
// The ball is within `reach` (scaled by the keeper's height) of his current
// motion's contact point.
bool keeper_ball_contact_test(const MatchPlayer* keeper, std::int32_t reach);
// The side-step into a save to his side, toward direction d turned a
// quarter turn to the motion's mirror side: he steps that way at a speed
// by his ability while his run already goes about that way (or he is slow),
// else the step is over (the sub-state advances) and he slows.
void keeper_shuffle_step(MatchPlayer* keeper, std::uint16_t d);
// A save motion has ended: the landing without the ball.
void keeper_dive_end(MatchPlayer* keeper);

// The steps of state 137 (sub_state words).
enum class KeeperSaveStep : std::uint16_t {
  kChoose = 0,     // waits out the reaction, then chooses the save
  kDive = 8,       // the saves straight at him (motions 308..315)
  kReach = 16,     // the saves to his side (motions 316..338)
  kShuffle = 17,   // ... side-stepping into it
  kReachOn = 18,   // ... the side-step over
  kReachSoon = 31,    // goes into the save to his side next frame
  kQuickStance = 32,  // a quick set of his feet, then back to positioning
  kKept = 48,      // a block at the body he keeps his feet through
  kKeptOn = 49,    // ... after its first frame
  kWatchBall = 240,  // watches the ball until it comes near, then chooses
};
// The steps of state 132.
enum class KeeperLandingStep : std::uint16_t {
  kWithoutBall = 0,  // down after the save, then the get-up
  kWithBall = 0x40,  // lands holding the ball, then the holding pose
  kGetUp = 0x88,     // gets up, then back to his positioning
};
