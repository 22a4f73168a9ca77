// The defending keeper's reaction to a free kick struck at his goal.
//
// keeper_free_kick_save_start is run once by the set-piece kick, a few
// frames before its strike (the kick's marker 3 arms it). It sends the
// keeper of the side opposing the taker into action state 157: a dive with
// motion 419 (sub-state 146) toward his goal's side of the kick, or, when
// the dive would be too slow, a step with motion 1000 at 7/10 of its rate
// (sub-state 144).
//
// A computer keeper's dive speed is his distance from the goal's centre
// line made a speed over the dive's length, less 192 for each frame of his
// delay C. C is drawn in this order (every draw from the match stream):
//   6 + rand(2)   the taker's free-kick ability (14, 7) 88 or more
//   2 + rand(2)   the taker's ability (15, 0) below 80
//   1             his own ability (5, 14) rescaled above 50 beyond 81
//   1             his own ability (6, 7) rescaled above 40 below 76
//   by his distance to the ball: 6400 or more 10 + rand(4), beyond 5376
//   8 + rand(4), else 4 + rand(10)
//   when his angle to his goal and his direction to the kick's target point
//   differ by more than 64: 4 + rand(4), and on a roll of 4g/5 a further
//   rand(4) + g/20 (g his goalkeeping rescaled above 20)
//   when a roll of g + rand(20) fails: rand(16) picks the sign (even +) of
//   a second rand(16).
// A person's keeper dives only while his commands hold the go-for-ball bit,
// without the delay.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Sub-states of action state 157 that the reaction sets.
constexpr std::uint16_t kFreeKickSaveStep = 0x90;
constexpr std::uint16_t kFreeKickSaveDive = 0x92;

void keeper_free_kick_save_start(const MatchPlayer* taker);
// The delay C of a computer keeper against this taker (the draws above).
std::int32_t free_kick_save_delay(const MatchPlayer& keeper, const MatchPlayer& taker);
