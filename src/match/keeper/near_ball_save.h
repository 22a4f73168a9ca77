// The keeper's near-ball save test: whether a ball that will come close to
// him inside his penalty area needs a save now, and which.
//
// It runs every frame from the reaction check while he guards his goal.
// The ball's predicted point a look-ahead from now (12 frames at 60 Hz)
// must lie within 768 of him; the point where it crosses his line (or
// that point itself) must lie inside his area. Then a row of gates, in
// order, on his reaction allowance, his run, a team-mate nearer the ball,
// his reach and the ball's bearing, and a choice by the crossing height:
//   low     a sideways dive (138, or the low dive 143 for a far point and a
//           fast ball) or the late gather (135), or a step aside for a
//           team-mate at an offside free kick (state 24)
//   middle  the sideways dive, a body trap or punch, a gather or a stoop
//           (135)
//   high    the dive at the crossing (138, 142, 150), a gather or a stoop
//           (135), a pick-up or sliding block (159), a punch (135)
// Everything the save state needs stays in his record: the motion, its
// start frame and mirror, the dive side and point, the reaction delay.
//
// Readings of this build:
//   - the keeper's settle countdown has no writer yet and reads as run out;
//   - his chance byte has no writer yet and reads as 0 percent;
//   - the watch mode is his shot alert of the frame;
//   - the reaction allowance of a gather is checked once its motion is
//     chosen, since it depends on that motion.
#pragma once

struct MatchPlayer;

// 1 when the keeper was put into a save state this frame.
bool keeper_near_ball_save_test(MatchPlayer* keeper);
