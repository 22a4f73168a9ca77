// The keeper's side of a penalty: the calls the penalty taker (action state
// 54) makes at the moments of his run-up and kick. Least behaviour so far:
// each is noted and changes nothing; the keeper's penalty code replaces
// them here.
#pragma once

struct MatchPlayer;

// During the run-up, near the ball: the keeper may start his reaction.
void keeper_penalty_react(MatchPlayer* taker);
// At the strike: the keeper's dive.
void keeper_penalty_dive(MatchPlayer* taker);
// The cue of the kick (camera and crowd) at the strike and the release.
void penalty_kick_cue(MatchPlayer* taker);
// Every run-up frame: the ball's turn toward the aim.
void penalty_ball_angle_step(MatchPlayer* taker);
