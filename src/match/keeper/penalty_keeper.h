// The keeper's side of a penalty: the calls the penalty taker (action state
// 54) makes at the moments of his run-up and kick.
//   keeper_penalty_stance  the opposing keeper's stance while the taker
//                          runs up: from his set motion into the crouch
//                          (motion 1000, sub-state 17 of state 54), or his
//                          ready motion moved on to its early exit
//                          (sub-state 22)
//   choose_penalty_dive    at the strike, the opposing keeper's guess and
//                          his dive, run or stand against the kick's aim
// Least behaviour so far: the kick's cue and the ball's turn toward the aim
// are noted and change nothing.
#pragma once

struct MatchPlayer;

void keeper_penalty_stance(MatchPlayer* taker);
void choose_penalty_dive(MatchPlayer* taker);
// The cue of the kick (camera and crowd) at the strike and the release.
void penalty_kick_cue(MatchPlayer* taker);
// Every run-up frame: the ball's turn toward the aim.
void penalty_ball_angle_step(MatchPlayer* taker);
