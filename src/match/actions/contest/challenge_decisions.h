// The ball-challenge decisions of a side's active or second defender, run
// by his positioning job while his side is out of possession.
#pragma once

struct MatchPlayer;

// For now the least decision: a computer defender standing off the ball
// (action states 0 and 7) in play goes into the contest of state 22, which
// closes down the player on the ball or runs for a loose ball; the side's
// second active player goes into the cover behind him (state 23). The three
// challenge bytes (countdown, mode, choice) are not kept yet.
void challenge_decisions(MatchPlayer* player);

// The tests the computer's decisions against a high or arriving ball share.
// 1 when the ball comes toward the goal the player attacks: his angle to the
// ball within 0x5000 of his angle to that goal, or else the ball not moving
// away from him (he is no nearer the ball than its point 6 frames ahead).
int ball_toward_attack(const MatchPlayer* player);
// 1 when a header at the ball is free: the ball more than 512 up with a
// landing point set, the player in zone 5, no opponent within 1024 and the
// lane toward the ball clear.
int header_chance_free(const MatchPlayer* player);
// Puts the ball's landing point where it comes down below height a (the
// next such descent when he cannot reach the first in time); with press,
// the run-at-ball button and the pad direction toward it.
void aim_at_ball_drop_point(MatchPlayer* player, float a, bool press);
